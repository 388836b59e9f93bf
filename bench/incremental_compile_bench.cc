// Incremental compiles through the C API, over sources from the tests'
// source generator, each domain built in full once (untimed) before its
// first iteration:
//
//   BM_IncrementalCompile/<library>     1,000 rules, five to a source in 200
//                                       sources; one source touched, which
//                                       is parsed and built alone
//   BM_OneOfSixtyEdited/<library>       60 small sources of every statement
//                                       kind; one source edited in a way
//                                       that removes nothing (a comment)
//   BM_OneOfSixtyRuleRemoved/<library>  the same sources; a rule with
//                                       literals of its own removed from
//                                       one of them (put back and compiled
//                                       again, untimed, before each)
//   BM_OneOfSixtyFull/<library>         the same sources without that rule,
//                                       compiled in full ("force")
//
// Several builds of the library run side by side (bench/c_api_library.h),
// each case over a folder of its own with the same sources:
//
//   incremental_compile_bench --library=old=/path/libzentak.so --library=new=...
//       --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//
// A compile syncs the domain file to disk, so its wall time follows the
// disk: compare CPU times. Instructions of the timed compiles alone: run one
// library and one case under callgrind with
// --toggle-collect='*measured_compile*' and divide by the iterations.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "c_api_library.h"
#include "support/zek_source_generator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuleSources = 200;
constexpr int kRulesPerSource = 5;
constexpr int kSmallSources = 60;
constexpr std::size_t kSmallSourceBytes = 1500;
// Its tokens and concept are its own: removing it leaves them unused.
constexpr char kRemovedRule[] = "rule:{ <\"benchremoved\"> <\"only\"> } = BenchRemoved;\n";

std::vector<std::string> thousand_rules() {
  std::vector<std::string> texts;
  for (int source = 0; source < kRuleSources; ++source) {
    texts.push_back(zentak_test::ZekSourceGenerator(source + 1).rules(kRulesPerSource));
  }
  return texts;
}

std::vector<std::string> sixty_small_sources() {
  std::vector<std::string> texts;
  for (int source = 0; source < kSmallSources; ++source) {
    texts.push_back(zentak_test::ZekSourceGenerator(source + 1).source(kSmallSourceBytes));
  }
  return texts;
}

// A domain folder: the sources "rules<i>.zek" and, after the first
// compile, the domain "domain.dom" beside them. Removed when the program
// ends.
class DomainFolder {
 public:
  explicit DomainFolder(std::vector<std::string> const& texts) {
    std::string pattern = (fs::temp_directory_path() / "incremental-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder");
    path_ = pattern;
    for (std::size_t source = 0; source < texts.size(); ++source) {
      write(source, texts[source]);
    }
  }
  ~DomainFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  DomainFolder(DomainFolder const&) = delete;
  DomainFolder& operator=(DomainFolder const&) = delete;

  std::string path() const { return path_.string(); }
  fs::path source(std::size_t index) const {
    return path_ / ("rules" + std::to_string(index) + ".zek");
  }
  void write(std::size_t index, std::string const& text) const {
    std::ofstream(source(index), std::ios::binary | std::ios::trunc) << text;
  }

 private:
  fs::path path_;
};

// One case of one library: before each timed compile of the folder,
// `prepare` changes it (untimed).
class CompileCase {
 public:
  using Prepare = std::function<void(CompileCase&)>;

  CompileCase(CApiLibrary const& library, std::vector<std::string> const& texts, bool force,
              Prepare prepare)
      : compile_(ZENTAK_C_API(library, qor_api_compile_domain)),
        label_(library.label()),
        folder_(texts),
        force_(force),
        prepare_(std::move(prepare)) {}

  void operator()(benchmark::State& state) {
    // A plain first build: after a forced one, earlier builds recorded no
    // lexicon hashes, and the first timed compile rebuilt every lexicon.
    if (!built_) {
      compile(false);
      built_ = true;
    }
    for (auto _ : state) {
      state.PauseTiming();
      prepare_(*this);
      state.ResumeTiming();
      measured_compile();
    }
  }

  DomainFolder const& folder() const { return folder_; }

  // The timed compile, on its own for callgrind's --toggle-collect.
  [[gnu::noinline]] void measured_compile() const { compile(force_); }

  void compile(bool force) const {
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

 private:
  decltype(&qor_api_compile_domain) compile_;
  std::string label_;
  DomainFolder folder_;
  bool force_;
  Prepare prepare_;
  bool built_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<CApiLibrary> const libraries = take_libraries(&argc, argv);
  std::vector<std::string> const rules = thousand_rules();
  std::vector<std::string> const small = sixty_small_sources();
  std::vector<std::string> with_rule = small;
  with_rule[0] += kRemovedRule;

  struct Kind {
    char const* name;
    std::vector<std::string> const& texts;
    bool force;
    CompileCase::Prepare prepare;
  };
  Kind const kinds[] = {
      {"BM_IncrementalCompile/", rules, false,
       [](CompileCase& c) {
         fs::last_write_time(c.folder().source(0), fs::file_time_type::clock::now());
       }},
      {"BM_OneOfSixtyEdited/", small, false,
       [&small, edits = 0](CompileCase& c) mutable {
         c.folder().write(0, small[0] + "// edit " + std::to_string(++edits) + "\n");
       }},
      {"BM_OneOfSixtyRuleRemoved/", with_rule, false,
       [&small, &with_rule](CompileCase& c) {
         c.folder().write(0, with_rule[0]);
         c.compile(false);
         c.folder().write(0, small[0]);
       }},
      {"BM_OneOfSixtyFull/", small, true, [](CompileCase&) {}},
  };
  std::vector<std::unique_ptr<CompileCase>> cases;
  for (Kind const& kind : kinds) {
    for (CApiLibrary const& library : libraries) {
      cases.push_back(std::make_unique<CompileCase>(library, kind.texts, kind.force, kind.prepare));
      CompileCase* const one = cases.back().get();
      benchmark::RegisterBenchmark((kind.name + library.label()).c_str(),
                                   [one](benchmark::State& state) { (*one)(state); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  return run_registered_benchmarks(argc, argv);
}
