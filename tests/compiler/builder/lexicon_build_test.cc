// Lexicon tables: the paths of the stored transducer, the end markers that
// keep equal inputs apart, pattern entries, the counts of "lexicon_info",
// and failing tables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "compiler/frontend/diagnostics.h"
#include "language/lexicon_facade.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"
#include "support/lexicon_tables.h"
#include "support/log_capture.h"
#include "support/parsed_source.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the test fixtures
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The labels the stored literal table gives for `text`.
std::vector<std::string> lookup(LexiconTables& tables, std::string const& text) {
  qor::core::LexiconFacade const lexicon(tables.store().database()->db, "entities_literal");
  return lexicon.up(text);
}

TEST(LexiconBuildTest, PathsOfTheStoredTable) {
  std::vector<LexiconEntrySpec> eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back({"x", "T" + std::to_string(100 + i)});
  struct Case {
    char const* name;
    std::vector<LexiconEntrySpec> entries;
    std::string separator;
    std::set<std::string> paths;
  };
  std::vector<Case> const cases{
      {"duplicates", {{"x", "A"}, {"x", "B"}, {"x", "C"}}, " ", {"x:A", "x #end1:B", "x #end2:C"}},
      {"eleven duplicates",
       eleven,
       "",
       {"x:T101", "x#end1:T102", "x#end2:T103", "x#end3:T104", "x#end4:T105", "x#end5:T106",
        "x#end6:T107", "x#end7:T108", "x#end8:T109", "x#end9:T110", "x#enda:T111"}},
      {"canonical and pairs", {{"x", "City", "y", {{"k", "v"}}}}, "", {"x:y+City@k=v"}},
      {"neither", {{"x", "City"}}, "", {"x:City"}},
      {"canonical bytes", {{"x", "City", "\xC3\xA9"}}, " ", {"x:\xC3 \xA9 + City"}},
      {"several characters", {{"ab", "A"}, {"b", "B"}}, " ", {"a b:A", "b:B"}},
  };
  for (Case const& c : cases) {
    TempDir const dir;
    LexiconTables tables(dir.file("d.dom"));
    for (auto const& entry : c.entries) tables.add("literal", entry);
    tables.build();
    EXPECT_EQ(tables.paths("literal", c.separator), c.paths) << c.name;
  }
}

// The empty uri is an output symbol of empty text; the symbols after it
// keep their texts when the bucket networks are read back.
TEST(LexiconBuildTest, EmptyUriLeavesTheOtherOutputsIntact) {
  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"));
  tables.add("literal", {"a", ""});
  tables.add("literal", {"b", "B"});
  tables.add("literal", {"c", "C", "k"});
  tables.build();
  EXPECT_THAT(lookup(tables, "a"), ElementsAre(""));
  EXPECT_THAT(lookup(tables, "b"), ElementsAre("B"));
  EXPECT_THAT(lookup(tables, "c"), ElementsAre("k+C"));
}

TEST(LexiconBuildTest, TableAttributesAndFinalize) {
  KeptSource const source("lexicon:(input=\"lemma\"){ x:y } = City@(k=\"v\");\n");
  ASSERT_THAT(source.parsed.errors(), IsEmpty());
  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  build.source("a.zek", source.root());
  build.store().finalize();
  auto const stored =
      qor::afst::serialization::get_fsm_attr(build.store().database()->db, "entities_stem");
  EXPECT_EQ(stored.first, "input=lemma");
  ASSERT_NE(stored.second, nullptr);
  EXPECT_EQ(transductions(*stored.second), (std::set<std::string>{"x:y+City@k=\"v\""}));
}

TEST(LexiconBuildTest, PatternOverlappingAnEntryOfItsUriIsLogged) {
  for (std::string const other : {"City", "Town"}) {
    TempDir const dir;
    LexiconTables tables(dir.file("d.dom"));
    tables.add("literal", {"a.c", other});
    tables.add("literal", {"abc", "City"});
    LogCapture const log(0);
    tables.build();
    std::vector<std::string> const warnings = log.texts(qor::wlog::kWarning);
    if (other == "City") {
      EXPECT_THAT(warnings,
                  ElementsAre("Overlapping matches found in lexicons ! `abc=City` And `a.c=City`"));
    } else {
      EXPECT_THAT(warnings, IsEmpty());
    }
    // Two entries: the first pattern gets 2 + 1.
    EXPECT_EQ(tables.paths("literal"), (std::set<std::string>{"a??c#end3:" + other, "abc:City"}));
  }
}

// Each pattern is checked against the entries of its own uri only, in the
// table's order, whatever the other uris hold.
TEST(LexiconBuildTest, PatternsAreCheckedAgainstTheirUriInTableOrder) {
  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"));
  for (LexiconEntrySpec const& entry : std::vector<LexiconEntrySpec>{
           {"axc", "City"}, {"abc", "Town"}, {"abc", "City"}, {"a.c", "City"}, {"a.c", "Town"}}) {
    tables.add("literal", entry);
  }
  LogCapture const log(0);
  tables.build();
  EXPECT_THAT(log.texts(qor::wlog::kWarning),
              ElementsAre("Overlapping matches found in lexicons ! `abc=City` And `a.c=City`",
                          "Overlapping matches found in lexicons ! `axc=City` And `a.c=City`",
                          "Overlapping matches found in lexicons ! `abc=Town` And `a.c=Town`"));
}

