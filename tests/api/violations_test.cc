// The invariants checker of the tests' support (support/analysis_invariants.h):
// each invariant on a minimal broken result, the documented exceptions, and
// the measure splits that the golden road results once recorded.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "document/annotation.h"
#include "support/analysis_invariants.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using zentak_test::TextView;

// A results JSON of the given sentence records.
std::string results_of(std::string const& sentences) {
  return R"({"language":"en","sentences":[ )" + sentences + "]}";
}

std::vector<std::string> violations(std::string const& sentences, std::string const& text) {
  return zentak_test::results_violations(results_of(sentences), TextView::bytes(text));
}

TEST(AnalysisInvariantsTest, EachInvariantOnAMinimalBrokenResult) {
  std::string const text = "ab cd. ef";
  // "ab cd." as one sentence, its tokens and a concept over "cd".
  std::string const good =
      R"([1,0,6,[[2,0,6,"Sentence",{}],[3,0,2,"ab",[],[]],[2,3,5,"X",{}],[3,3,5,"cd",[],[]],)"
      R"([3,5,6,".",[],[]]]])";
  EXPECT_THAT(violations(good, text), IsEmpty());
  struct Case {
    char const* what;
    std::string sentences;
    std::string violation;
    std::string also = "";
  } const cases[] = {
      {"offset beyond the text", R"([1,0,12,[[3,0,2,"ab",[],[]]]])",
       "sentence 1 (0,12): the sentence has offset 12 beyond the text's 9 bytes"},
      {"token ends before it begins", R"([1,0,6,[[3,3,2,"c",[],[]]]])",
       "sentence 1 (0,6): token (3,2) \"c\" ends before it begins"},
      {"literal is not the text", R"([1,0,6,[[3,0,2,"cd",[],[]]]])",
       "sentence 1 (0,6): token (0,2) \"cd\" differs from the text between its offsets \"ab\""},
      {"empty literal", R"([1,0,6,[[3,3,3,"",[],[]],[3,3,5,"cd",[],[]]]])",
       "sentence 1 (0,6): token (3,3) \"\" has an empty literal"},
      {"sentences overlap", R"([1,0,6,[[3,0,2,"ab",[],[]]]],[1,5,9,[[3,7,9,"ef",[],[]]]])",
       "sentence 2 (5,9): the sentence begins before the one before it ends (0,6)"},
      {"token outside its sentence", R"([1,0,2,[[3,3,5,"cd",[],[]]]])",
       "sentence 1 (0,2): token (3,5) \"cd\" lies outside its sentence"},
      {"tokens overlap", R"([1,0,6,[[3,0,5,"ab cd",[],[]],[3,3,5,"cd",[],[]]]])",
       "sentence 1 (0,6): token (3,5) \"cd\" begins before the token before it ends (0,5)"},
      // Beyond its sentence a concept cannot end where one of its tokens does.
      {"concept outside its sentence", R"([1,0,2,[[2,0,5,"X",{}],[3,0,2,"ab",[],[]]]])",
       "sentence 1 (0,2): concept (0,5) X lies outside its sentence",
       "sentence 1 (0,2): concept (0,5) X does not end where a token ends"},
      {"concept begins inside a token", R"([1,0,6,[[2,1,5,"X",{}],[3,0,2,"ab",[],[]],)"
                                        R"([3,3,5,"cd",[],[]]]])",
       "sentence 1 (0,6): concept (1,5) X does not begin where a token begins"},
      {"concept ends between tokens", R"([1,0,6,[[2,0,3,"X",{}],[3,0,2,"ab",[],[]],)"
                                      R"([3,3,5,"cd",[],[]]]])",
       "sentence 1 (0,6): concept (0,3) X does not end where a token ends"},
  };
  for (Case const& c : cases) {
    std::vector<std::string> expected{c.violation};
    if (!c.also.empty()) expected.push_back(c.also);
    EXPECT_EQ(violations(c.sentences, text), expected) << c.what;
  }
  EXPECT_THAT(violations(R"([1,0,3,[[3,1,3,"é",[],[]]]])", "\xC3\xA9x"),
              ElementsAre(HasSubstr("token (1,3) \"é\" has offset 1 inside a UTF-8 character"),
                          HasSubstr("differs from the text")));
  EXPECT_THAT(zentak_test::results_violations("{\"sentences\":[", TextView::bytes(text)),
              ElementsAre("the results are no JSON text"));
  EXPECT_THAT(zentak_test::results_violations("{}", TextView::bytes(text)),
              ElementsAre("the results have no sentence list"));
  EXPECT_THAT(violations(R"(5,[1,0,"6",[]],{},[1,0,6,[[3,0,"x"],7,[3,0,2,"ab",[],[]]]])", text),
              ElementsAre("sentence record 1 is of another shape",
                          "sentence record 2 is of another shape",
                          "sentence record 3 is of another shape",
                          "a member record of sentence record 4 is of another shape",
                          "a member record of sentence record 4 is of another shape"));
}

