/*
 * Checks how a Blackboard is filled from JSON compile options: which flags and output kind it
 * reads, what it holds when no options are given, and when it builds an engine and an analyzer for
 * a named language. made_from turns JSON text into API options and passes them to the constructor.
 * expect_defaults lists the values every blackboard holds when nothing sets them. The language
 * tests use a TinyDapset resource folder in which the language "tiny" is expected to load. They
 * also show that a failure while building the engine or analyzer escapes the constructor.
 */
#include "compiler/frontend/blackboard.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "compiler/frontend/diagnostics.h"
#include "foundation/options.h"
#include "support/tiny_dapset.h"
#include "zentak/analyzer.h"
#include "zentak/engine.h"

namespace {

using qor::compiler::Blackboard;
using qor::compiler::ResultType;

// The blackboard keeps the converted options, so its options pointer is non-null even when only
// one key is given.
std::unique_ptr<Blackboard> made_from(char const* json) {
  return std::make_unique<Blackboard>(qor::convert_string_to_api_options(json));
}

// These values hold both for a default-constructed blackboard and for one built from null options.
// Plugin calls start disabled, output is json, the code mask is 0, and no engine or analyzer
// exists. An error store exists, but it has no sinks yet.
void expect_defaults(Blackboard const& blackboard) {
  EXPECT_FALSE(blackboard.is_strict);
  EXPECT_TRUE(blackboard.plugin_calls_disabled);
  EXPECT_FALSE(blackboard.raw_entries);
  EXPECT_EQ(blackboard.output_kind, ResultType::json);
  EXPECT_EQ(blackboard.code_mask, 0u);
  EXPECT_EQ(blackboard.engine, nullptr);
  EXPECT_EQ(blackboard.analyzer, nullptr);
  EXPECT_EQ(blackboard.language, "");
  EXPECT_EQ(blackboard.source_filename(), "");
  // ASSERT rather than EXPECT, because the next check dereferences error_info.
  ASSERT_NE(blackboard.error_info, nullptr);
  EXPECT_TRUE(blackboard.error_info->sinks.empty());
}

TEST(CompilerBlackboardTest, WithoutOptionsAsDefaultConstructed) {
  Blackboard const made;
  expect_defaults(made);
  EXPECT_EQ(made.options, nullptr);
  Blackboard const from_null(nullptr);
  expect_defaults(from_null);
  EXPECT_EQ(from_null.options, nullptr);
  // Each blackboard has a store of its own.
  EXPECT_NE(made.error_info, from_null.error_info);
}

// strict is true for "yes", "1", "True" and "on" but stays false for "TRUE", so only a fixed set
// of spellings counts. Likewise result_type "Console" falls back to json; only the exact "console"
// selects console output.
TEST(CompilerBlackboardTest, ReadsFlagsAndOutputKind) {
  struct Case {
    char const* options;
    bool strict;
    bool raw;
    ResultType output;
  } const cases[] = {
      {R"({"dapset":"x"})", false, false, ResultType::json},
      {R"({"strict":"yes"})", true, false, ResultType::json},
      {R"({"strict":"1"})", true, false, ResultType::json},
      {R"({"strict":"True"})", true, false, ResultType::json},
      {R"({"strict":"on"})", true, false, ResultType::json},
      {R"({"strict":"TRUE"})", false, false, ResultType::json},
      {R"({"raw_lexicon_entries":"true"})", false, true, ResultType::json},
      {R"({"result_type":"console"})", false, false, ResultType::console},
      {R"({"result_type":"Console"})", false, false, ResultType::json},
      {R"({"result_type":"json"})", false, false, ResultType::json},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.options);
    std::unique_ptr<Blackboard> const blackboard = made_from(c.options);
    // Any options object, even one holding a single unrelated key, is kept.
    EXPECT_NE(blackboard->options, nullptr);
    EXPECT_EQ(blackboard->is_strict, c.strict);
    EXPECT_EQ(blackboard->raw_entries, c.raw);
    EXPECT_EQ(blackboard->output_kind, c.output);
    // Not read here: the build driver sets these.
    EXPECT_TRUE(blackboard->plugin_calls_disabled);
    EXPECT_EQ(blackboard->code_mask, 0u);
    EXPECT_EQ(blackboard->engine, nullptr);
    EXPECT_EQ(blackboard->language, "");
  }
}