TEST(LexiconBuildTest, PatternThatDoesNotCompileIsAnErrorAndTheBuildGoesOn) {
  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"));
  tables.add("literal", {"*a", "City", "", {}, 7, 12});
  tables.build();
  auto const& records = tables.blackboard().error_info->sinks["a.zek"];
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type, qor::compiler::DiagnosticsInfo::error);
  EXPECT_THAT(records[0].message, StartsWith("regex error on '*a: "));
  EXPECT_GT(records[0].message.size(), std::string("regex error on '*a: ").size());
  EXPECT_EQ(records[0].line, 7);
  EXPECT_EQ(records[0].column, 12);
  EXPECT_EQ(tables.paths("literal"), (std::set<std::string>{"*a#end2:City"}));
}

// Every pattern gets a marker of its own, beyond those of the plain texts,
// so the union stays functional and every entry is found.
TEST(LexiconBuildTest, PatternsGetMarkersOfTheirOwn) {
  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"));
  for (auto const& [text, uri] : std::vector<std::pair<std::string, std::string>>{
           {"abc", "X"}, {"axc", "X"}, {"a.c", "Y"}, {"ab.", "Z"}}) {
    tables.add("literal", {text, uri});
  }
  tables.build();
  std::vector<std::string> texts;
  for (auto const& [key, entry] : tables.store().lexicon_cache().at("entities_literal").entries) {
    texts.push_back(entry.text);
  }
  EXPECT_THAT(texts, ElementsAre("a.c[#end5]", "ab.[#end6]", "abc", "axc"));
  EXPECT_THAT(lookup(tables, "abc"), ElementsAre("X", "Y", "Z"));
}

// A raw entry and a plain one with the same final text have different keys
// but must not share the input.
TEST(LexiconBuildTest, RawAndPlainEntriesOfOneTextAreKeptApart) {
  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"));
  tables.add("literal", {"\"\"\"x\"\"\"", "City"});
  tables.add("literal", {"x", "Person"});
  tables.build();
  EXPECT_EQ(tables.paths("literal"), (std::set<std::string>{"x:City", "x#end1:Person"}));
  EXPECT_THAT(lookup(tables, "x"), ElementsAre("City", "Person"));
}

TEST(LexiconBuildTest, LexiconInfoCountsTheBuiltTypes) {
  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"));
  tables.add("literal", generated_texts("abcdefgh", 12), "L");
  tables.add("stem", generated_texts("abcdefgh", 5), "S");
  LogCapture const log(qor::wlog::kCompiler);
  tables.build();
  EXPECT_EQ(tables.row("lexicon_info"), R"({"entries":17,"literal":12,"stem":5})");
  EXPECT_EQ(log.count(qor::wlog::kInfo, R"(lexicon_info: {"entries":17,"literal":12,"stem":5})"),
            1);
  EXPECT_EQ(tables.paths("stem").size(), 5u);

  TempDir const empty_dir;
  LexiconTables empty(empty_dir.file("d.dom"));
  empty.build();
  EXPECT_FALSE(empty.has_row("lexicon_info"));
  EXPECT_FALSE(empty.has_row("entities_literal"));
}

// An incremental build that rebuilds some types keeps the counts of the
// others, and a type left without entries loses its table and its count.
TEST(LexiconBuildTest, IncrementalBuildsKeepTheOtherCounts) {
  for (char const* threads : {"1", "4"}) {
    TempDir const dir;
    {
      LexiconTables full(dir.file("d.dom"),
                         (std::string(R"({"threads":")") + threads + "\"}").c_str());
      full.add("literal", generated_texts("abcdefgh", 12), "L");
      full.add("stem", generated_texts("abcdefgh", 5), "S");
      full.build();
    }
    std::string const stem_only =
        std::string(R"({"threads":")") + threads + R"(","update_lexicons":"stem"})";
    {
      LexiconTables incremental(dir.file("d.dom"), stem_only.c_str(), false);
      incremental.add("stem", generated_texts("abcdefgh", 5), "S");
      incremental.build();
      EXPECT_EQ(incremental.row("lexicon_info"), R"({"entries":17,"literal":12,"stem":5})")
          << threads;
      EXPECT_EQ(incremental.paths("literal").size(), 12u) << threads;
    }
    std::string const literal_only =
        std::string(R"({"threads":")") + threads + R"(","update_lexicons":"literal"})";
    {
      LexiconTables emptied(dir.file("d.dom"), literal_only.c_str(), false);
      emptied.build();
      EXPECT_FALSE(emptied.has_row("entities_literal")) << threads;
      EXPECT_EQ(emptied.row("lexicon_info"), R"({"entries":5,"stem":5})") << threads;
    }
    {
      std::string const stem_emptied =
          std::string(R"({"threads":")") + threads + R"(","update_lexicons":"stem"})";
      LexiconTables none_left(dir.file("d.dom"), stem_emptied.c_str(), false);
      none_left.build();
      EXPECT_FALSE(none_left.has_row("entities_stem")) << threads;
      EXPECT_FALSE(none_left.has_row("lexicon_info")) << threads;
    }
  }
}

// A "[" left open, and "[]", whose empty symbol the symbol tables cannot
// hold (the labels after it would lose their texts and the stored table
// could not be loaded), fail the table.
TEST(LexiconBuildTest, RefusedEntryFailsTheBuild) {
  for (char const* text : {"x[y", "a[]b"}) {
    TempDir const dir;
    LexiconTables tables(dir.file("d.dom"));
    tables.add("literal", {text, "City"});
    tables.add("literal", {"c", "C"});
    StreamCapture const err(std::cerr);
    EXPECT_THROW(tables.build(), std::runtime_error) << text;
    EXPECT_THAT(err.text(), HasSubstr("!!!! Internal Exception in build_lexicon: literal\n"))
        << text;
    EXPECT_FALSE(tables.has_row("lexicon_info")) << text;
    EXPECT_FALSE(tables.has_row("entities_literal")) << text;
  }
}

}  // namespace
