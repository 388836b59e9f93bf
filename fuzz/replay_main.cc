// Runs a fuzz target over saved inputs, for builds without libFuzzer: every
// argument is a file or a folder of files, each file one input; a folder that
// does not exist holds none (a target may have no reproducers yet). The inputs
// run in a fixed order (sorted paths), so a failure names the same input on
// every run. A crash, a sanitizer report, an uncaught exception, an input
// that uses more than kSecondsPerInput of processor time (as fuzz/run.sh
// allows libFuzzer) or one that allocates too much at once ends the program,
// and with it the test. Processor time, not time on the clock: on a busy
// machine an input waits longer but costs the same.

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// In the sanitizer build, one allocation above the memory fuzz/run.sh allows
// libFuzzer fails the input, as libFuzzer's malloc limit does: an input that
// makes a reader reserve gigabytes is a finding even when the pages are
// never touched.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=2560"; }

namespace {

#ifndef ZENTAK_REPLAY_SECONDS_PER_INPUT
#define ZENTAK_REPLAY_SECONDS_PER_INPUT 10
#endif
constexpr unsigned kSecondsPerInput = ZENTAK_REPLAY_SECONDS_PER_INPUT;

void input_took_too_long(int) {
  static const char kMessage[] = "the input used more processor time than an input may take\n";
  ssize_t const written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  _exit(1);
}

// Arms (or, with 0, disarms) the processor-time limit of one input; the
// time of all the program's threads counts.
void limit_processor_time(unsigned seconds) {
  itimerval limit{};
  limit.it_value.tv_sec = seconds;
  setitimer(ITIMER_PROF, &limit, nullptr);
}

std::vector<std::filesystem::path> inputs_of(const char* argument) {
  std::filesystem::path const path(argument);
  if (!std::filesystem::exists(path)) return {};
  if (!std::filesystem::is_directory(path)) return {path};
  std::vector<std::filesystem::path> files;
  for (auto const& entry : std::filesystem::directory_iterator(path)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPROF, input_took_too_long);
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    for (std::filesystem::path const& file : inputs_of(argv[i])) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::cerr << "cannot read " << file << '\n';
        return 1;
      }
      std::string const bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      std::cout << "replaying " << file.string() << " (" << bytes.size() << " bytes)\n"
                << std::flush;
      limit_processor_time(kSecondsPerInput);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      limit_processor_time(0);
      ++count;
    }
  }
  std::cout << count << " inputs replayed\n";
  // A folder left empty by mistake would make the test pass without testing.
  return count == 0 ? 1 : 0;
}
