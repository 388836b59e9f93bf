// The result store's lexicon collection: which table a lexicon goes to,
// what its cache holds, what update types and earlier errors leave out, and
// the import of entries from a file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compiler/builder/result_store.h"
#include "foundation/exception.h"
#include "support/ast_builder.h"
#include "support/diagnostic_lines.h"
#include "support/log_capture.h"
#include "support/parsed_source.h"
#include "support/store_build.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the test fixtures
using qor::compiler::ResultStore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every cached entry as "table: key -> text|uri(pairs)|canonical|line|added".
std::vector<std::string> cache_lines(ResultStore const& store) {
  // Tables and entries appear in the order the cache's containers iterate, and the expectations
  // below fix that order.
  std::vector<std::string> lines;
  for (auto const& [table, cache] : store.lexicon_cache()) {
    for (auto const& [key, entry] : cache.entries) {
      std::string pairs;
      // Each attribute becomes "k=v;", so a target without attributes prints "()".
      for (auto const& [k, v] : entry.target.attributes()) pairs += k + "=" + v + ";";
      lines.push_back(table + ": " + key + " -> " + entry.text + "|" + entry.target.uri() + "(" +
                      pairs + ")|" + entry.canonical + "|" + std::to_string(entry.line) + "|" +
                      (entry.added ? "added" : "new"));
    }
  }
  return lines;
}

// Whether `uri` was registered as a capture.
bool has_capture(ResultStore const& store, std::string const& uri) {
  // `get_id` throws FatalException for an unregistered capture; any other exception is not caught
  // here.
  try {
    store.get_id(cap({}, uri));
    return true;
  } catch (qor::FatalException const&) {
    return false;
  }
}

// A parsed source that must parse without errors.
struct Source : KeptSource {
  // The source is built from text alone, so failed parses are reported with that text.
  explicit Source(std::string source) : KeptSource(std::move(source)) {
    EXPECT_THAT(parsed.errors(), IsEmpty()) << text;
  }
};

// stem and lemma share `entities_stem`, normalized_lemma goes to `entities_normalized_stem`, no
// input means `entities_literal`, and head has a table of its own.
TEST(LexiconCollectionTest, InputTypesGiveTheTables) {
  Source const source(
      "lexicon:(input=\"stem\"){ a } = Aa;\n"
      "lexicon:{ b } = Bb;\n"
      "lexicon:(input=\"lemma\"){ c } = Cc;\n"
      "lexicon:(input=\"normalized_lemma\"){ d } = Dd;\n"
      "lexicon:(input=\"head\"){ e } = Ee@(k=\"v\");\n");
  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  LogCapture const log(qor::wlog::kCompiler);
  build.source("a.zek", source.root());

  // The line is that of the lexicon statement (1 to 5). The canonical form is empty because no
  // entry has a ":value".
  EXPECT_THAT(cache_lines(build.store()),
              ElementsAre("entities_head: e -> e|Ee(k=\"v\";)||5|new",
                          "entities_literal: b -> b|Bb()||2|new",
                          "entities_normalized_stem: d -> d|Dd()||4|new",
                          "entities_stem: a -> a|Aa()||1|new",
                          "entities_stem: c -> c|Cc()||3|new"));
  // The lemma lexicon came last into the stem table, its value unquoted.
  EXPECT_EQ(build.store().lexicon_cache().at("entities_stem").attributes,
            (qor::AttributeList{{"input", "lemma"}}));
  // The literal table has no attributes, because its lexicon had no input attribute.
  EXPECT_TRUE(build.store().lexicon_cache().at("entities_literal").attributes.empty());
  for (char const* uri : {"Aa", "Bb", "Cc", "Dd", "Ee"}) {
    EXPECT_TRUE(has_capture(build.store(), uri)) << uri;
  }
  // Each of these debug lines is logged exactly once.
  EXPECT_EQ(log.count(qor::wlog::kDebug, "add_lexicon(input=lemma ) Cc@()"), 1);
  EXPECT_EQ(log.count(qor::wlog::kDebug, "add_lexicon(input=head ) Ee@(k=\"v\")"), 1);
}

TEST(LexiconCollectionTest, DuplicatesAreCollectedOnce) {
  Source const source(
      "lexicon:{ x:v, x:v, x:w, x, y } = Aa;\n"
      "lexicon:{ x:v } = Bb;\n"
      "lexicon:{ x:v } = Aa@(k=\"1\");\n"
      "lexicon:{ x:v } = Aa;\n");
  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  build.source("a.zek", source.root());
  EXPECT_THAT(cache_lines(build.store()),
              ElementsAre("entities_literal: x -> x|Aa()|v|1|new",
                          "entities_literal: x -> x|Aa()|w|1|new",
                          "entities_literal: x -> x|Aa()||1|new",
                          "entities_literal: x -> x|Bb()|v|2|new",
                          "entities_literal: x -> x|Aa(k=\"1\";)|v|3|new",
                          "entities_literal: y -> y|Aa()||1|new"));
}

