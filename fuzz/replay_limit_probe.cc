// A target for the replay driver's own test: an input beginning with "s"
// sleeps, one beginning with "c" computes, each for 1.5 s. Replayed with a
// limit of one second of processor time per input, the sleeping input
// passes and the computing one is stopped.

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr auto kDuration = std::chrono::milliseconds(1500);
  if (size == 0) return 0;
  if (data[0] == 's') std::this_thread::sleep_for(kDuration);
  if (data[0] == 'c') {
    timespec start{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    for (timespec now = start; (now.tv_sec - start.tv_sec) * 1000 +
                                   (now.tv_nsec - start.tv_nsec) / 1000000 <
                               kDuration.count();) {
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    }
  }
  return 0;
}
