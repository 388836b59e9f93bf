/*
 * Tests the document blackboard: how it builds its id, profiler, options and rule names, how it
 * installs an analyzer and a language, and how it releases plugins and its analyzer, plus the
 * lookup cache. BlackboardTest builds an engine with one plugin and an English language module.
 * Each document() call makes a new analyzer handle from that engine and module, then a blackboard
 * from the handle with the given document options. RuleFilesTest adds a temporary folder for
 * domain files and the side files read beside them when a document with the rule_info debug flag
 * sets its current domain. Those side files map source ids to rule files.
 */
#include "document/blackboard.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "api/handles.h"
#include "document/lookup_cache.h"
#include "document/offset_table.h"
#include "domain/concept_collector.h"
#include "domain/domain_facade.h"
#include "format/id_tables.h"
#include "format/table_rows.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "language/language_module.h"
#include "language/lookup_chain.h"
#include "language/tokenizer_facade.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

namespace {

using zentak_test::TestEngine;

// Turns JSON text into an options object.
std::shared_ptr<qor::IOptions> options(char const* json) {
  return qor::convert_string_to_api_options(json);
}

// An engine with one plugin, an analyzer handle over an English module, and
// documents made for that handle.
class BlackboardTest : public ::testing::Test {
 protected:
  BlackboardTest()
      : engine_(std::make_shared<TestEngine>()),
        plugin_(std::make_shared<zentak_test::TestPlugin>()),
        module_(zentak_test::make_language_module("english")) {
    engine_->plugins->plugins["some_plugin"] = plugin_;
  }

  // Each call replaces handle_, which destroys the handle made by the call before.
  qor::api::Analyzer* analyzer(char const* analyzer_options = "{}") {
    handle_ = std::make_unique<qor::api::Analyzer>(engine_, module_, options(analyzer_options));
    return handle_.get();
  }

  std::unique_ptr<qor::Blackboard> document(char const* document_options = "{}",
                                            char const* analyzer_options = "{}") {
    return std::make_unique<qor::Blackboard>(analyzer(analyzer_options), options(document_options),
                                             nullptr, 0);
  }

