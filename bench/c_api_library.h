#ifndef ZENTAK_BENCH_C_API_LIBRARY_H_
#define ZENTAK_BENCH_C_API_LIBRARY_H_

// A build of libzentak.so opened by path, so that one benchmark program can
// measure the builds of several commits side by side in one process, their
// runs interleaved (--benchmark_enable_random_interleaving). The libraries
// are named on the command line as
//
//   --library=LABEL=PATH     (repeatable; default: this build's library, "this")
//
// All are opened at once, with local scope and every symbol bound at the
// open, so that no copy resolves a symbol to another copy's. Plugins load
// with global scope and bind to the first copy the process opened, and the
// dynamic loader's lists are the process's: a benchmark whose cost lies there
// measures one library per process.

#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "zentak/api.h"

class CApiLibrary {
 public:
  CApiLibrary(std::string label, std::string const& path)
      : label_(std::move(label)),
        handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
  }

  std::string const& label() const { return label_; }

  // The function `name` of the library, typed as the declaration `Function`
  // of api.h; use ZENTAK_C_API(library, qor_api_...).
  template <class Function>
  Function* function(char const* name) const {
    void* const symbol = dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(label_ + ": no function " + name);
    return reinterpret_cast<Function*>(symbol);
  }

 private:
  std::string label_;
  void* handle_;  // never closed: benchmarks run until the process ends
};

#define ZENTAK_C_API(library, name) ((library).function<decltype(name)>(#name))

// The libraries named by --library arguments, which are taken out of the
// arguments before benchmark::Initialize sees them.
inline std::vector<CApiLibrary> take_libraries(int* argc, char** argv) {
  static char const kFlag[] = "--library=";
  std::vector<CApiLibrary> libraries;
  int kept = 1;
  for (int at = 1; at < *argc; ++at) {
    std::string const argument = argv[at];
    if (argument.rfind(kFlag, 0) != 0) {
      argv[kept++] = argv[at];
      continue;
    }
    std::string const value = argument.substr(std::strlen(kFlag));
    std::size_t const equals = value.find('=');
    if (equals == std::string::npos) throw std::runtime_error("expected --library=LABEL=PATH");
    libraries.emplace_back(value.substr(0, equals), value.substr(equals + 1));
  }
  *argc = kept;
  argv[kept] = nullptr;
  if (libraries.empty()) libraries.emplace_back("this", ZENTAK_LIBRARY_FILE);
  return libraries;
}

// Runs the benchmarks registered for the libraries, as BENCHMARK_MAIN would.
inline int run_registered_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#endif  // ZENTAK_BENCH_C_API_LIBRARY_H_
