// A cold load of a small domain, as a service that makes an engine per
// tenant or per reload pays it: each iteration makes a new engine, loads a
// domain of two lexicons and two rules (about 16 KB on disk) into it with
// qor_api_load_domain and releases both. Only the load is timed.
//
//   BM_SmallColdLoad/<library>   one per --library=LABEL=PATH
//                                (bench/c_api_library.h)
//
// The domain is compiled once, by this build's library, into a copy of the
// tests' tiny installation; every library loads that same file. To compare
// builds, run them interleaved and read the medians:
//
//   small_cold_load_bench --library=old=<old libzentak.so> --library=new=<...>
//     --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//
// Instructions per load: one library per run under
//   valgrind --tool=callgrind --toggle-collect=qor_api_load_domain
// and the inclusive count of qor_api_load_domain divided by its calls.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "c_api_library.h"
#include "support/tiny_dapset_copy.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDomainName[] = "small";
// Entries per lexicon: with the two rules they make a domain file of about
// 16 KB.
constexpr int kEntriesPerLexicon = 100;

// Words that share prefixes and endings, as the names of one field do.
std::string entry(char const* stem, int number) {
  static char const* const kEndings[] = {"a", "an", "er", "ia", "on", "us", "ette", "ine"};
  return std::string(stem) + kEndings[number % 8] + std::to_string(number / 8);
}

std::string rule_source() {
  std::string text = "lexicon:{ ";
  for (int at = 0; at < kEntriesPerLexicon; ++at) text += (at ? ", " : "") + entry("dog", at);
  text += " } = Animal;\nlexicon:{ ";
  for (int at = 0; at < kEntriesPerLexicon; ++at) text += (at ? ", " : "") + entry("elm", at);
  text += " } = Plant;\n";
  text += "rule:{ <\"the\"> Animal } = TheAnimal;\n";
  text += "rule:{ Animal <\"and\"> Plant } = AnimalAndPlant;\n";
  return text;
}

// The tiny installation with the small domain compiled into its resource
// folder; removed when the program ends.
class Installation {
 public:
  explicit Installation(CApiLibrary const& compiler) {
    root_ = fs::temp_directory_path() / ("zentak_small_load_bench_" + std::to_string(::getpid()));
    zentak_test::copy_tiny_dapset(root_ / "dapset");
    fs::path const source = root_ / "small.zek";
    std::ofstream(source) << rule_source();
    std::string const options = std::string(R"({"input_files":")") + source.string() +
                                R"(","output_file":")" + domain_file().string() +
                                R"(","force":"true"})";
    qor_exception error{};
    char const* const result = ZENTAK_C_API(compiler, qor_api_compile_domain)(
        options.data(), options.size(), &error);
    if (result == nullptr || std::string(result).find("\"return\":true") == std::string::npos) {
      throw std::runtime_error(std::string("cannot compile the domain: ") +
                               (result != nullptr ? result : error.message));
    }
  }
  ~Installation() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path domain_file() const { return root_ / "dapset" / (std::string(kDomainName) + ".dom"); }
  std::string engine_options() const {
    return R"({"root_path":")" + root_.string() + R"("})";
  }

 private:
  fs::path root_;
};

void BM_SmallColdLoad(benchmark::State& state, CApiLibrary const* library,
                      Installation const* installation) {
  auto* const get_engine = ZENTAK_C_API(*library, qor_api_get_engine);
  auto* const load_domain = ZENTAK_C_API(*library, qor_api_load_domain);
  auto* const dec_ref = ZENTAK_C_API(*library, qor_api_dec_ref);
  std::string const options = installation->engine_options();
  for (auto _ : state) {
    state.PauseTiming();
    qor_exception error{};
    qor_object* const engine = get_engine(options.data(), options.size(), &error);
    if (engine == nullptr) {
      state.SkipWithError(error.message);
      break;
    }
    state.ResumeTiming();
    qor_object* const domain = load_domain(engine, kDomainName, "{}", 2, &error);
    state.PauseTiming();
    if (domain == nullptr) {
      dec_ref(engine, nullptr);
      state.SkipWithError(error.message);
      break;
    }
    dec_ref(domain, nullptr);
    dec_ref(engine, nullptr);
    state.ResumeTiming();
  }
  state.counters["file_KB"] = static_cast<double>(fs::file_size(installation->domain_file())) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<CApiLibrary> const libraries = take_libraries(&argc, argv);
  // This build's library compiles the domain that every library loads.
  CApiLibrary const compiler("compiler", ZENTAK_LIBRARY_FILE);
  Installation const installation(compiler);
  for (CApiLibrary const& library : libraries) {
    benchmark::RegisterBenchmark(("BM_SmallColdLoad/" + library.label()).c_str(), BM_SmallColdLoad,
                                 &library, &installation)
        ->Unit(benchmark::kMicrosecond);
  }
  return run_registered_benchmarks(argc, argv);
}
