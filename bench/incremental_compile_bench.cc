// An incremental compile through the C API: a domain of 1,000 rules from
// the tests' source generator, five to a source in 200 sources, built in
// full once (untimed); then each iteration touches one source and compiles
// the folder again, which parses and builds that source alone.
//
//   BM_IncrementalCompile/<library>   one library's incremental compile
//
// Several builds of the library run side by side (bench/c_api_library.h),
// each over a folder of its own with the same sources:
//
//   incremental_compile_bench --library=old=/path/libzentak.so --library=new=...
//       --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//
// A compile syncs the domain file to disk, so its wall time follows the
// disk: compare CPU times. Instructions per compile: run one library under
// callgrind with one iteration a run (--benchmark_min_time=0) at two counts
// of --benchmark_repetitions, and divide the difference.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "c_api_library.h"
#include "support/zek_source_generator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSources = 200;
constexpr int kRulesPerSource = 5;

// One library's domain folder: the sources and, after the first compile,
// the domain "domain.dom" beside them. Removed when the program ends.
class DomainFolder {
 public:
  DomainFolder() {
    std::string pattern = (fs::temp_directory_path() / "incremental-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder");
    path_ = pattern;
    for (int source = 0; source < kSources; ++source) {
      std::ofstream(path_ / ("rules" + std::to_string(source) + ".zek"))
          << zentak_test::ZekSourceGenerator(source + 1).rules(kRulesPerSource);
    }
  }
  ~DomainFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  DomainFolder(DomainFolder const&) = delete;
  DomainFolder& operator=(DomainFolder const&) = delete;

  std::string path() const { return path_.string(); }
  fs::path changed_source() const { return path_ / "rules0.zek"; }

 private:
  fs::path path_;
};

class IncrementalCompile {
 public:
  explicit IncrementalCompile(CApiLibrary const& library)
      : compile_(ZENTAK_C_API(library, qor_api_compile_domain)), label_(library.label()) {}

  void operator()(benchmark::State& state) {
    if (!built_) {
      compile(true);
      built_ = true;
    }
    for (auto _ : state) {
      state.PauseTiming();
      fs::last_write_time(folder_.changed_source(), fs::file_time_type::clock::now());
      state.ResumeTiming();
      compile(false);
    }
  }

 private:
  void compile(bool force) {
    std::string const options = std::string("{\"domains\":\"") + folder_.path() + "\"" +
                                (force ? ",\"force\":\"true\"" : "") + "}";
    qor_exception error{};
    char const* const result = compile_(options.c_str(), options.size(), &error);
    if (result == nullptr || error.code != 0) {
      throw std::runtime_error(label_ + ": compile failed: " + error.message);
    }
    if (std::strstr(result, "\"return\":true") == nullptr) {
      throw std::runtime_error(label_ + ": compile failed: " + result);
    }
  }

  decltype(&qor_api_compile_domain) compile_;
  std::string label_;
  DomainFolder folder_;
  bool built_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<CApiLibrary> const libraries = take_libraries(&argc, argv);
  std::vector<std::unique_ptr<IncrementalCompile>> compiles;
  for (CApiLibrary const& library : libraries) {
    compiles.push_back(std::make_unique<IncrementalCompile>(library));
    IncrementalCompile* const compile = compiles.back().get();
    benchmark::RegisterBenchmark(("BM_IncrementalCompile/" + library.label()).c_str(),
                                 [compile](benchmark::State& state) { (*compile)(state); })
        ->Unit(benchmark::kMillisecond);
  }
  return run_registered_benchmarks(argc, argv);
}
