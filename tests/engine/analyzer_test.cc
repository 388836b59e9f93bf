/*
 * Checks qor::Analyzer's reading of its options and how generate fills a Blackboard from plain
 * text, from JSON or from annotations already present. Most tests build their analyzers through
 * the Engine over a TinyDapset, with both environment variables cleared, and wrap them in
 * api::Analyzer handles; the handle's shared ownership is what generate requires. document builds
 * a Blackboard for a handle with its own document options. These can override the analyzer's
 * options for input type, sentence splitting, disambiguation and the hmm model. The last test runs
 * one analyzer from several threads.
 */
#include "document/analyzer.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/handles.h"
#include "document/blackboard.h"
#include "document/offset_table.h"
#include "engine/engine.h"
#include "entities/instances.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/language_module.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::shared_ptr<qor::Analyzer> make_analyzer(char const* options) {
  // No engine and no language module; only the options parsed from the JSON text are used.
  return std::make_shared<qor::Analyzer>(nullptr, nullptr,
                                         qor::convert_string_to_api_options(options));
}

TEST(AnalyzerTest, DebugFlagsComeFromOptionDbg) {
  auto const analyzer = make_analyzer(R"({"dbg":"insertion,rule_info"})");
  // dbg is split at commas into flags, and lookups through dbg_options_wrapper are exact and
  // case-sensitive.
  EXPECT_THAT(analyzer->debug_flags(), ::testing::ElementsAre("insertion", "rule_info"));
  qor::dbg_options_wrapper const dbg(analyzer.get());
  EXPECT_TRUE(dbg["insertion"]);
  EXPECT_TRUE(dbg["rule_info"]);
  EXPECT_FALSE(dbg["Insertion"]);
  EXPECT_FALSE(dbg["rule_info_short"]);
}

TEST(AnalyzerTest, NoDebugFlagsWithoutOptionDbg) {
  // An empty object, an empty dbg value and an empty option string all give no flags, as does a
  // null option set below.
  for (char const* options : {R"({})", R"({"dbg":""})", ""}) {
    EXPECT_TRUE(make_analyzer(options)->debug_flags().empty()) << options;
  }
  EXPECT_TRUE(qor::Analyzer(nullptr, nullptr, nullptr).debug_flags().empty());
  EXPECT_FALSE(qor::dbg_options_wrapper(nullptr)["insertion"]);
}

TEST(AnalyzerTest, SettingsAndTheirDefaults) {
  zentak_test::LogCapture log;
  auto const defaults = make_analyzer("{}");
  // The constructor logs its options once at debug level.
  EXPECT_EQ(log.count(qor::wlog::kDebug, "[Language] Options: [{}]"), 1);
  EXPECT_TRUE(defaults->allow_plugins());
  EXPECT_EQ(defaults->flags(), 0u);
  EXPECT_EQ(defaults->resolve_formated_attribute_function(),
            "::python::zentak.plugin::resolve_formated_attribute");
  EXPECT_EQ(defaults->set_document_date_function(), "::python::zentak.plugin::set_document_date");
  EXPECT_EQ(defaults->resolve_date_function(), "::python::zentak.plugin::resolve_date");
  EXPECT_EQ(defaults->long_term_store(), nullptr);  // no "instance_module"
  EXPECT_EQ(defaults->filename(), "");

  auto const configured = make_analyzer(
      R"({"allow_plugins":"false","unknown_things":"yes",)"
      R"("resolve_formated_attribute_function":"::a::m::f",)"
      R"("set_document_date_function":"::b::m::f","resolve_date_function":"::c::m::f","x":"1"})");
  // Values are strings: "false" disables plugins and "yes" for unknown_things sets kUnknownThings,
  // while "no" leaves flags at 0.
  EXPECT_FALSE(configured->allow_plugins());
  EXPECT_EQ(configured->flags(), qor::Analyzer::kUnknownThings);
  EXPECT_EQ(configured->resolve_formated_attribute_function(), "::a::m::f");
  EXPECT_EQ(configured->set_document_date_function(), "::b::m::f");
  EXPECT_EQ(configured->resolve_date_function(), "::c::m::f");
  EXPECT_EQ(configured->option("x"), "1");
  EXPECT_EQ(configured->option(std::string("x")), "1");
  EXPECT_EQ(configured->option("missing"), "");
  // A missing option yields "" or the given fallback; a present one ignores the fallback.
  EXPECT_EQ(configured->option("missing", "fallback"), "fallback");
  EXPECT_EQ(configured->option("x", "fallback"), "1");

  // With no option set at all, the defaults still hold and every lookup falls back.
  qor::Analyzer const without_options(nullptr, nullptr, nullptr);
  EXPECT_TRUE(without_options.allow_plugins());
  EXPECT_EQ(without_options.option("x", "d"), "d");
  EXPECT_EQ(make_analyzer(R"({"unknown_things":"no"})")->flags(), 0u);
}