  std::shared_ptr<TestEngine> engine_;
  std::shared_ptr<zentak_test::TestPlugin> plugin_;
  std::shared_ptr<qor::LanguageModule> module_;
  std::unique_ptr<qor::api::Analyzer> handle_;
};

TEST_F(BlackboardTest, IdFromOptionsOrFromTheText) {
  auto const abc = document();
  // Without an id option, the id is computed from the first text_length bytes of text. With no
  // bytes it is 5381, and with abc it is 193485963.
  EXPECT_EQ(abc->id(), "5381");  // no text yet
  abc->text = "abc";
  abc->text_length = 3;
  EXPECT_EQ(abc->id(), "193485963");
  abc->text = "abcdef";  // only the document's own bytes count
  EXPECT_EQ(abc->id(), "193485963");
  abc->text_length = 0;
  EXPECT_EQ(abc->id(), "5381");

  // An id in the document's options wins over the analyzer's, and the analyzer's is used when the
  // document has none.
  EXPECT_EQ(document(R"({"id":"doc-7"})", R"({"id":"analyzer-id"})")->id(), "doc-7");
  EXPECT_EQ(document("{}", R"({"id":"analyzer-id"})")->id(), "analyzer-id");
}

// The document's value, even an empty one, overrides the analyzer's. A profiler also brings the
// profiling concept collector.
TEST_F(BlackboardTest, ProfilerWhenTheOptionIsOnAnywhere) {
  struct Case {
    char const* document;
    char const* analyzer;
    bool profiler;
  } const cases[] = {
      {R"({"profiler":"true"})", "{}", true},
      {"{}", R"({"profiler":"true"})", true},
      {R"({"profiler":""})", R"({"profiler":"true"})", false},
      {R"({"profiler":"false"})", R"({"profiler":"true"})", false},
      {"{}", "{}", false},
  };
  for (auto const& c : cases) {
    auto const doc = document(c.document, c.analyzer);
    EXPECT_EQ(doc->profiler != nullptr, c.profiler) << c.document << c.analyzer;
    bool const profiling =
        dynamic_cast<qor::AddConceptToCollectionProfiler*>(doc->collector.get()) != nullptr;
    EXPECT_EQ(profiling, c.profiler) << c.document << c.analyzer;
  }
}

// An option in either place overrides the language module's setting, and the document's option
// wins.
TEST_F(BlackboardTest, HeaderDetectionFallsBackToTheLanguage) {
  module_->data->detect_headers = false;
  EXPECT_FALSE(document()->blackboard_options.detect_headers);
  EXPECT_TRUE(document("{}", R"({"detect_headers":"true"})")->blackboard_options.detect_headers);
  module_->data->detect_headers = true;
  EXPECT_TRUE(document()->blackboard_options.detect_headers);
  EXPECT_FALSE(document(R"({"detect_headers":"false"})")->blackboard_options.detect_headers);
}

TEST_F(BlackboardTest, MetadataKeepsEveryValueOfAKey) {
  auto const doc = document();
  EXPECT_EQ(doc->metadata, nullptr);
  // The first call creates the metadata object. Each key then gathers its values in an array in
  // call order.
  doc->set_metadata("date", 1);
  doc->set_metadata("date", 2);
  doc->set_metadata("author", nlohmann::json{{"name", "x"}});
  EXPECT_EQ(*doc->metadata, nlohmann::json::parse(R"({"date":[1,2],"author":[{"name":"x"}]})"));
}

TEST_F(BlackboardTest, EachLexiconRunsOnce) {
  auto const doc = document();
  // Only the first request for a lexicon name succeeds, and other names are counted apart.
  EXPECT_TRUE(doc->can_run_lexicon("places"));
  EXPECT_FALSE(doc->can_run_lexicon("places"));
  EXPECT_FALSE(doc->can_run_lexicon("places"));
  EXPECT_TRUE(doc->can_run_lexicon("people"));
}

TEST_F(BlackboardTest, FullRuleNameFromKnownSourceIds) {
  auto const doc = document("{}", R"({"dbg":"rule_info"})");
  doc->rule_files["12"] = "rules/person.txt";
  // Under rule_info, the source id before the first colon becomes file:/ and its file, and the
  // rest is kept. Unknown ids and the empty name pass through unchanged, as does every name under
  // rule_info_short.
  EXPECT_EQ(doc->full_rule_name("12:3"), "file:/rules/person.txt:3");
  EXPECT_EQ(doc->full_rule_name("12"), "file:/rules/person.txt");
  EXPECT_EQ(doc->full_rule_name("12:3:x"), "file:/rules/person.txt:3:x");
  EXPECT_EQ(doc->full_rule_name("13:3"), "13:3");
  EXPECT_EQ(doc->full_rule_name(""), "");

  auto const short_names = document("{}", R"({"dbg":"rule_info_short"})");
  short_names->rule_files["12"] = "rules/person.txt";
  EXPECT_EQ(short_names->full_rule_name("12:3"), "12:3");
}

// Documents with the debug flag rule_info, and domain files in a folder of
// their own beside which side files are written.
class RuleFilesTest : public BlackboardTest {
 protected:
  std::unique_ptr<qor::Blackboard> rule_info_document() {
    return document("{}", R"({"dbg":"rule_info"})");
  }

  // A facade of the domain file `file_name` (not there), as a load leaves
  // it: its side file is read when the document first asks.
  std::shared_ptr<qor::DomainFacade> domain(std::string const& file_name) {
    // The facade gets its file in the temporary folder, and its build version from that file's
    // version.
    auto facade = std::make_shared<qor::DomainFacade>("news");
    facade->sqlite_filename = dir_.file(file_name);
    facade->set_build_version(qor::file_version(facade->sqlite_filename));
    return facade;
  }

  // A side file holding `files` as its table of source files.
  void write_side_file(std::string const& file_name, qor::compiler::StringStringMap const& files) {
    // Opens a store, creates its table, and stores the map under uniq_id_2_filename_map.
    auto const db = qor::afst::serialization::open_file(dir_.file(file_name));
    ASSERT_TRUE(qor::afst::serialization::create_cbf_table(db.get()));
    qor::afst::serialization::store_object(db.get(), "uniq_id_2_filename_map", files, "");
  }

