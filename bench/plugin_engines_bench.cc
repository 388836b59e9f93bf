// Engines made one after the other in one process, as a service makes them
// per tenant or per reload: each is made, loads the plugin "python" (the
// tests' _zentak_plugin.so in the installation's lib/), purges its domains
// and is released. The engines come in blocks, measured in order,
//
//   BM_EnginesWithPlugin/<library>/block:<n>   time per engine of block n
//
// so that a cost that grows with the engines made before shows as blocks
// that get slower. The dynamic loader's lists are the process's: run one
// library per process (--library=LABEL=PATH, bench/c_api_library.h), and
// alternate the processes of the builds compared.
//
//   --blocks=N         blocks (default 10)
//   --block_size=N     engines per block (default 1000)
//
// Instructions per block: run under callgrind with
// --dump-before=engine_block_begins, which writes the counts of each block
// into a file of its own.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "c_api_library.h"
#include "support/tiny_dapset_copy.h"

namespace {

namespace fs = std::filesystem;

// A copy of the tiny installation with the tests' plugins in its lib/.
class Installation {
 public:
  Installation() {
    root_ = fs::temp_directory_path() / ("zentak_plugin_bench_" + std::to_string(::getpid()));
    zentak_test::copy_tiny_dapset(root_ / "dapset");
    fs::copy(fs::path(ZENTAK_TINY_DAPSET) / ".." / "lib", root_ / "lib",
             fs::copy_options::recursive);
    options_ = R"({"root_path":")" + root_.string() + R"("})";
  }
  ~Installation() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Installation(Installation const&) = delete;
  Installation& operator=(Installation const&) = delete;

  std::string const& options() const { return options_; }

 private:
  fs::path root_;
  std::string options_;
};

// Where callgrind begins the counts of a block.
extern "C" __attribute__((noinline)) void engine_block_begins(int block) {
  benchmark::DoNotOptimize(block);
}

void engines_with_plugin(benchmark::State& state, CApiLibrary const& library,
                         Installation const& installation, int block) {
  auto* const get_engine = ZENTAK_C_API(library, qor_api_get_engine);
  auto* const init_plugins = ZENTAK_C_API(library, qor_api_engine_init_plugins);
  auto* const purge_domains = ZENTAK_C_API(library, qor_api_engine_purge_domains);
  auto* const dec_ref = ZENTAK_C_API(library, qor_api_dec_ref);
  std::string const& options = installation.options();
  engine_block_begins(block);
  for (auto _ : state) {
    qor_exception error{};
    qor_object* const engine = get_engine(options.data(), options.size(), &error);
    if (engine != nullptr) init_plugins(engine, &error);
    if (engine == nullptr || error.code != 0 || !purge_domains(engine, "{}", 2, &error)) {
      state.SkipWithError(error.message);
      if (engine != nullptr) dec_ref(engine, nullptr);
      break;
    }
    dec_ref(engine, nullptr);
  }
}

// The value of the flag `--name=N`, taken out of the arguments; `otherwise`
// without it.
int take_count(int* argc, char** argv, std::string const& name, int otherwise) {
  std::string const flag = "--" + name + "=";
  int value = otherwise;
  int kept = 1;
  for (int at = 1; at < *argc; ++at) {
    if (std::strncmp(argv[at], flag.c_str(), flag.size()) == 0) {
      value = std::atoi(argv[at] + flag.size());
      if (value <= 0) throw std::runtime_error("expected " + flag + "N with N > 0");
    } else {
      argv[kept++] = argv[at];
    }
  }
  *argc = kept;
  argv[kept] = nullptr;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<CApiLibrary> const libraries = take_libraries(&argc, argv);
  int const blocks = take_count(&argc, argv, "blocks", 10);
  int const block_size = take_count(&argc, argv, "block_size", 1000);
  Installation const installation;
  for (CApiLibrary const& library : libraries) {
    for (int block = 1; block <= blocks; ++block) {
      char name[32];
      std::snprintf(name, sizeof name, "/block:%02d", block);
      benchmark::RegisterBenchmark(
          ("BM_EnginesWithPlugin/" + library.label() + name).c_str(),
          [&library, &installation, block](benchmark::State& state) {
            engines_with_plugin(state, library, installation, block);
          })
          ->Iterations(block_size)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return run_registered_benchmarks(argc, argv);
}
