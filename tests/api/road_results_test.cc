// The results of the whole road (analysis, the domain, the results JSON)
// over a smaller road workload (support/road/) stay byte for byte what they
// were: the expected text, data/road_results.json, was written by the code
// before the road was made faster, and holds the invariants of every
// analysis over its documents. On a difference the test writes what it got
// to road_results.actual.json in the temporary folder.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/handle_cast.h"
#include "api/handles.h"
#include "document/add_concept.h"
#include "document/blackboard.h"
#include "domain/domain_facade.h"
#include "domain/encode_stream.h"
#include "domain/execute_candidates.h"
#include "domain/lexicon_lookup.h"
#include "domain/load_domain.h"
#include "domain/match_driver.h"
#include "matching/rule_cluster.h"
#include "support/analysis_invariants.h"
#include "support/road/road_workload.h"
#include "support/threaded_runs.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

#ifndef ZENTAK_ROAD_FILES
#error "road_results_test.cc needs ZENTAK_ROAD_FILES, the generated road lexicon's folder"
#endif

namespace {

namespace fs = std::filesystem;

// A fifth of the documents of the benchmark's scale in every dimension but
// the kinds of rules, which all occur.
road::Scale test_scale() {
  road::Scale scale;
  scale.entries = 3000;
  scale.encoded_words = 300;
  scale.rules = 160;
  return scale;
}

std::string read_file(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An engine, analyzer and domain over the tiny installation with the road
// language and domain added; the documents' results JSON, one a line.
class RoadRun {
 public:
  RoadRun() {
    fs::path const files = ZENTAK_ROAD_FILES;
    road::Words const words = road::read_words(files / "lexicon.txt", files / "queries.txt");
    road::write_installation(tiny_.dapset(), files / "road.morph", words, test_scale());
    documents_ = road::documents(words, test_scale(), 12 * 1024, 7);
    std::string const options = R"({"root_path":")" + tiny_.root().string() + R"("})";
    engine_ = qor_api_get_engine(options.data(), options.size(), &error_);
    if (engine_ == nullptr) return;
    analyzer_ = qor_api_get_analyzer(engine_, R"({"language":"road"})", 0, &error_);
    if (analyzer_ == nullptr) return;
    domain_ = qor_api_load_domain(engine_, "road_domain", "{}", 0, &error_);
  }
  ~RoadRun() {
    for (qor_object* handle : {domain_, analyzer_, engine_}) {
      if (handle != nullptr) qor_api_dec_ref(handle, nullptr);
    }
  }
  RoadRun(RoadRun const&) = delete;
  RoadRun& operator=(RoadRun const&) = delete;

  bool ready() const { return domain_ != nullptr; }
  std::string const& error() const { return error_message_ = error_.message; }
  std::vector<std::string> const& documents() const { return documents_; }
  qor_object* engine() const { return engine_; }
  qor_object* analyzer() const { return analyzer_; }
  fs::path dapset() const { return tiny_.dapset(); }

  // The results JSON of document `i`, or the error that stopped it.
  std::string results(std::size_t i) const {
    qor_exception error = {0, {0}};
    std::string const& text = documents_[i];
    qor_object* const result =
        qor_api_analyze_document(analyzer_, text.data(), text.size(), "{}", 0, &error);
    if (result == nullptr) return std::string("analysis failed: ") + error.message;
    std::string json;
    if (qor_api_domain_process(domain_, result, &error) != result) {
      json = std::string("domain failed: ") + error.message;
    } else {
      std::size_t length = 0;
      char const* const buffer = qor_api_get_result_json_buffer(result, &length, &error);
      json = buffer == nullptr ? std::string("JSON failed: ") + error.message
                               : std::string(buffer, length);
    }
    qor_api_dec_ref(result, nullptr);
    return json;
  }

 private:
  zentak_test::TinyDapset tiny_;
  std::vector<std::string> documents_;
  qor_exception error_ = {0, {0}};
  mutable std::string error_message_;
  qor_object* engine_ = nullptr;
  qor_object* analyzer_ = nullptr;
  qor_object* domain_ = nullptr;
};

// Runs the candidates it is given through the domain's executor and writes
// each list down, one line per pass.
class RecordingExecutor : public qor::IExecuteCandidates {
 public:
  RecordingExecutor(std::shared_ptr<qor::IExecuteCandidates> inner, std::string& passes)
      : inner_(std::move(inner)), passes_(passes) {}

  void operator()(qor::RuleCandidateCollectionBase& candidates,
                  qor::AnnotationList& annotations) override {
    for (qor::RuleInterface const* rule : candidates.rules()) passes_ += rule->id() + " ";
    passes_ += "\n";
    (*inner_)(candidates, annotations);
  }

 private:
  std::shared_ptr<qor::IExecuteCandidates> inner_;
  std::string& passes_;
};

// The candidate lists of every pass of every cluster of `facade` over
// `text`, with the domain's lexicons looked up and the document encoded
// first, as a domain run makes them.
std::string candidate_passes(qor_object* analyzer, std::shared_ptr<qor::DomainFacade> const& facade,
                             std::string const& text) {
  qor_exception error = {0, {0}};
  qor_object* const result =
      qor_api_analyze_document(analyzer, text.data(), text.size(), "{}", 0, &error);
  if (result == nullptr) return std::string("analysis failed: ") + error.message;
  qor::Blackboard& document = *qor::api::handle_cast<qor::api::Blackboard>(result)->get();
  document.domain_files = {{facade->name(), facade}};
  qor::all_domains_lexicon_lookup(document);
  document.set_current_domain(facade);
  qor::encode_stream(document, facade);
  std::string passes;
  RecordingExecutor executor(qor::create_matcher(document, facade, *document.collector), passes);
  for (auto const& [key, cluster] : facade->clusters) {
    passes += key + " " + cluster.collection_name + "\n";
    qor::match_rules_on_document(document, cluster, *document.annotations, executor);
  }
  qor_api_dec_ref(result, nullptr);
  return passes;
}

// The domain files of the installation hand the same rules to every pass
// with the pre-filter index as the rules' own pre-filters do without it.
TEST(RoadResultsTest, IndexedCandidatesEqualThoseOfThePreFilters) {
  RoadRun run;
  ASSERT_TRUE(run.ready()) << run.error();
  qor_exception error = {0, {0}};
  qor_object* const tiny = qor_api_get_analyzer(run.engine(), R"({"language":"tiny"})", 0, &error);
  ASSERT_NE(tiny, nullptr) << error.message;
  std::vector<std::string> const tiny_texts = {
      "John Zorvex lives in New York. Boom.", "New York Zorvex", "Zoë lives in Köln.",
      "John Smith and Mary Zorvex met in New York, in Paris and in Berlin."};
  for (char const* name :
       {"road_domain", "geo", "people", "firms", "seen", "pipe_x", "pipe_y", "pipe_z"}) {
    bool const road = std::string(name) == "road_domain";
    auto const facade = std::make_shared<qor::DomainFacade>(name);
    ASSERT_TRUE(qor::load_domain_with_paths(*facade, {run.dapset()}, name)) << name;
    std::vector<std::string> const& texts = road ? run.documents() : tiny_texts;
    qor_object* const analyzer = road ? run.analyzer() : tiny;
    std::string indexed;
    for (std::string const& text : texts) indexed += candidate_passes(analyzer, facade, text);
    bool has_index = false;
    for (auto& cluster : facade->clusters) {
      has_index = has_index || cluster.second.index != nullptr;
      cluster.second.index = nullptr;
    }
    EXPECT_EQ(has_index, road) << name;
    std::string tested;
    for (std::string const& text : texts) tested += candidate_passes(analyzer, facade, text);
    EXPECT_EQ(indexed, tested) << name;
    if (road) {
      // Rules of every cluster ran, some of them in later passes.
      EXPECT_NE(indexed.find("rule_"), std::string::npos);
      EXPECT_NE(indexed.find(" \nrule_"), std::string::npos);
    }
  }
  qor_api_dec_ref(tiny, nullptr);
}

TEST(RoadResultsTest, EqualTheKeptResults) {
  RoadRun run;
  ASSERT_TRUE(run.ready()) << run.error();
  ASSERT_GE(run.documents().size(), 3u);
  std::string got;
  for (std::size_t i = 0; i < run.documents().size(); ++i) got += run.results(i) + "\n";
  // The results show unknown words, concepts of the lexicon on both streams
  // and of rules with a gap (R113), an unknown word (R2), a lexicon concept
  // (R14) and a year (R15).
  for (char const* kind : {"\"nf\"", "\"Person\"", "\"Term\"", "\"R113\"", "\"R2\"", "\"R14\"",
                           "\"R15\""}) {
    EXPECT_NE(got.find(kind), std::string::npos) << kind;
  }
  std::string const expected = read_file(fs::path(ZENTAK_TEST_DATA) / "road_results.json");
  std::istringstream kept(expected);
  std::size_t document = 0;
  for (std::string line; std::getline(kept, line) && document < run.documents().size();
       ++document) {
    std::vector<std::string> const violations = zentak_test::results_violations(
        line, zentak_test::TextView::bytes(run.documents()[document]));
    EXPECT_TRUE(violations.empty()) << "document " << document << " of the kept results: "
                                    << violations.size() << " violations, the first "
                                    << violations.front();
  }
  if (got == expected) return;
  fs::path const actual = fs::temp_directory_path() / "road_results.actual.json";
  std::ofstream(actual, std::ios::binary) << got;
  std::size_t const common = std::min(got.size(), expected.size());
  auto const differs = std::mismatch(got.begin(), got.begin() + common, expected.begin());
  ADD_FAILURE() << "the results differ from byte " << differs.first - got.begin() << " on ("
                << got.size() << " bytes against " << expected.size() << "); written to "
                << actual;
}

// Threads sharing the engine, analyzer and domain get the single-threaded
// results.
TEST(RoadResultsTest, ThreadsGetTheSingleThreadedResults) {
  RoadRun run;
  ASSERT_TRUE(run.ready()) << run.error();
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < run.documents().size(); ++i) expected.push_back(run.results(i));
  zentak_test::expect_same_answers_on_threads(
      expected, [&run](std::size_t i) { return run.results(i); }, 4, 6);
}

}  // namespace