TEST(AnalysisInvariantsTest, DocumentedExceptionsOfLiterals) {
  // Typographic characters in plain form.
  EXPECT_THAT(violations(R"([1,0,6,[[3,0,6,"it's",[],[]]]])", "it\xE2\x80\x99s"), IsEmpty());
  EXPECT_THAT(violations(R"([1,0,5,[[3,0,5,"a-b",[],[]]]])", "a\xE2\x80\x93" "b"), IsEmpty());
  // Decomposed text composed.
  EXPECT_THAT(violations(R"([1,0,3,[[3,0,3,"é",[],[]]]])", "e\xCC\x81"), IsEmpty());
  // A word hyphenated across a line break, joined: the token spans both
  // pieces, each join within it (a join may continue what one before it
  // moved).
  std::string const hyphenated = "exam- \r\nple, re-\nex-\r\n\r\namine.";
  EXPECT_THAT(violations(R"([1,0,11,[[3,0,11,"example",[],[]]]])", hyphenated), IsEmpty());
  EXPECT_THAT(violations(R"([1,13,29,[[3,13,29,"reexamine",[],[]]]])", hyphenated), IsEmpty());
  // None of them covers other text: a joined token that ends before its
  // continuation does, or reaches beyond it.
  EXPECT_THAT(violations(R"([1,0,4,[[3,0,4,"it's",[],[]]]])", "it-s"), Not(IsEmpty()));
  EXPECT_THAT(violations(R"([1,0,7,[[3,0,7,"example",[],[]]]])", "exam- ple"), Not(IsEmpty()));
  EXPECT_THAT(violations(R"([1,0,8,[[3,0,8,"example",[],[]]]])", hyphenated),
              ElementsAre(HasSubstr("differs from the text between its offsets \"exam- \r\n\"")));
  EXPECT_THAT(violations(R"([1,0,12,[[3,0,12,"example",[],[]]]])", hyphenated),
              ElementsAre(HasSubstr("differs from the text")));
  EXPECT_THAT(violations(R"([1,0,11,[[3,0,11,"example",[],[]]]])", "exam-\n  ple"),
              ElementsAre(HasSubstr("differs from the text")));
}

TEST(AnalysisInvariantsTest, CodePointOffsetsAreMappedToTheText) {
  std::string const results = results_of(R"([1,0,3,[[3,0,1,"é",[],[]],[3,2,3,"a",[],[]]]])");
  EXPECT_THAT(zentak_test::results_violations(results, TextView::code_points("\xC3\xA9 a")),
              IsEmpty());
  EXPECT_THAT(zentak_test::results_violations(results, TextView::bytes("\xC3\xA9 a")),
              Not(IsEmpty()));
  EXPECT_THAT(zentak_test::results_violations(results, TextView::code_points("\xC3\xA9")),
              ElementsAre(HasSubstr("offset 3 beyond the text's 1 code points"),
                          HasSubstr("offset 2 beyond the text's 1 code points"),
                          HasSubstr("offset 3 beyond the text's 1 code points")));
}

// A document without a text of its own keeps the checks that need none.
TEST(AnalysisInvariantsTest, DocumentsWithoutTextKeepTheOrderChecks) {
  qor::AnnotationCollection document;
  auto* const sentence = new qor::Sentence(0, 9);
  document.push_back(sentence);
  sentence->annotations.push_back(new qor::Token("nothing like the text", 0, 4));
  sentence->annotations.push_back(new qor::Token("b", 6, 5));
  EXPECT_THAT(zentak_test::document_violations(document, TextView::none()),
              ElementsAre("sentence 1 (0,9): token (6,5) \"b\" ends before it begins"));
  EXPECT_THAT(zentak_test::document_violations(document, TextView::bytes("short")),
              ::testing::SizeIs(4));
}

// The JSON reader closes an imported concept after the first token that
// reaches its end, or at the end of its sentence: in a document read from
// JSON it may begin and end inside tokens or past the last one, but not
// outside its sentence; in an analysis of text it may not.
TEST(AnalysisInvariantsTest, ImportedConceptsOfADocumentReadFromJson) {
  qor::AnnotationCollection document;
  auto* const sentence = new qor::Sentence(0, 9);
  document.push_back(sentence);
  auto add_concept = [&](char const* uri, std::uint32_t begin, std::uint32_t end, bool imported) {
    auto* const added = new qor::Concept(uri, begin, end);
    if (imported) added->state.set(qor::Concept::import);
    sentence->annotations.push_back(added);
  };
  add_concept("X", 1, 4, true);
  add_concept("Y", 3, 9, true);
  // The reader flags no concept named "Sentence".
  add_concept("Sentence", 4, 4, false);
  add_concept("Z", 1, 4, false);
  sentence->annotations.push_back(new qor::Token("ab", 0, 2));
  sentence->annotations.push_back(new qor::Token("cd", 3, 5));
  std::vector<std::string> const off_tokens{
      "sentence 1 (0,9): concept (1,4) X does not begin where a token begins",
      "sentence 1 (0,9): concept (1,4) X does not end where a token ends",
      "sentence 1 (0,9): concept (3,9) Y does not end where a token ends",
      "sentence 1 (0,9): concept (4,4) Sentence does not begin where a token begins",
      "sentence 1 (0,9): concept (4,4) Sentence does not end where a token ends",
      "sentence 1 (0,9): concept (1,4) Z does not begin where a token begins",
      "sentence 1 (0,9): concept (1,4) Z does not end where a token ends"};
  EXPECT_THAT(zentak_test::document_violations(document, TextView::read_from_json()),
              ElementsAre(off_tokens[5], off_tokens[6]));
  EXPECT_EQ(zentak_test::document_violations(document, TextView::none()), off_tokens);
  EXPECT_EQ(zentak_test::document_violations(document, TextView::bytes("ab cd    ")), off_tokens);
  add_concept("W", 5, 10, true);
  EXPECT_THAT(zentak_test::document_violations(document, TextView::read_from_json()),
              ElementsAre(off_tokens[5], off_tokens[6],
                          "sentence 1 (0,9): concept (5,10) W lies outside its sentence"));

  // The results carry no flags: every concept of a document read from JSON
  // counts as imported.
  std::string const results = results_of(
      R"([1,0,9,[[2,1,4,"X",{}],[3,0,2,"ab",[],[]],[2,3,9,"Y",{}],[3,3,5,"cd",[],[]]]])");
  EXPECT_THAT(zentak_test::results_violations(results, TextView::read_from_json()), IsEmpty());
  EXPECT_THAT(zentak_test::results_violations(results, TextView::bytes("ab cd    ")),
              ::testing::SizeIs(3));
}

// The golden road results before the measure splits were mended, one
// sentence of them over its text: each piece of the wrongly split amount is
// found, and the mended sentence passes.
TEST(AnalysisInvariantsTest, TheWronglySplitAmountsOfTheOldRoadResults) {
  std::ifstream in(std::string(ZENTAK_TEST_DATA) + "/measure_split_fault.json");
  nlohmann::json const fixture = nlohmann::json::parse(in);
  std::string const text = fixture["text"];
  EXPECT_THAT(
      zentak_test::results_violations(fixture["faulty"].dump(), TextView::bytes(text)),
      ElementsAre(
          "sentence 1 (0,62): token (35,35) \"\" has an empty literal",
          "sentence 1 (0,62): token (35,39) \"1966\" differs from the text between its offsets "
          "\"770 \"",
          "sentence 1 (0,62): token (39,38) \"\" ends before it begins",
          "sentence 1 (0,62): token (39,38) \"\" has an empty literal"));
  EXPECT_THAT(zentak_test::results_violations(fixture["mended"].dump(), TextView::bytes(text)),
              IsEmpty());
}

}  // namespace