TEST(LexiconCollectionTest, UpdateTypesChooseTheLexicons) {
  Source const source(
      "lexicon:{ x } = Lit;\n"
      "lexicon:(input=\"stem\"){ y } = Stem;\n"
      "lexicon:(input=\"lemma\"){ z } = Lemma;\n");
  struct Case {
    char const* update;
    std::vector<std::string> cache;
    std::vector<std::string> captures;
  };
  Case const cases[] = {
      {R"({"update_lexicons":"stem"})",
       {"entities_stem: y -> y|Stem()||2|new", "entities_stem: z -> z|Lemma()||3|new"},
       {"Stem", "Lemma"}},
      // A lemma name stands for the stem table.
      {R"({"update_lexicons":"literal;lemma"})",
       {"entities_literal: x -> x|Lit()||1|new", "entities_stem: y -> y|Stem()||2|new",
        "entities_stem: z -> z|Lemma()||3|new"},
       {"Lit", "Stem", "Lemma"}},
      {R"({"update_lexicons":"none"})", {}, {}},
  };
  for (Case const& c : cases) {
    TempDir const dir;
    // The third argument is the blackboard options JSON carrying "update_lexicons".
    StoreBuild build(dir.file("d.dom"), true, c.update);
    build.source("a.zek", source.root());
    EXPECT_EQ(cache_lines(build.store()), c.cache) << c.update;
    std::vector<std::string> captures;
    // The URIs are checked in a fixed order, so the comparison also checks which ones exist.
    for (char const* uri : {"Lit", "Stem", "Lemma"}) {
      if (has_capture(build.store(), uri)) captures.push_back(uri);
    }
    EXPECT_EQ(captures, c.captures) << c.update;
  }
}

// An invalid attribute name keeps its lexicon out; the statements after it
// are collected, except lexicons, since an error now exists.
TEST(LexiconCollectionTest, InvalidAttributeAndEarlierErrors) {
  ast::Lexicon invalid;
  invalid.attributes = {{"file", "\"x\""}};
  invalid.entries.resize(1);
  invalid.entries[0].text = "a";
  invalid.target.set_uri("Bad");
  invalid.line = 4;
  // `later` is a copy without attributes: valid on its own, but it comes after the error that
  // `invalid` files.
  ast::Lexicon later = invalid;
  later.attributes.clear();
  later.target.set_uri("Later");
  ast::AnnotationDefinition on{"City", {{"scope", std::string("entities")}}, 5};

  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  build.source("a.zek", root({invalid, on, later, rule(cap({tok("w")}, "Ruled"), 6)}));
  EXPECT_THAT(cache_lines(build.store()), IsEmpty());
  EXPECT_FALSE(has_capture(build.store(), "Bad"));
  EXPECT_FALSE(has_capture(build.store(), "Later"));
  EXPECT_TRUE(has_capture(build.store(), "Ruled"));
  EXPECT_EQ(build.store().concept_definitions().count("City"), 1u);
  EXPECT_THAT(error_messages(qor::compiler::results::sink("a.zek")),
              ElementsAre("Invalid lexicon attribute name, [file], valid values are [input ]"));
  // The error carries the invalid lexicon's own line.
  EXPECT_EQ(qor::compiler::results::sink("a.zek").at(0).line, 4);
}

// A lexicon whose own check files an error is not collected, nor are the
// lexicons after it; the complexity warnings of later lexicons still come.
TEST(LexiconCollectionTest, ComplexityErrorStopsCollection) {
  Source const source(
      "lexicon:{ ok } = First;\n"
      "lexicon:{ a|b } = Broken;\n"
      "lexicon:{ ((a)+b)+ } = After;\n");
  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  // All codes are kept, so the code-2 complexity warning of the third lexicon is reported.
  build.blackboard().code_mask = ~std::uint64_t{0};
  build.source("a.zek", source.root());
  // Only the lexicon before the error is collected; "After" is left out even though its check only
  // warns.
  EXPECT_THAT(cache_lines(build.store()), ElementsAre("entities_literal: ok -> ok|First()||1|new"));
  std::vector<std::string> lines;
  for (auto const& record : qor::compiler::results::sink("a.zek")) {
    lines.push_back(std::to_string(record.line) + " " + record.message);
  }
  EXPECT_THAT(lines, ElementsAre("2 Missing round brackets.",
                                 "3 Multiple level of complex closures, this will slow down the "
                                 "processing on longer tokens."));
}

TEST(LexiconCollectionTest, ImportLexiconFile) {
  TempDir const dir;
  // This file has leading and trailing spaces, a blank line, a tab, a CRLF ending and no final
  // newline. `listed` is the path dir.write returns.
  std::string const listed = dir.write("names.txt", "  Paris \n\n\tBerlin\r\nNew York");
  std::filesystem::create_directories(dir.path() / "sub");
  dir.write("sub/near.txt", "x\n");
  StoreBuild build(dir.file("d.dom"));
  // Opening a source in `sub` lets the relative name "near.txt" be found next to it, as the
  // expected "x" entry shows.
  build.store().open(dir.file("sub/a.zek"));

  ast::Lexicon lexicon;
  lexicon.entries.resize(1);
  lexicon.entries[0].text = "kept";
  lexicon.attributes = {{"input", "stem"}, {"file", listed}, {"file", "near.txt"}};
  build.store().import_lexicon_file(lexicon);
  std::vector<std::string> texts;
  for (auto const& entry : lexicon.entries) {
    texts.push_back(entry.text + "|" + entry.value + "|" + std::to_string(entry.line()));
  }
  EXPECT_THAT(texts, ElementsAre("kept||1", "Paris||1", "||1", "Berlin||1", "New York||1", "x||1"));

  lexicon.attributes = {{"file", "missing.txt"}};
  EXPECT_THROW(
      {
        try {
          // The inner try checks the message and then rethrows, so EXPECT_THROW still sees the
          // qor::Exception.
          build.store().import_lexicon_file(lexicon);
        } catch (qor::Exception const& error) {
          EXPECT_STREQ(error.what(), "Could not find [missing.txt]");
          throw;
        }
      },
      qor::Exception);
}

}  // namespace