  zentak_test::TempDir dir_;
};

TEST_F(RuleFilesTest, SideFileNamesTheSourcesOfRules) {
  write_side_file("news.dom_inc", {{"12", "rules/person.txt"}, {"7", "rules/new.txt"}});
  // The side file takes the place of the domain file's extension.
  for (char const* domain_file : {"news.dom", "news"}) {
    auto const doc = rule_info_document();
    doc->rule_files["7"] = "rules/old.txt";  // from a domain applied before
    auto const news = domain(domain_file);
    doc->set_current_domain(news);
    EXPECT_EQ(doc->current_domain, news);
    EXPECT_EQ(doc->full_rule_name("12:3"), "file:/rules/person.txt:3") << domain_file;
    // An id already known keeps its earlier file, so the side file's 7 does not replace it.
    EXPECT_EQ(doc->full_rule_name("7:1"), "file:/rules/old.txt:1") << domain_file;
  }

  // Without the rule_info flag the side file is never read.
  auto const without_flag = document();
  without_flag->set_current_domain(domain("news.dom"));
  EXPECT_THAT(without_flag->rule_files, ::testing::IsEmpty());
  EXPECT_EQ(without_flag->full_rule_name("12:3"), "12:3");
}

// A missing side file, a facade with no file name, a null domain, an empty store and an empty map
// all leave the known names as they were.
TEST_F(RuleFilesTest, NoSideFileNoNames) {
  auto const doc = rule_info_document();
  doc->rule_files["7"] = "rules/old.txt";
  doc->set_current_domain(domain("news.dom"));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("news.dom_inc")));  // not created by reading
  doc->set_current_domain(domain(""));  // a facade naming no file yet
  doc->set_current_domain(nullptr);
  EXPECT_EQ(doc->current_domain, nullptr);

  dir_.write("empty.dom_inc", "");  // a store without rows
  doc->set_current_domain(domain("empty.dom"));
  write_side_file("null.dom_inc", {});
  doc->set_current_domain(domain("null.dom"));
  EXPECT_EQ(doc->rule_files, (std::map<std::string, std::string>{{"7", "rules/old.txt"}}));
}

// A side file that cannot be read names no source, as none would: the rules
// keep their short names, and the runtime's log says why.
TEST_F(RuleFilesTest, UnreadableSideFileNamesNothing) {
  // A file of 600 x bytes is not a database.
  dir_.write("text.dom_inc", std::string(600, 'x'));
  write_side_file("json.dom_inc", {});
  // JSON cut off in the middle of a string, stored in place of the map.
  std::string const broken = R"({"12":"rules/per)";
  auto const db = qor::afst::serialization::open_file(dir_.file("json.dom_inc"));
  qor::afst::serialization::store_binary_data(db.get(), "uniq_id_2_filename_map", "", broken.data(),
                                              broken.size());
  std::filesystem::create_directory(dir_.file("folder.dom_inc"));
  // A named pipe cannot be opened as a database.
  ASSERT_EQ(::mkfifo(dir_.file("fifo.dom_inc").c_str(), 0600), 0) << std::strerror(errno);
  {
    auto const other = qor::afst::serialization::open_file(dir_.file("table.dom_inc"));
    // A store whose FILES table has another shape cannot be read.
    ASSERT_TRUE(qor::afst::serialization::sql_exec(other.get(), "CREATE TABLE FILES(x);"));
  }

  struct Case {
    char const* domain_file;
    char const* reason;
  } const cases[] = {
      {"text.dom", "Damaged database "},
      {"json.dom", "uniq_id_2_filename_map: [json.exception.parse_error"},
      {"folder.dom", "Can't open database "},
      {"fifo.dom", "Can't open database "},
      {"table.dom", "Can't read database "},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.domain_file);
    auto const doc = rule_info_document();
    doc->rule_files["7"] = "rules/old.txt";
    zentak_test::LogCapture const log;
    doc->set_current_domain(domain(c.domain_file));
    // Each case keeps the earlier names, and logs one warning that names the folder and the
    // reason.
    EXPECT_EQ(doc->rule_files, (std::map<std::string, std::string>{{"7", "rules/old.txt"}}));
    EXPECT_EQ(doc->full_rule_name("12:3"), "12:3");
    std::vector<std::string> const warnings = log.texts(qor::wlog::kWarning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings.front(), ::testing::HasSubstr(dir_.path().string()));
    EXPECT_THAT(warnings.front(), ::testing::HasSubstr(c.reason));
  }

  // JSON of another shape is reported by the table and names nothing.
  qor::afst::serialization::store_binary_data(db.get(), "uniq_id_2_filename_map", "", "[1,2]", 5);
  auto const doc = rule_info_document();
  // This capture listens to the compiler log, where the table's warning is expected.
  zentak_test::LogCapture const log(qor::wlog::kCompiler);
  doc->set_current_domain(domain("json.dom"));
  ASSERT_EQ(log.texts(qor::wlog::kWarning).size(), 1u);
  EXPECT_THAT(log.texts(qor::wlog::kWarning).front(),
              ::testing::StartsWith("Invalid json stream StringStringMap"));
  EXPECT_THAT(doc->rule_files, ::testing::IsEmpty());
}