// Analyzers of the tiny installation's languages.
class AnalyzerDocumentTest : public ::testing::Test {
 protected:
  std::unique_ptr<qor::api::Analyzer> handle(std::string const& language,
                                             char const* options = "{}") {
    // An empty language name gives a null module, which makes an analyzer without a language.
    auto module = language.empty() ? nullptr : engine_->get_language_module(language);
    return std::make_unique<qor::api::Analyzer>(engine_, module,
                                                qor::convert_string_to_api_options(options));
  }

  static std::unique_ptr<qor::Blackboard> document(qor::api::Analyzer& analyzer,
                                                   char const* options = "{}") {
    return std::make_unique<qor::Blackboard>(&analyzer, qor::convert_string_to_api_options(options),
                                             nullptr, 0);
  }

  // The message of what generate throws for `text` under the document
  // `options`.
  std::string generate_error(qor::api::Analyzer& analyzer, std::string const& text,
                             char const* options = "{}") {
    auto const blackboard = document(analyzer, options);
    // Returns the message of the qor::Exception thrown; if nothing is thrown, the failure is
    // recorded and "" is returned.
    try {
      analyzer.get()->generate(*blackboard, text.data(), text.size());
    } catch (qor::Exception const& error) {
      return error.what();
    }
    ADD_FAILURE() << "no error for " << options;
    return "";
  }

  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  // Declared after tiny_ and the cleared variables, so the engine is built from the tiny
  // installation's options with no outside environment.
  std::shared_ptr<qor::Engine> engine_ = std::make_shared<qor::Engine>(tiny_.options());
};

TEST_F(AnalyzerDocumentTest, TheTextPathRecordsTheTextAndItsOffsets) {
  auto const tiny = handle("tiny");
  EXPECT_EQ(tiny->get()->filename(), (fs::canonical(tiny_.dapset()) / "tiny.language").string());
  std::string const text = "Dögs walk.";
  // No input_type and input_type text take the same path.
  for (char const* options : {"{}", R"({"input_type":"text"})"}) {
    auto const blackboard = document(*tiny, options);
    EXPECT_TRUE(tiny->get()->generate(*blackboard, text.data(), text.size()));
    EXPECT_EQ(blackboard->analyzer.get(), tiny->get());
    EXPECT_EQ(blackboard->language_module, tiny->get()->language_module());
    EXPECT_EQ(blackboard->text, text.data());
    EXPECT_EQ(blackboard->text_length, text.size());
    ASSERT_NE(blackboard->offset_table, nullptr);
    // "ö" is two bytes: ten code points over eleven bytes.
    EXPECT_EQ(blackboard->offset_table->code_point_to_byte.at(10), 11u);
    EXPECT_EQ(blackboard->get_byte_offset(2), 3u);
  }
}

TEST_F(AnalyzerDocumentTest, WithoutALanguageNothingIsAdded) {
  auto const bare = handle("");
  auto const blackboard = document(*bare);
  std::string const text = "some text";
  // Without a language module, generate still returns true but records no text, no offsets and no
  // annotations.
  EXPECT_TRUE(bare->get()->generate(*blackboard, text.data(), text.size()));
  EXPECT_EQ(blackboard->language_module, nullptr);
  EXPECT_EQ(blackboard->text, nullptr);
  EXPECT_EQ(blackboard->offset_table, nullptr);
  EXPECT_TRUE(blackboard->annotations->empty());
}

TEST_F(AnalyzerDocumentTest, GuardsAgainstBadInputAndUnsharedAnalyzers) {
  auto const tiny = handle("tiny");
  // Unknown input types are rejected with a message listing the accepted ones.
  EXPECT_EQ(generate_error(*tiny, "ok", R"({"input_type":"xml"})"),
            "Input type not supported: [text,json]");
  // C3 must be followed by a continuation byte, not 28, and E2 82 is cut off before its third
  // byte: both are rejected as invalid UTF-8.
  EXPECT_EQ(generate_error(*tiny, "bad \xC3\x28 byte"), "Invalid utf8 character.");
  EXPECT_EQ(generate_error(*tiny, "cut \xE2\x82"), "Invalid utf8 character.");

  // Built directly rather than through a shared_ptr, so generate throws std::bad_weak_ptr before
  // recording any text.
  qor::Analyzer unshared(engine_, tiny->get()->language_module(), std::make_shared<qor::Options>());
  auto const blackboard = document(*tiny);
  EXPECT_THROW(unshared.generate(*blackboard, "x", 1), std::bad_weak_ptr);
  EXPECT_EQ(blackboard->text, nullptr);
}