// Compile options naming `language` and the resource folder `dapset`, as JSON.
std::string language_options(std::string const& language, std::string const& dapset) {
  return R"({"language":")" + language + R"(","dapset":")" + dapset + R"("})";
}

// The engine receives only the dapset option, and the analyzer receives checking_analyzer_options
// for the language. The analyzer is built on the same engine handle the blackboard holds.
TEST(CompilerBlackboardTest, LanguageMakesEngineAndAnalyzerThroughTheClassWrapper) {
  zentak_test::TinyDapset const tiny;
  std::unique_ptr<Blackboard> const blackboard =
      made_from(language_options("tiny", tiny.dapset().string()).c_str());
  EXPECT_EQ(blackboard->language, "tiny");
  ASSERT_NE(blackboard->engine, nullptr);
  ASSERT_NE(blackboard->analyzer, nullptr);
  EXPECT_NE(blackboard->engine->handle(), nullptr);
  EXPECT_EQ(blackboard->engine->options(),
            (Blackboard::OptionMap{{"dapset", tiny.dapset().string()}}));
  // Equal handles show that the analyzer wraps the blackboard's own engine, not a second one.
  EXPECT_EQ(blackboard->analyzer->engine().handle(), blackboard->engine->handle());
  EXPECT_EQ(blackboard->analyzer->options(), Blackboard::checking_analyzer_options("tiny"));
  // The analyzer works: a text comes back as a document of one sentence.
  zentak::analyzer::Results const results = (*blackboard->analyzer)("the dog");
  // Counts the Sentence annotations among the parse results by dynamic_cast; annotations of any
  // other type are skipped.
  int sentences = 0;
  for (zentak::common::Annotation const& annotation : *results.parse_results(true)) {
    if (dynamic_cast<zentak::common::Sentence const*>(&annotation) != nullptr) ++sentences;
  }
  EXPECT_EQ(sentences, 1);
  // The other options are still read after the language.
  EXPECT_FALSE(blackboard->is_strict);
}

// Both option sets make the constructor throw zentak::common::Exception, so no blackboard is
// returned for an unknown language.
TEST(CompilerBlackboardTest, UnknownLanguageThrowsTheClassWrappersException) {
  zentak_test::TinyDapset const tiny;
  // Without a resource folder, and with one that lacks the language: the
  // engine or the analyzer fails, and the failure reaches the caller as the
  // wrapper reports it.
  for (std::string const& options : {std::string(R"({"language":"nosuch"})"),
                                     language_options("nosuch", tiny.dapset().string())}) {
    SCOPED_TRACE(options);
    EXPECT_THROW(made_from(options.c_str()), zentak::common::Exception);
  }
}

// checking_engine_options keeps only a non-empty dapset: a missing or empty dapset gives an empty
// map, and unrelated keys such as strict are dropped. The analyzer options fix the language and
// turn off disambiguate, hmm, guesser and initial_lower_casing.
TEST(CompilerBlackboardTest, CheckingEngineAndAnalyzerOptions) {
  using Map = Blackboard::OptionMap;
  EXPECT_EQ(Blackboard::checking_engine_options(*qor::convert_string_to_api_options(
                R"({"language":"tiny"})")),
            Map{});
  EXPECT_EQ(Blackboard::checking_engine_options(*qor::convert_string_to_api_options(
                R"({"language":"tiny","dapset":""})")),
            Map{});
  EXPECT_EQ(Blackboard::checking_engine_options(*qor::convert_string_to_api_options(
                R"({"language":"tiny","dapset":"/d","strict":"yes"})")),
            (Map{{"dapset", "/d"}}));
  EXPECT_EQ(Blackboard::checking_analyzer_options("tiny"),
            (Map{{"language", "tiny"},
                 {"disambiguate", "false"},
                 {"hmm", "false"},
                 {"guesser", "false"},
                 {"initial_lower_casing", "false"}}));
}

}  // namespace
