// Lexicon input normalisation over parsed sources: what `visit` then `apply`
// leave in the entries of each input stream, and the warnings filed.

#include "compiler/passes/input_stream.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/get_pointer.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"
#include "support/parsed_source.h"

namespace {

using namespace zentak_test;  // NOLINT: the test fixtures
namespace node = qor::compiler::ast::node;
namespace input_stream = qor::compiler::input_stream;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Normalised {
  // The entry texts of every lexicon, in source order.
  std::vector<std::string> texts;
  std::vector<std::string> diagnostics;
};

std::vector<std::string> entry_texts(node::Statements const& statements) {
  std::vector<std::string> texts;
  for (node::Statement const& statement : statements) {
    if (auto const* lexicon = boost::get<node::Lexicon>(&statement)) {
      for (auto const& entry : lexicon->entries) texts.push_back(entry.text);
    } else if (auto const* name_space = boost::get<node::Namespace>(&statement)) {
      for (std::string& text : entry_texts(name_space->statements)) texts.push_back(text);
    }
  }
  return texts;
}

// Parses `source`, lets `edit` change the tree, runs `visit` `visits` times
// and then `apply` on a blackboard that keeps the diagnostic codes of
// `mask` (the build driver sets it from "ignore_codes").
Normalised normalise(std::string const& source, std::uint64_t mask = kAllCodes, int visits = 1,
                     std::function<void(node::Root&)> const& edit = {}) {
  ParsedSource parsed = parse_source(source);
  EXPECT_THAT(parsed.errors(), IsEmpty()) << source;
  if (edit) edit(parsed.result.root);
  BoundBlackboard const bound;
  bound->code_mask = mask;
  for (int i = 0; i < visits; ++i) input_stream::visit(*bound.blackboard, parsed.result.root);
  input_stream::apply(*bound.blackboard, parsed.result.root);
  return {entry_texts(parsed.result.root.statements), diagnostic_lines(bound)};
}

// At the entry, on line 2.
std::string warning_at(int column) {
  return "1 2," + std::to_string(column) +
         " 128 lexicon entry 'Foo - Bar' has been normalized to 'foo bar'";
}

TEST(InputStreamTest, EntriesByInputStream) {
  struct Case {
    char const* input;
    char const* entry;
    char const* after;
    bool warned;
  };
  Case const cases[] = {
      {"normalized_stem", "Foo - Bar", "foo bar", true},
      {"\"normalized_stem\"", "Foo - Bar", "foo bar", true},
      {"normalized_lemma", "Foo - Bar", "foo bar", true},
      {"normalized_literal", "Paris", "paris", false},
      {"normalized_stem", R"("""Foo - Bar""")", R"("""Foo - Bar""")", false},
      {"head", "Haus", "haus", false},
      {"component", "Haus - Tür", "haus - tür", false},
      {"stem", "Foo - Bar", "Foo - Bar", false},
      {"literal", "Foo - Bar", "Foo - Bar", false},
      {"canonical", "Foo - Bar", "Foo - Bar", false},
      {nullptr, "Foo - Bar", "Foo - Bar", false},
  };
  for (Case const& c : cases) {
    // The input value is set as the tree holds it: with its quotes when it
    // was written with them.
    std::string const source =
        std::string("// the entry is on line 2\nlexicon:(input=\"stem\"){ ") + c.entry +
        " } = Aa;\n";
    Normalised const result = normalise(source, kAllCodes, 1, [&](node::Root& root) {
      auto& attributes = boost::get<node::Lexicon>(root.statements.at(0)).attributes;
      attributes.clear();
      if (c.input != nullptr) attributes.emplace_back("input", c.input);
    });
    EXPECT_THAT(result.texts, ElementsAre(c.after)) << source;
    if (c.warned) {
      EXPECT_THAT(result.diagnostics, ElementsAre(warning_at(25))) << source;
    } else {
      EXPECT_THAT(result.diagnostics, IsEmpty()) << source;
    }
  }
}

TEST(InputStreamTest, OnlyTheFirstDashOrUnderscoreDecides) {
  // "a_b" comes first and is not between spaces: the later " - " stays.
  Normalised const kept = normalise("lexicon:(input=\"normalized_stem\"){ A_b C - D } = Aa;\n");
  EXPECT_THAT(kept.texts, ElementsAre("a_b c - d"));
  EXPECT_THAT(kept.diagnostics, IsEmpty());
}

TEST(InputStreamTest, IgnoredCodeStillNormalises) {
  Normalised const result =
      normalise("\nlexicon:(input=\"normalized_stem\"){ Foo - Bar } = Aa;\n",
                kAllCodes & ~std::uint64_t{0x80});
  EXPECT_THAT(result.texts, ElementsAre("foo bar"));
  EXPECT_THAT(result.diagnostics, IsEmpty());
}

// Each visit computes from the entry text as written, so a second one gives
// the same texts (and files its warning again).
TEST(InputStreamTest, VisitingTwiceBeforeApplying) {
  std::string const source =
      "\nlexicon:(input=\"normalized_stem\"){ Foo - Bar, Paris } = Aa;\n"
      "namespace geo { lexicon:(input=\"head\"){ Haus } = Bb; }\n";
  Normalised const once = normalise(source);
  Normalised const twice = normalise(source, kAllCodes, 2);
  EXPECT_THAT(once.texts, ElementsAre("foo bar", "paris", "haus"));
  EXPECT_EQ(twice.texts, once.texts);
  EXPECT_THAT(twice.diagnostics, ElementsAre(warning_at(36), warning_at(36)));
}

// Lexicons inside namespaces are normalised; `apply` alone, with nothing
// visited, changes nothing.
TEST(InputStreamTest, NestedLexiconsAndApplyWithoutVisit) {
  std::string const source =
      "namespace a { namespace b { lexicon:(input=\"head\"){ HAUS } = Aa; } }\n"
      "lexicon:(input=\"component\"){ Tür } = Bb;\n";
  EXPECT_THAT(normalise(source).texts, ElementsAre("haus", "tür"));
  EXPECT_THAT(normalise(source, kAllCodes, 0).texts, ElementsAre("HAUS", "Tür"));
}

TEST(InputStreamTest, CasingTests) {
  using qor::text_stream_type;
  for (unsigned type = 0; type <= 7; ++type) {
    auto const stream = static_cast<text_stream_type>(type);
    EXPECT_EQ(input_stream::to_normalize_casing(stream), type == 2 || type == 3) << type;
    EXPECT_EQ(input_stream::to_lower_casing(stream), type == 4 || type == 5) << type;
  }
}

}  // namespace
