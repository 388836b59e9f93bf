// The process's peak resident set, for benchmarks that report memory.
//
//   reset_peak_rss();          // before the measured work
//   ...
//   double bytes = peak_rss_bytes();

#ifndef ZENTAK_BENCH_PEAK_RSS_H_
#define ZENTAK_BENCH_PEAK_RSS_H_

#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace zentak_bench {

// Starts a new peak, so that a benchmark reports its own rather than the
// largest of those run before it: the heap first gives back what earlier runs
// freed, which would otherwise stay resident and count. Where the kernel
// refuses, the peak stays that of the whole process.
inline void reset_peak_rss() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident set since the last reset_peak_rss (or since the process
// began), in bytes.
inline double peak_rss_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;  // in kB
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;  // in KiB on Linux
}

}  // namespace zentak_bench

#endif  // ZENTAK_BENCH_PEAK_RSS_H_
