// The engine's per-request costs once everything is loaded: a transducer
// cache hit (one file-status query for the reload test and a map lookup),
// the resource file search of a language load, plain and "@latest", and a
// domain served from the cache with its dependencies (each one's name
// resolved and its file's version tested).
//
// The installation is generated in a temporary folder: 12 languages with 4
// transducer files each (48 files of a few hundred arcs), three resource
// folders of which the last holds them, and in it 5 installed versions of
// every language configuration (60 ".language" files beside the 48
// transducers). The domains lie in a resource folder of their own: one
// that lists 10 dependencies by name, and those, all domain files without
// rules.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fst/vector-fst.h>

#include "afst/lexicon_source.h"
#include "engine/engine.h"
#include "engine/resource_files.h"
#include "foundation/options.h"
#include "support/domain_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLanguages = 12;
constexpr int kFilesPerLanguage = 4;
constexpr int kVersions = 5;
constexpr int kDependencies = 10;

struct Installation {
  Installation() {
    root = fs::temp_directory_path() / ("zentak_engine_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (char const* folder : {"dapset", "first", "second"}) {
      fs::create_directories(root / folder);
    }
    folders = {root / "first", root / "second", root / "dapset"};
    for (int language = 0; language < kLanguages; ++language) {
      std::string const name = "lang" + std::to_string(language);
      for (int file = 0; file < kFilesPerLanguage; ++file) {
        std::ostringstream lines;
        for (int word = 0; word < 100; ++word) {
          lines << name << "w" << file << "x" << word << ":stem" << word << "[+Nn]\n";
        }
        std::istringstream in(lines.str());
        std::string const path =
            (root / "dapset" / (name + "." + std::to_string(file) + ".morph")).string();
        qor::afst::build_lexicon(in)->Write(path);
        transducers.push_back(path);
      }
      for (int version = 1; version <= kVersions; ++version) {
        std::ofstream(root / "dapset" / (name + "@1." + std::to_string(version) + ".0.language"))
            << "{}";
      }
    }
    auto options = std::make_shared<qor::Options>();
    options->add("root_path", root.string());
    engine = std::make_shared<qor::Engine>(options);
    std::lock_guard<std::mutex> const lock(engine->get_mutex());
    for (std::string const& path : transducers) engine->get_afst(path);
  }
  ~Installation() { fs::remove_all(root); }

  fs::path root;
  std::vector<fs::path> folders;
  std::vector<std::string> transducers;
  std::shared_ptr<qor::Engine> engine;
};

Installation& installation() {
  static Installation instance;
  return instance;
}

void BM_TransducerCacheHit(benchmark::State& state) {
  Installation& setup = installation();
  std::size_t next = 0;
  for (auto _ : state) {
    std::lock_guard<std::mutex> const lock(setup.engine->get_mutex());
    benchmark::DoNotOptimize(setup.engine->get_afst(setup.transducers[next]));
    next = next + 1 == setup.transducers.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransducerCacheHit);

void BM_PlainResourceSearch(benchmark::State& state) {
  Installation& setup = installation();
  for (auto _ : state) {
    benchmark::DoNotOptimize(qor::core::generate_filename("lang7.2.morph", setup.folders));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainResourceSearch);

void BM_LatestVersionSearch(benchmark::State& state) {
  Installation& setup = installation();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        qor::core::generate_filename("lang7@latest.language", setup.folders));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LatestVersionSearch);

// The domain "top" and its dependencies, loaded once into an engine's cache.
struct DomainInstallation {
  DomainInstallation() {
    root = fs::temp_directory_path() / ("zentak_domain_cache_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    zentak_test::DomainFolder const folder(root / "domains");
    std::string dependencies;
    for (int i = 0; i < kDependencies; ++i) {
      std::string const name = "dependency" + std::to_string(i);
      folder.add(name, "");
      dependencies += (i == 0 ? "[\"" : ",\"") + name + "\"";
    }
    folder.add_with_dependencies("top", dependencies + "]");
    engine = std::make_shared<qor::Engine>(folder.options(root));
    engine->get_domains("top", true);
  }
  ~DomainInstallation() {
    engine.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  fs::path root;
  std::shared_ptr<qor::Engine> engine;
};

// 1,000 requests of the domain, each served from the cache.
void BM_CachedDomainWithDependencies(benchmark::State& state) {
  static DomainInstallation const setup;
  for (auto _ : state) {
    qor::DomainCollection const collection = setup.engine->get_domains("top", true);
    if (collection.size() != kDependencies + 1) state.SkipWithError("dependencies missing");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedDomainWithDependencies)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
