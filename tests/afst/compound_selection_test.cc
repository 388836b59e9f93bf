/*
 * Checks how decompositions of a compound are pruned, rendered and tagged.
 * get_most_likely_components prunes its list in place and returns a count, or -1 with the list
 * emptied in every case shown. The tests read what survives through construct_stem_v2, which joins
 * the parts' analyses with "#". The parts helper lays analyses end to end so offsets need not be
 * written out. Later tests cover filter_genetives, the "#$" literal form of construct_stem_v3 and
 * the tag predicates.
 */
#include "afst/compound_selection.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/compound_reading.h"

namespace {

using qor::afst::Decomposition;
using qor::afst::EndOffsetResultPartV2;
using qor::afst::get_most_likely_components;

// Parts from their analyses, laid end to end over `widths` bytes each.
Decomposition parts(const std::vector<std::string>& texts, std::vector<int> widths = {}) {
  Decomposition out;
  int64_t at = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    // A part with no width given is one byte wide, so texts {"a", "b"} cover bytes 0-1 and 1-2;
    // with widths {4, 4} they cover 0-4 and 4-8.
    int64_t const width = i < widths.size() ? widths[i] : 1;
    out.emplace_back(at, at + width, texts[i]);
    at += width;
  }
  return out;
}

std::vector<std::string> heads(const std::vector<Decomposition>& decompositions) {
  std::vector<std::string> out;
  // Turns each kept decomposition into a string such as "#haus+Nn#tür+Nn", so the survivors and
  // their order compare directly.
  for (auto const& d : decompositions) out.push_back(qor::afst::construct_stem_v2(d));
  return out;
}

TEST(CompoundSelectionTest, Cases) {
  struct Case {
    const char* name;
    std::string word;
    std::vector<Decomposition> found;
    int result;
    std::vector<std::string> kept;
  };
  // Each row gives the expected return and the survivors in order. As the rows show, a one-part
  // decomposition anywhere in the list yields -1, and fewer parts beat more. Ties are settled by
  // first-stem lengths, by what the word spells and by a noun head. A positive return equals the
  // number kept.
  std::vector<Case> const cases = {
      {"none", "x", {}, -1, {}},
      {"one word", "haus", {parts({"haus+Nn"})}, -1, {}},
      {"one compound", "haustür", {parts({"haus+Nn", "tür+Nn"})}, 0, {"#haus+Nn#tür+Nn"}},
      {"a single word among others",
       "ab",
       {parts({"a+Nn", "b+Nn"}), parts({"ab+Nn"})},
       -1,
       {}},
      {"fewer parts win",
       "abc",
       {parts({"a+Nn", "b+Nn", "c+Nn"}), parts({"a+Nn", "bc+Nn"})},
       1,
       {"#a+Nn#bc+Nn"}},
      {"first stems differ in length: both stay",
       "abcd",
       {parts({"a+Nn", "bcd+Nn"}), parts({"ab+Nn", "cd+Nn"}), parts({"abc+Nn", "d+Nn"})},
       2,
       {"#a+Nn#bcd+Nn", "#ab+Nn#cd+Nn"}},
      {"all stems agree: the first two stay",
       "ab",
       {parts({"a+Nn", "b+Nn"}), parts({"a+Vb", "b+Vb"}), parts({"a+Adj", "b+Adj"})},
       2,
       {"#a+Nn#b+Nn", "#a+Vb#b+Vb"}},
      {"the word spells A's stem",
       "hauseingang",
       {parts({"haus+Nn", "ein+Adv", "gang+Nn"}), parts({"haus+Nn", "eing+Nn", "ang+Nn"})},
       1,
       {"#haus+Nn#ein+Adv#gang+Nn"}},
      {"the word spells B's stem",
       "hauseingang",
       {parts({"haus+Nn", "eiX+Nn", "gang+Nn"}), parts({"haus+Nn", "eing+Nn", "ang+Nn"}),
        parts({"haus+Nn", "ein+Adv", "gang+Nn"})},
       1,
       {"#haus+Nn#eing+Nn#ang+Nn"}},
      {"neither spelt before the head: both stay",
       "abcd",
       {parts({"a+Nn", "X+Nn", "cd+Nn"}), parts({"a+Nn", "YY+Nn", "d+Nn"})},
       2,
       {"#a+Nn#X+Nn#cd+Nn", "#a+Nn#YY+Nn#d+Nn"}},
      {"a noun head in A",
       "abcd",
       {parts({"a+Nn", "X+Nn-Std"}), parts({"a+Nn", "YY+Adj"}), parts({"a+Nn", "Z+Vb"})},
       1,
       {"#a+Nn#X+Nn-Std"}},
      {"no noun head in A: all stay",
       "abcd",
       {parts({"a+Nn", "X+Nn"}), parts({"a+Nn", "YY+Nn-Std"}), parts({"a+Nn", "Z+Vb"})},
       3,
       {"#a+Nn#X+Nn", "#a+Nn#YY+Nn-Std", "#a+Nn#Z+Vb"}},
      {"A's head has no tags: a noun head in B",
       "abcd",
       {parts({"a+Nn", "X"}), parts({"a+Nn", "YY+Nn-Std"})},
       1,
       {"#a+Nn#YY+Nn-Std"}},
      {"neither head has tags",
       "abcd",
       {parts({"a+Nn", "X"}), parts({"a+Nn", "YY"})},
       2,
       {"#a+Nn#X", "#a+Nn#YY"}},
  };
  for (Case const& c : cases) {
    // Copied for each row because the call prunes its argument.
    std::vector<Decomposition> found = c.found;
    EXPECT_EQ(get_most_likely_components(c.word, found), c.result) << c.name;
    EXPECT_EQ(heads(found), c.kept) << c.name;
  }
}