TEST_F(BlackboardTest, ByteOffsetsOfUtf16Offsets) {
  auto const doc = document();
  try {
    // Without an offset table, get_byte_offset throws.
    doc->get_byte_offset(0);
    FAIL() << "no offset table";
  } catch (qor::Exception const& error) {
    EXPECT_STREQ(error.what(), "unkown unicode offset mapping");
  }
  // a, e acute (2 bytes, 1 unit), a smiley (4 bytes, 2 units), b
  std::string const text = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
  doc->offset_table = qor::generate_offset_mappings(text.data(), text.size());
  std::vector<unsigned> bytes;
  for (unsigned unit = 0; unit <= 6; ++unit) bytes.push_back(doc->get_byte_offset(unit));
  // Unit 3, the second half of the smiley's surrogate pair, maps to the smiley's first byte 3,
  // like unit 2. b is unit 4 at byte 7, and unit 5, the end of the text, is byte 8.
  EXPECT_THAT(bytes, ::testing::ElementsAre(0u, 1u, 3u, 3u, 7u, 8u, 6u));
}

TEST_F(BlackboardTest, SetAnalyzerInstallsItsLanguage) {
  module_->data->abbreviation_expression = "Dr\\.|[A-Z]\\.";
  auto const doc = document();
  // A new document has no engine and no tokenizer until it is given an analyzer.
  EXPECT_EQ(doc->engine(), nullptr);
  EXPECT_EQ(doc->tokenizer, nullptr);

  // set_analyzer installs the engine, language, module, tokenizer and morph data. It also builds
  // the abbreviations from the module's expression, so B. matches [A-Z]\. in full.
  doc->set_analyzer(doc->analyzer);
  EXPECT_EQ(doc->engine(), engine_.get());
  EXPECT_EQ(doc->language, "english");
  EXPECT_EQ(doc->language_module, module_);
  ASSERT_NE(doc->tokenizer, nullptr);
  EXPECT_NE(doc->tokenizer->iterator, nullptr);
  EXPECT_TRUE(doc->abbreviations.regex_match("B."));
  EXPECT_TRUE(doc->apostrophes.empty());
  ASSERT_NE(doc->morph_data, nullptr);
  EXPECT_TRUE(doc->morph_data->lookups.empty());

  // Dropping the module removes the tokenizer and abbreviations but keeps the language name and
  // morph data.
  doc->set_languge_module(nullptr);
  EXPECT_EQ(doc->tokenizer, nullptr);
  EXPECT_TRUE(doc->abbreviations.empty());
  EXPECT_EQ(doc->language, "english");
  ASSERT_NE(doc->morph_data, nullptr);
}

