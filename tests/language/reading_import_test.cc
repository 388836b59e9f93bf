/*
 * Tests how dictionary output labels become MorphData readings on a Token. render turns each
 * reading into compact text, nesting the components of compound readings. The single-label cases
 * check the readings, properties, flags and stderr text left by one import. Other tests check the
 * weights, replacing readings with assign, keeping them with append, merging label lists, and
 * removing readings by feature. Every case builds its own Token, so the tests share no state.
 */
#include "language/reading_import.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/pos_table.h"

namespace {

using qor::MorphData;
using qor::Token;

// "stem/POS[feature,...]{component;...}", components written the same way.
// Checks on the way that every reading's POS number matches its POS.
std::string render(MorphData const& reading) {
  EXPECT_EQ(reading.pos_id, qor::language::pos_table::id(reading.pos)) << reading.pos;
  std::string text = reading.stem + "/" + reading.pos;
  if (!reading.features.empty()) {
    text += "[";
    for (auto const& feature : reading.features) {
      // The separator depends on the text's last character: nothing right after "[", a comma
      // otherwise, so ["3","Sg"] renders as "[3,Sg]".
      text += (text.back() == '[' ? "" : ",") + feature;
    }
    text += "]";
  }
  if (!reading.components.empty()) {
    text += "{";
    for (auto const& component : reading.components) {
      // Components go through the same function, so their features and pos_id checks apply too,
      // e.g. "{house/Nn[x];boat/Nn-Sg[Pl,nf]}".
      text += (text.back() == '{' ? "" : ";") + render(component);
    }
    text += "}";
  }
  return text;
}

std::vector<std::string> render(Token const& token) {
  std::vector<std::string> readings;
  for (auto const& reading : token.morph_data) readings.push_back(render(reading));
  return readings;
}

// One import: the label, the rendered readings and properties expected after it, the token's flags
// (1 for each label starting with "#"), and the exact stderr text, "" when nothing is printed.
struct LabelCase {
  std::string label;
  std::vector<std::string> readings;
  std::set<std::string> properties;
  std::uint64_t flags;
  std::string error;
};

// The tail of the stderr message for a label with no "+". It follows the label, so "walk" gives
// "...entry.[walk], missing + ...".
std::string const kNoPlus =
    "], missing + in output label to separate the POS and the stem.\n";

TEST(ReadingImportTest, OneLabelOnATokenWithLiteralX) {
  // The first "+" splits stem from POS and later ones add features. In C++ source "\\#" is "\#",
  // giving the stem "#tag". A leading "#" makes a compound that joins the stems, takes the last
  // POS and adds "compound". "#+..." segments add properties, "#$..." sets the stem, and "#$"
  // alone keeps the joined one. With a trailing Clit the reading takes the first component's stem
  // and POS and adds "clitic". Malformed compounds get the default x/Nn-Std reading and "invalid".
  std::vector<LabelCase> const cases = {
      {"walk+V-Pres", {"walk/V-Pres"}, {}, 0, ""},
      {"walk+V-Pres+3+Sg", {"walk/V-Pres[3,Sg]"}, {}, 0, ""},
      {"walk++V", {"walk/[V]"}, {}, 0, ""},
      {"+Punct", {"/Punct"}, {}, 0, ""},
      {"walk+", {"walk/"}, {}, 0, ""},
      {"walk", {}, {}, 0, "Internal Error: Invalid dictionary entry.[walk" + kNoPlus},
      {"", {}, {}, 0, "Internal Error: Invalid dictionary entry.[" + kNoPlus},
      {"\\", {}, {}, 0, "Internal Error: Invalid dictionary entry.[\\" + kNoPlus},
      {"\\#tag+Nn", {"#tag/Nn"}, {}, 0, ""},
      {"\\\\x+Nn", {"\\x/Nn"}, {}, 0, ""},
      {"#house+Nn#boat+Nn-Sg", {"houseboat/Nn-Sg[compound]{house/Nn;boat/Nn-Sg}"}, {}, 1, ""},
      {"#house+Nn+x#boat+Nn-Sg+Pl+nf",
       {"houseboat/Nn-Sg[compound]{house/Nn[x];boat/Nn-Sg[Pl,nf]}"}, {}, 1, ""},
      {"#comer+V-Inf#lo+Clit", {"comer/V-Inf[clitic]{comer/V-Inf;lo/Clit}"}, {}, 1, ""},
      {"#a+Adv#b+Clit#c+Nn", {"abc/Nn[compound]{a/Adv;b/Clit;c/Nn}"}, {}, 1, ""},
      {"#+sep#door+Nn#bell+Nn", {"doorbell/Nn[compound]{door/Nn;bell/Nn}"}, {"sep"}, 1, ""},
      {"#+a+b#$doorbell#door+Nn#bell+Nn", {"doorbell/Nn[compound]{door/Nn;bell/Nn}"},
       {"a", "b"}, 1, ""},
      {"#$doorbell#door+Nn#bell+Nn", {"doorbell/Nn[compound]{door/Nn;bell/Nn}"}, {}, 1, ""},
      {"#$comerlo#comer+V-Inf#lo+Clit", {"comerlo/V-Inf[clitic]{comer/V-Inf;lo/Clit}"}, {}, 1,
       ""},
      {"#$#door+Nn#bell+Nn", {"doorbell/Nn[compound]{door/Nn;bell/Nn}"}, {}, 1, ""},
      {"#$doorbell+Nn#door+Nn#bell+Nn", {"x/Nn-Std"}, {"invalid"}, 1, ""},
      {"#a+Clit", {"x/Nn-Std"}, {"invalid"}, 1, ""},
      {"#a+Clit#b+Clit", {"x/Nn-Std"}, {"invalid"}, 1, ""},
      {"#", {"x/Nn-Std"}, {"invalid"}, 1, ""},
      {"#+sep", {"x/Nn-Std"}, {"sep", "invalid"}, 1, ""},
      {"#$", {"x/Nn-Std"}, {"invalid"}, 1, ""},
      {"#house+Nn#boat",
       {"/[compound]{house/Nn;boat/none}"},
       {"missing_pos"},
       1,
       "Error in dictionary fst:[#house+Nn#boat], literal:[x]. Missing Pos for component:boat\n"},
      {"#house+Nn#",
       {"/[compound]{house/Nn;no_stem/none}"},
       {"missing_pos"},
       1,
       "Error in dictionary fst:[#house+Nn#], literal:[x]. Missing Pos for component:\n"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.label);
    Token token("x", 0, 1);
    testing::internal::CaptureStderr();
    // 0.5 is the weight passed in; the next test shows which readings keep it.
    qor::import_result_in_token_obj(token, c.label, 0.5);
    // This ends the capture begun two lines up, so each case compares only its own output.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
    EXPECT_EQ(render(token), c.readings);
    EXPECT_EQ(token.properties, c.properties);
    EXPECT_EQ(token.flags, c.flags);
  }
}

TEST(ReadingImportTest, PlainReadingsTakeTheWeightCompoundsWeighOne) {
  Token token("x", 0, 1);
  qor::import_result_in_token_obj(token, "a+Nn", 0.25);
  qor::import_result_in_token_obj(token, "#a+Nn#b+Nn", 0.25);
  ASSERT_EQ(token.morph_data.size(), 2u);
  EXPECT_DOUBLE_EQ(token.morph_data.front().weight, 0.25);
  EXPECT_DOUBLE_EQ(token.morph_data.back().weight, 1.0);
  for (auto const& component : token.morph_data.back().components) {
    EXPECT_DOUBLE_EQ(component.weight, 1.0);
  }
}

TEST(ReadingImportTest, AssignReplacesTheReadingsAndSharesTheWeight) {
  Token token("walks", 0, 5);
  token.morph_data.emplace_back("Nn", "old", 1.0);
  // The "old" reading is dropped. The two plain readings share 1/3 each because three labels were
  // given, the compound still weighs 1.0, and it sets kCompoundReadingFlag.
  qor::assign_afst_results_token_obj(token, {"walk+V-Pres", "walk+Nn-Pl", "#wal+Nn#ks+Nn"});
  EXPECT_EQ(render(token), (std::vector<std::string>{"walk/V-Pres", "walk/Nn-Pl",
                                                     "walks/Nn[compound]{wal/Nn;ks/Nn}"}));
  std::vector<double> weights;
  for (auto const& reading : token.morph_data) weights.push_back(reading.weight);
  EXPECT_DOUBLE_EQ(weights[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(weights[1], 1.0 / 3);
  EXPECT_DOUBLE_EQ(weights[2], 1.0);
  EXPECT_EQ(token.flags, qor::kCompoundReadingFlag);

  // An empty label list leaves the three readings in place rather than clearing them.
  qor::assign_afst_results_token_obj(token, {});
  EXPECT_EQ(token.morph_data.size(), 3u);
}

TEST(ReadingImportTest, AppendKeepsTheReadingsAndTagPropertySetsTheTagFlag) {
  Token token("#news", 0, 5);
  token.morph_data.emplace_back("Nn", "old", 1.0);
  qor::append_afst_results_token_obj(token, {"news+Nn"});
  EXPECT_EQ(render(token), (std::vector<std::string>{"old/Nn", "news/Nn"}));
  // A plain label sets no tag flag, even though the literal starts with "#".
  EXPECT_EQ(token.flags & Token::kTagFlag, 0u);

  // The "+tag" property segment of the compound adds the property "tag", and kTagFlag is set
  // beside the compound flag.
  qor::append_afst_results_token_obj(token, {"#+tag#news+Nn#feed+Nn"});
  EXPECT_EQ(token.morph_data.size(), 3u);
  EXPECT_EQ(token.properties, (std::set<std::string>{"tag"}));
  EXPECT_EQ(token.flags, Token::kTagFlag | qor::kCompoundReadingFlag);
}

TEST(ReadingImportTest, MergeAddsOnlyLabelsNotHeldYet) {
  struct Case {
    std::vector<std::string> into, from, merged;
  };
  std::vector<Case> const cases = {
      {{"a", "b"}, {"b", "c", "c"}, {"a", "b", "c"}},
      {{}, {"b", "b"}, {"b", "b"}},
      {{"a"}, {}, {"a"}},
      {{"a", "a"}, {"a", "b"}, {"a", "a", "b"}},
  };
  // Labels already held in into are not added again, and duplicates already in into are kept, as
  // in {a,a} + {a,b} = {a,a,b}.
  for (auto const& c : cases) {
    std::vector<std::string> into = c.into;
    qor::merge_lookup_results(into, c.from);
    EXPECT_EQ(into, c.merged);
  }
}

TEST(ReadingImportTest, RemovesTheReadingsCarryingAFeatureExactly) {
  Token token("5kg", 0, 3);
  qor::assign_afst_results_token_obj(
      token, {"5+Num+unit", "5kg+Nn+units", "kg+Nn+x+unit", "5kg+Meas"});
  // Only a feature equal to "unit" removes a reading: "units" stays, and the reading with both "x"
  // and "unit" goes.
  qor::remove_pos_with_morpho_syntax(token, "unit");
  EXPECT_EQ(render(token), (std::vector<std::string>{"5kg/Nn[units]", "5kg/Meas"}));
}

}  // namespace