TEST_F(AnalyzerDocumentTest, PrintAnnotationsDumpsTheDocumentAfterwards) {
  auto const tiny = handle("tiny", R"({"dbg":"print_annotations"})");
  auto const blackboard = document(*tiny);
  blackboard->annotations->push_back(new qor::Sentence(0, 4));
  ::testing::internal::CaptureStdout();
  // With the print_annotations flag, the document, including the Sentence placed beforehand, goes
  // to stdout after generate; without it nothing is printed.
  EXPECT_TRUE(tiny->get()->generate(*blackboard, "text", 4));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("Sentence:(0,4)"));

  auto const quiet = handle("tiny");
  auto const other = document(*quiet);
  other->annotations->push_back(new qor::Sentence(0, 4));
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(quiet->get()->generate(*other, "text", 4));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), IsEmpty());
}

TEST_F(AnalyzerDocumentTest, TheSentenceSplitterSettingComesFromOptionsThenTheLanguage) {
  std::ofstream(tiny_.file("split.language"))
      << R"({"tokenizer_locale": "en", "morph_chain": [], "sentyziser": "icu"})";
  auto const split = handle("split");
  auto const tiny = handle("tiny");
  auto const bare = handle("");
  auto const configured = handle("split", R"({"sentyziser":"2"})");
  // The document's option wins, then the analyzer's, then the language file's. tiny has no setting
  // and yields "", while no language at all yields "3".
  EXPECT_EQ(split->get()->get_sentyziser_option(*document(*split)), "icu");
  EXPECT_EQ(split->get()->get_sentyziser_option(*document(*split, R"({"sentyziser":"1"})")), "1");
  EXPECT_EQ(configured->get()->get_sentyziser_option(*document(*configured)), "2");
  EXPECT_EQ(
      configured->get()->get_sentyziser_option(*document(*configured, R"({"sentyziser":"icu"})")),
      "icu");
  EXPECT_EQ(tiny->get()->get_sentyziser_option(*document(*tiny)), "");
  EXPECT_EQ(bare->get()->get_sentyziser_option(*document(*bare)), "3");
}

// The parts of speech of the token `literal` of the document.
std::vector<std::string> readings_of(qor::Blackboard& blackboard, std::string const& literal) {
  // Returns the readings of the first token with that literal. The casts assume every top-level
  // annotation is a Sentence.
  std::vector<std::string> result;
  for (qor::Annotation& sentence : *blackboard.annotations) {
    for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type != qor::Annotation::kToken) continue;
      auto& token = static_cast<qor::Token&>(member);
      if (token.literal != literal) continue;
      for (qor::MorphData const& reading : token.morph_data) result.push_back(reading.pos);
      return result;
    }
  }
  ADD_FAILURE() << "no token " << literal;
  return result;
}

TEST_F(AnalyzerDocumentTest, DisambiguationAndTaggingFollowTheOptionsAndTheLanguage) {
  // "tinytag" prefers verbs in its postagger; its model prefers nouns after
  // determiners. "taghmm" has the model but no postagger.
  std::ofstream(tiny_.file("taghmm.language"))
      << R"({"tokenizer": "tiny.rules", "morph_chain": [{"file": "tiny.morph"}], "hmm": "tiny.hmm"})";
  std::string const text = "the dog";
  struct Case {
    char const* language;
    char const* analyzer_options;
    char const* document_options;
    std::vector<std::string> dog;
  };
  // tinytag's postagger picks V-Pres unless the analyzer sets disambiguate false, which leaves the
  // model's Nn-Sg. A document disambiguate false overrides the analyzer's true and keeps both
  // readings. taghmm picks Nn-Sg by its model unless the document sets hmm false. tiny has
  // neither, so both readings stay.
  Case const cases[] = {
      {"tinytag", "{}", "{}", {"V-Pres"}},
      {"tinytag", R"({"disambiguate":"true","hmm":"false"})", "{}", {"V-Pres"}},
      {"tinytag", R"({"disambiguate":"true","hmm":"false"})", R"({"disambiguate":"false"})",
       {"Nn-Sg", "V-Pres"}},
      {"tinytag", R"({"disambiguate":"false"})", "{}", {"Nn-Sg"}},
      {"taghmm", "{}", "{}", {"Nn-Sg"}},
      {"taghmm", "{}", R"({"hmm":"false"})", {"Nn-Sg", "V-Pres"}},
      {"tiny", "{}", "{}", {"Nn-Sg", "V-Pres"}},
  };
  for (Case const& c : cases) {
    auto const analyzer = handle(c.language, c.analyzer_options);
    auto const blackboard = document(*analyzer, c.document_options);
    ASSERT_TRUE(analyzer->get()->generate(*blackboard, text.data(), text.size()));
    EXPECT_EQ(readings_of(*blackboard, "dog"), c.dog)
        << c.language << " " << c.analyzer_options << " " << c.document_options;
  }
}