TEST(CompoundSelectionTest, EqualCountsKeepTheOrderFound) {
  // Enough decompositions that an unstable sort would reorder equal ones.
  std::vector<Decomposition> found;
  for (int i = 0; i < 40; ++i) {
    // Every third step adds a three-part decomposition, which the two-part ones must outrank and
    // remove.
    if (i % 3 == 0) found.push_back(parts({"x+Nn", "y+Nn", "z" + std::to_string(i) + "+Nn"}));
    // First stems cycle through lengths 1 to 5, so many two-part entries tie; the expected
    // survivors are the first two in found order, b0 and b1.
    found.push_back(parts({std::string(static_cast<size_t>(i % 5 + 1), 'a') + "+Nn",
                           "b" + std::to_string(i) + "+Nn"}));
  }
  std::vector<Decomposition> copy = found;
  ASSERT_EQ(get_most_likely_components("aaaaab", copy), 2);
  EXPECT_EQ(heads(copy), (std::vector<std::string>{"#a+Nn#b0+Nn", "#aa+Nn#b1+Nn"}));
}

TEST(CompoundSelectionTest, FilterGenitives) {
  std::vector<Decomposition> found = {
      parts({"ort+Nn", "land+Nn+gen", "amt+Nn"}), parts({"ort+Nn", "amt+Nn+gen"}), {},
      parts({"der+Det+def", "x+Nn"}), parts({"haus+Nn+gen"}), parts({"a+Nn", "b+Nn"})};
  // Per the expected list, "+gen" survives only on the last part. The decompositions with
  // "land+Nn+gen" in the middle, with no parts, or with a "+Det+def" part are removed, and the
  // rest keep their order.
  qor::afst::filter_genetives(found);
  EXPECT_EQ(heads(found),
            (std::vector<std::string>{"#ort+Nn#amt+Nn+gen", "#haus+Nn+gen", "#a+Nn#b+Nn"}));
}

TEST(CompoundReadingTest, LiteralFormAndAnalyses) {
  using qor::afst::construct_stem_v3;
  // Widths 4 and 4 cover the eight bytes of "Haustür", whose ü takes two.
  Decomposition const haustuer = parts({"haus+Nn", "tür+Nn"}, {4, 4});
  // The literal after "#$" is the earlier parts' bytes of the word, clipped to its end, then the
  // head analysis's stem with its first letter lowercased. In the offset case below, "ab" from
  // bytes 0-5 of "ab" plus the head stem "cd" gives "#$abcd".
  EXPECT_EQ(construct_stem_v3("Haustür", haustuer), "#$Haustür#haus+Nn#tür+Nn");
  EXPECT_EQ(qor::afst::construct_stem_v2(haustuer), "#haus+Nn#tür+Nn");
  // A word with "#" gets the analyses alone.
  EXPECT_EQ(construct_stem_v3("#haustür", haustuer), "#haus+Nn#tür+Nn");
  // The head stem loses its initial capital (any script).
  EXPECT_EQ(construct_stem_v3("abcÄrger", parts({"abc+Nn", "Ärger+Nn"}, {3, 6})),
            "#$abcärger#abc+Nn#Ärger+Nn");
  // Empty analyses add nothing, "#..." ones no further "#"; an empty head
  // stem adds nothing.
  EXPECT_EQ(construct_stem_v3("unding", parts({"", "ding+Nn"}, {2, 4})), "#$unding#ding+Nn");
  EXPECT_EQ(construct_stem_v3("abcd", parts({"#ab+Nn", ""}, {2, 2})), "#$ab#ab+Nn");
  // The head "+Nn" has an empty stem, so the literal stays "ab" while its analysis is still
  // appended.
  EXPECT_EQ(construct_stem_v3("abcd", parts({"ab+Nn", "+Nn"}, {2, 2})), "#$ab#ab+Nn#+Nn");
  // Offsets past the word stop at its end.
  EXPECT_EQ(construct_stem_v3("ab", parts({"ab+Nn", "cd+Nn"}, {5, 2})), "#$abcd#ab+Nn#cd+Nn");
  EXPECT_EQ(construct_stem_v3("ab", {}), "#$");
}

TEST(CompoundPartTest, TagPredicates) {
  using namespace qor::afst;
  // Everything before the first '+', or the whole label when there is none.
  EXPECT_EQ(fst_label_stem("haus+Nn+gen"), "haus");
  EXPECT_EQ(fst_label_stem("haus"), "haus");
  EXPECT_EQ(fst_label_stem("+Nn"), "");
  EndOffsetResultPartV2 const part(0, 4, "haus+Nn-Std");
  EXPECT_EQ(part.literal(), "haus");
  EXPECT_EQ(part.tags(), "+Nn-Std");
  EXPECT_EQ(EndOffsetResultPartV2(0, 1, "x").tags(), "");
  EXPECT_TRUE(has_invalid_tags("haus+Nn+gen"));
  EXPECT_TRUE(has_invalid_tags("der+Det+def"));
  // Only as a tag: "gen" as a stem does not make the label invalid.
  EXPECT_FALSE(has_invalid_tags("gen+Nn"));
  EXPECT_TRUE(has_prefix_tag("un+Prefix"));
  // True only when "+Prefix" is the first tag, with a "-" subtag after it allowed.
  EXPECT_TRUE(has_prefix_tag("un+Prefix-Neg"));
  EXPECT_FALSE(has_prefix_tag("un+Nn+Prefix"));
  EXPECT_FALSE(has_prefix_tag("Prefix"));
  EXPECT_TRUE(has_affix_tag("ung+Affix"));
  EXPECT_FALSE(has_affix_tag("ung+Nn"));
}

}  // namespace