TEST_F(BlackboardTest, LookupChainsAreBuiltFromTheDescriptors) {
  module_->data->named_chains["abbrev"] = {};
  qor::core::MorphDataDescriptor guesser;
  guesser.type = qor::core::kLookupGuesser;
  module_->data->not_found = {guesser};
  // The guesser chain is built only when the analyzer wants guesses, and a
  // lookup that cannot be built is an error of the document.
  auto const no_guesses = document("{}", R"({"guesser":"false"})");
  no_guesses->set_analyzer(no_guesses->analyzer);
  EXPECT_EQ(no_guesses->named_lookups.count("abbrev"), 1u);
  EXPECT_TRUE(no_guesses->morph_data->guessers.empty());

  // Here only the document turns guesses off, so the analyzer still wants the guesser chain. That
  // chain cannot be built from its descriptor, so the call throws.
  auto const guesses = document(R"({"guesser":"false"})");
  EXPECT_THROW(guesses->set_analyzer(guesses->analyzer), qor::Exception);
}

TEST_F(BlackboardTest, SetLanguageAsksTheEngine) {
  auto const doc = document(R"({"id":"d"})");
  // Until an analyzer supplies an engine, set_language throws.
  EXPECT_THROW(doc->set_language("german"), qor::Exception);  // no engine before an analyzer
  doc->set_analyzer(doc->analyzer);
  int const requests = engine_->requests;
  // Asking for the current language sends no request.
  doc->set_language("english");  // already the language
  EXPECT_EQ(engine_->requests, requests);

  // A new language costs one engine request. It writes the language option and installs the German
  // module, its tokenizer and its genitive.
  doc->set_language("german");
  EXPECT_EQ(engine_->requests, requests + 1);
  EXPECT_EQ(doc->options->get("language"), "german");
  EXPECT_EQ(doc->language, "german");
  EXPECT_EQ(doc->genitive, "s");
  EXPECT_EQ(doc->language_module->name, "german");
  EXPECT_NE(doc->tokenizer, nullptr);

  // Without options of its own the document still tells the engine which
  // language it needs.
  auto const bare = std::make_unique<qor::Blackboard>(handle_.get(), nullptr, nullptr, 0);
  bare->set_analyzer(bare->analyzer);
  bare->set_language("german");
  ASSERT_NE(bare->options, nullptr);
  EXPECT_EQ(bare->options->get("language"), "german");
  EXPECT_EQ(bare->language_module->name, "german");
}

TEST_F(BlackboardTest, ReleaseTellsEveryPluginButThePythonAlias) {
  // The same plugin under the name python is skipped on release, so each document releases it once
  // and not twice.
  engine_->plugins->plugins["python"] = plugin_;
  document().reset();  // never given an engine: nothing to tell
  EXPECT_EQ(plugin_->releases, 0);

  auto doc = document();
  doc->set_analyzer(doc->analyzer);
  doc.reset();
  EXPECT_EQ(plugin_->releases, 1);

  plugin_->error_code = 3;
  plugin_->error_message = "plugin failed";
  doc = document();
  doc->set_analyzer(doc->analyzer);
  // A plugin error on release does not escape the destructor.
  EXPECT_NO_THROW(doc.reset());
  EXPECT_EQ(plugin_->releases, 2);
}

TEST_F(BlackboardTest, DocumentKeepsItsAnalyzerAlive) {
  auto const doc = document();
  std::weak_ptr<qor::Analyzer> const made_for = doc->analyzer;
  handle_.reset();
  // release_analyzer clears the document's pointer, yet the analyzer outlives both this and the
  // handle.
  doc->release_analyzer();
  EXPECT_EQ(doc->analyzer, nullptr);
  EXPECT_FALSE(made_for.expired());
  EXPECT_TRUE(doc->allow_plugins());
  // With no analyzer, the options view is empty and allow_plugins keeps its default of true.
  EXPECT_EQ(doc->options_anywhere->str(), "");  // no analyzer processes the document

  // A null handle cannot give a shared analyzer, so construction throws std::bad_weak_ptr.
  EXPECT_THROW(qor::Blackboard(nullptr, nullptr, nullptr, 0), std::bad_weak_ptr);
  EXPECT_FALSE(document("{}", R"({"allow_plugins":"no"})")->allow_plugins());
}