TEST_F(AnalyzerDocumentTest, JsonInputIsReadThenLookedUpAndTagged) {
  auto const tinytag = handle("tinytag", R"({"dbg":"print_annotations"})");
  // The document option picks the JSON reader; the analyzer's print_annotations flag makes the
  // reading visible on stdout.
  auto const blackboard = document(*tinytag, R"({"input_type":"json"})");
  std::string const json =
      R"({"language":"tinytag","id":"d1","sentences":[[1,0,7,[[3,0,3,"the",[],[["the","Det"]]],)"
      R"([3,4,7,"dog",["nf"],[]]]]]})";
  zentak_test::LogCapture log;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(tinytag->get()->generate(*blackboard, json.data(), json.size()));
  std::string const printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.count(qor::wlog::kTrace, "BEGIN process document"), 1);
  // The document is printed by both generate calls.
  std::size_t const first = printed.find("Sentence:(0,7)");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(printed.find("Sentence:(0,7)", first + 1), std::string::npos);
  // "dog" was looked up again and, with two readings, its sentence tagged
  // again (Det Nn-Sg) before the postagger saw it.
  EXPECT_EQ(readings_of(*blackboard, "dog"), std::vector<std::string>{"Nn-Sg"});
  // The document id from the JSON lands in the blackboard's options.
  EXPECT_EQ(blackboard->options_anywhere->get("id"), "d1");

  auto const bad = document(*tinytag, R"({"input_type":"json"})");
  ::testing::internal::CaptureStdout();
  // A truncated JSON text throws std::runtime_error; stdout is captured only to keep the failed
  // attempt's output out of the log.
  EXPECT_THROW(tinytag->get()->generate(*bad, "{", 1), std::runtime_error);
  ::testing::internal::GetCapturedStdout();
}

TEST_F(AnalyzerDocumentTest, DocumentInputLooksUpTheAnnotationsPresent) {
  auto const tiny = handle("tiny");
  // The document input type works on the annotations already present and ignores the text.
  auto const blackboard = document(*tiny, R"({"input_type":"document"})");
  auto* sentence = new qor::Sentence(0, 3);
  sentence->annotations.push_back(new qor::Concept("Sentence", 0, 3));
  sentence->annotations.push_back(new qor::Token("dog", 0, 3));
  blackboard->annotations->push_back(sentence);
  // The text is not read: it is no JSON and not even valid UTF-8.
  ASSERT_TRUE(tiny->get()->generate(*blackboard, "\xC3\x28", 2));
  EXPECT_EQ(readings_of(*blackboard, "dog"), (std::vector<std::string>{"Nn-Sg", "V-Pres"}));
  EXPECT_EQ(blackboard->text, nullptr);
}

// A separate fixture name keeps the threaded test apart so it can be filtered on its own.
class AnalyzerThreadsTest : public AnalyzerDocumentTest {};

TEST_F(AnalyzerThreadsTest, DocumentsOfOneAnalyzerInParallel) {
  auto const tiny = handle("tiny");
  std::string const text = "The dog walks in London. A cat.";
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so no lock is needed; the slots are read only after
  // every join.
  std::vector<int> results(6, 0);
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        auto const blackboard = document(*tiny);
        if (tiny->get()->generate(*blackboard, text.data(), text.size()) &&
            blackboard->offset_table->code_point_to_byte.back() == text.size()) {
          ++results[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Every thread must succeed in all five rounds while sharing one analyzer.
  EXPECT_THAT(results, ::testing::Each(5));
}

}  // namespace