TEST_F(BlackboardTest, TraceLogShowsTheDocumentOptions) {
  // The logger stays registered after the test, so its vector is static and allocated once, and
  // the static flag registers the logger only once.
  static std::vector<std::string>* messages = new std::vector<std::string>();
  static bool const added = qor::wlog::add_logger(
      {qor::wlog::kRuntime, qor::wlog::kTrace, [](unsigned short, char const* message) {
         if (std::strncmp(message, "[Blackboard]", 12) == 0) messages->push_back(message);
       }});
  ASSERT_TRUE(added);
  messages->clear();
  document(R"({"id":"x"})");
  // Constructing a document logs one trace line with its options as JSON.
  EXPECT_THAT(*messages, ::testing::ElementsAre(R"([Blackboard] Options{"id":"x"})"));
}

TEST(OptionAnywhereTest, DocumentOptionsComeFirst) {
  auto const engine = std::make_shared<TestEngine>();
  qor::api::Analyzer handle(
      engine, nullptr,
      options(R"({"x":"a","flag":"true","initial_lower_casing":"true","dbg":"rule_info_short"})"));
  auto const document_options = options(R"({"x":"b","initial_lower_casing":"false"})");
  qor::Blackboard doc(&handle, document_options, nullptr, 0);
  qor::IOptions& view = *doc.options_anywhere;
  // The view reads the document's options first, then the analyzer's, and returns the default only
  // when neither has the key.
  EXPECT_EQ(view.get("x"), "b");
  EXPECT_EQ(view.get("x", "d"), "b");
  EXPECT_EQ(view.get("flag"), "true");
  EXPECT_TRUE(view.get_bool("flag", false));
  EXPECT_EQ(view.get("y"), "");
  EXPECT_EQ(view.get("y", "d"), "d");
  EXPECT_FALSE(view.get_bool("y", false));
  EXPECT_TRUE(view.has("flag"));
  EXPECT_FALSE(view.has("y"));
  EXPECT_EQ(view.str(), handle.get()->options()->str());

  // add changes neither what the view returns for x nor the document's own options.
  view.add("x", "c");
  EXPECT_EQ(view.get("x"), "b");
  EXPECT_EQ(document_options->str(), R"({"initial_lower_casing":"false","x":"b"})");

  // The flags are read through the view. rule_info is on under rule_info_short, and detect_headers
  // is on with no language module.
  EXPECT_FALSE(doc.blackboard_options.initial_lower_casing);
  EXPECT_TRUE(doc.blackboard_options.detect_headers);
  EXPECT_TRUE(doc.blackboard_options.rule_info_short);
  EXPECT_TRUE(doc.blackboard_options.rule_info);
  EXPECT_FALSE(doc.blackboard_options.rule_trigger);
}

TEST(OptionAnywhereTest, WithoutAnyOptions) {
  qor::api::Analyzer handle(nullptr, nullptr, nullptr);
  qor::Blackboard doc(&handle, nullptr, nullptr, 0);
  EXPECT_EQ(doc.options_anywhere->get("x"), "");
  EXPECT_EQ(doc.options_anywhere->get("x", "d"), "d");
  // get_bool returns its default when no options exist at all.
  EXPECT_TRUE(doc.options_anywhere->get_bool("x", true));
  EXPECT_FALSE(doc.options_anywhere->has("x"));
  EXPECT_EQ(doc.plugins, nullptr);
  EXPECT_EQ(doc.profiler, nullptr);
}

TEST(LookupCacheTest, FirstResultsStay) {
  qor::LookupCache cache;
  EXPECT_EQ(cache.lookup("walks"), nullptr);
  // A second add for a word already cached keeps the first results, and clear forgets every word.
  cache.add("walks", {"walk+V", "walk+Nn"});
  cache.add("walks", {"other"});
  ASSERT_NE(cache.lookup("walks"), nullptr);
  EXPECT_THAT(*cache.lookup("walks"), ::testing::ElementsAre("walk+V", "walk+Nn"));
  cache.clear();
  EXPECT_EQ(cache.lookup("walks"), nullptr);
}

}  // namespace
