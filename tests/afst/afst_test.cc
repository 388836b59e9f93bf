#include "afst/afst.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using qor::afst::AFst;
using qor::afst::InputSymbolKind;
using qor::afst::OutputSymbolKind;
using qor::afst::WalkArc;
using qor::afst::WalkState;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

fst::SymbolTable table(std::initializer_list<const char*> symbols) {
  fst::SymbolTable t("t");
  for (const char* symbol : symbols) t.AddSymbol(symbol);
  return t;
}

// a:x from state 0 to the final state 1, with dense tables.
std::shared_ptr<fst::StdVectorFst> one_arc() {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable const symbols = table({"eps", "EPS", "a", "x"});
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  net->AddState();
  net->AddState();
  net->SetStart(0);
  net->SetFinal(1, fst::StdArc::Weight::One());
  net->AddArc(0, fst::StdArc(2, 3, fst::StdArc::Weight::One(), 1));
  return net;
}

TEST(AFstTest, TablesOfADenseNetwork) {
  AFst const afst(one_arc());
  EXPECT_THAT(afst.input_symbols(), ElementsAre("eps", "EPS", "a", "x"));
  EXPECT_EQ(afst.output_symbols().size(), 4u);
  EXPECT_EQ(afst.start(), 0);
  ASSERT_EQ(afst.num_states(), 2u);
  EXPECT_FALSE(afst.is_final(0));
  EXPECT_TRUE(afst.is_final(1));
  ASSERT_EQ(afst.start_ref(), afst.ref_of(0));
  WalkState const start = afst.walk_state(afst.start_ref());
  ASSERT_EQ(start.arc_count(), 1u);
  WalkArc const arc{start.words + start.arcs_offset()};
  EXPECT_EQ(arc.match(), static_cast<uint32_t>('a'));
  EXPECT_EQ(arc.olabel(), 3);
  EXPECT_EQ(arc.target(), afst.ref_of(1));
  EXPECT_TRUE(arc.target_final());
  EXPECT_NE(start.flags() & WalkState::kReadsText, 0u);
  EXPECT_FALSE(start.is_final());
  WalkState const end = afst.walk_state(afst.ref_of(1));
  EXPECT_EQ(end.arc_count(), 0u);
  EXPECT_EQ(end.flags() & WalkState::kReadsText, 0u);
  EXPECT_TRUE(end.is_final());
}

// The arcs of a state in walk order, as "input:output" symbol texts.
std::vector<std::string> arc_pairs(const AFst& afst, qor::afst::StateRef state) {
  WalkState const compact = afst.walk_state(state);
  std::vector<std::string> inputs;
  for (uint32_t a = 0; a < compact.arc_count(); ++a) {
    WalkArc const arc{compact.words + compact.arcs_offset() + WalkState::kArcWords * a};
    std::string const input = arc.match() < AFst::kSpecialMatch
                                  ? std::string(1, static_cast<char>(arc.match()))
                                  : afst.input_symbols()[arc.special_label()];
    inputs.push_back(input + ":" + afst.output_symbols()[arc.olabel()]);
  }
  return inputs;
}

// Arcs keep the network's order unless the one-character literals come
// before or after all other arcs; those are sorted by character, arcs of the
// same character in the network's order.
TEST(AFstTest, ArcOrder) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable const symbols = table({"eps", "EPS", "c", "a", "b", "??", "ab"});
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  for (int i = 0; i < 4; ++i) net->AddState();
  net->SetStart(0);
  auto add = [&](int from, std::initializer_list<int> labels) {
    for (int label : labels) net->AddArc(from, fst::StdArc(label, label, 0, std::min(from + 1, 3)));
  };
  add(0, {2, 3, 4});  // c a b: one can match
  add(1, {2});        // c, then a:b b a: two reading a
  net->AddArc(1, fst::StdArc(3, 4, 0, 2));
  add(1, {4, 3});
  add(2, {2, 5, 3});  // c ?? a: the wildcard matches what the others do
  add(3, {2, 6});     // c ab: a longer literal
  AFst const afst(net);
  auto labels = [&](int state) { return arc_pairs(afst, afst.ref_of(state)); };
  auto single_match = [&](int state) {
    return (afst.walk_state(afst.ref_of(state)).flags() & WalkState::kSingleMatch) != 0;
  };
  EXPECT_THAT(labels(0), ElementsAre("a:a", "b:b", "c:c"));
  EXPECT_TRUE(single_match(0));
  EXPECT_TRUE(single_match(1));
  EXPECT_THAT(labels(1), ElementsAre("a:b", "a:a", "b:b", "c:c"));
  EXPECT_THAT(labels(2), ElementsAre("c:c", "??:??", "a:a"));
  EXPECT_THAT(labels(3), ElementsAre("c:c", "ab:ab"));
  EXPECT_FALSE(single_match(2)) << "a wildcard between the literals";
  EXPECT_TRUE(single_match(3)) << "a longer literal after them";
}

// Where a match may not end, the arcs of a state besides its sorted literals
// are passed over when none of them reads text or leads to a state from
// which text can be read through arcs that read nothing.
TEST(AFstTest, QuietArcsBeforeTheEnd) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable const symbols = table({"eps", "EPS", "a", "b", "c", "??", "#mark1", "+N"});
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  for (int i = 0; i < 6; ++i) net->AddState();
  net->SetStart(0);
  net->SetFinal(3, fst::StdArc::Weight::One());
  auto arc = [&](int from, int in, int out, int to) {
    net->AddArc(from, fst::StdArc(in, out, 0, to));
  };
  arc(0, 2, 2, 1);  // a, b, c and a wildcard, which reads text
  arc(0, 3, 3, 2);
  arc(0, 4, 4, 4);
  arc(0, 5, 5, 3);
  arc(1, 3, 3, 3);  // b, then eps:+N to a state without arcs
  arc(1, 0, 7, 3);
  arc(2, 0, 0, 4);  // eps to a state that reads a, then b
  arc(2, 3, 3, 3);
  arc(4, 2, 2, 3);  // a, then a marker to a state whose only arc reads nothing
  arc(4, 6, 0, 5);
  arc(5, 0, 7, 3);
  AFst const afst(net);
  auto quiet = [&](int state) {
    return (afst.walk_state(afst.ref_of(state)).flags() & WalkState::kQuietBeforeEnd) != 0;
  };
  EXPECT_FALSE(quiet(0)) << "a wildcard";
  EXPECT_TRUE(quiet(1)) << "an epsilon arc to a state without arcs";
  EXPECT_FALSE(quiet(2)) << "an epsilon arc to a state that reads text";
  EXPECT_TRUE(quiet(4)) << "a marker to a state that reads nothing";
  EXPECT_FALSE(quiet(5)) << "no literals";
}

TEST(AFstTest, SymbolKinds) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable const in = table({"eps", "EPS", "a", "abc", "??", ":digit:", ":#a-c#:",
                                     "#end1", "#endx", "#mark", "#ab", "\xC3", "::"});
  fst::SymbolTable const out = table({"eps", "EPS", "in", "input", "+Nn"});
  net->SetInputSymbols(&in);
  net->SetOutputSymbols(&out);
  AFst const afst(net);
  InputSymbolKind const expected_in[] = {
      InputSymbolKind::epsilon, InputSymbolKind::epsilon,         InputSymbolKind::literal,
      InputSymbolKind::literal, InputSymbolKind::any,             InputSymbolKind::character_class,
      InputSymbolKind::character_class, InputSymbolKind::marker,  InputSymbolKind::marker,
      InputSymbolKind::marker,  InputSymbolKind::literal,         InputSymbolKind::skip,
      InputSymbolKind::literal};
  for (int label = 0; label < 13; ++label) {
    EXPECT_EQ(afst.input_kind(label), expected_in[label]) << in.Find(label);
  }
  EXPECT_TRUE(afst.is_end_marker(7));
  EXPECT_TRUE(afst.is_end_marker(8));
  EXPECT_FALSE(afst.is_end_marker(9));
  OutputSymbolKind const expected_out[] = {OutputSymbolKind::epsilon, OutputSymbolKind::text,
                                           OutputSymbolKind::in,      OutputSymbolKind::input,
                                           OutputSymbolKind::text};
  for (int label = 0; label < 5; ++label) {
    EXPECT_EQ(afst.output_kind(label), expected_out[label]) << out.Find(label);
  }
}

TEST(AFstTest, NetworkWithoutStatesIsTheEmptyLexicon) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable const symbols = table({"eps"});
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  AFst const afst(net);
  EXPECT_EQ(afst.start(), -1);
  EXPECT_EQ(afst.num_states(), 0u);
}

// Each malformed network is refused with a message that names its fault.
TEST(AFstTest, MalformedNetworksAreRefusedWithTheirFault) {
  struct Case {
    const char* name;
    std::function<void(fst::StdVectorFst&)> damage;
    const char* message;
  };
  fst::SymbolTable const sparse = [] {
    fst::SymbolTable t("sparse");
    t.AddSymbol("eps", 0);
    t.AddSymbol("a", 2);
    t.AddSymbol("x", 3);
    return t;
  }();
  Case const cases[] = {
      {"no input table", [](fst::StdVectorFst& n) { n.SetInputSymbols(nullptr); },
       "no input symbol table"},
      {"no output table", [](fst::StdVectorFst& n) { n.SetOutputSymbols(nullptr); },
       "no output symbol table"},
      {"sparse input keys", [&](fst::StdVectorFst& n) { n.SetInputSymbols(&sparse); },
       "input symbol table has no key 1"},
      {"sparse output keys", [&](fst::StdVectorFst& n) { n.SetOutputSymbols(&sparse); },
       "output symbol table has no key 1"},
      {"no start state", [](fst::StdVectorFst& n) { n.SetStart(fst::kNoStateId); },
       "no start state"},
      {"start past the states", [](fst::StdVectorFst& n) { n.SetStart(7); },
       "start state 7 is not a state"},
      {"arc to no state", [](fst::StdVectorFst& n) { n.AddArc(0, fst::StdArc(2, 3, 0, 5)); },
       "arc to state 5, which is not a state"},
  };
  for (Case const& c : cases) {
    auto net = one_arc();
    c.damage(*net);
    try {
      AFst const afst(net);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
      EXPECT_THAT(e.what(), HasSubstr("AFst: ")) << c.name;
    }
  }
  EXPECT_THROW(AFst(nullptr), std::runtime_error);
}

// Rule transducers carry encoded labels (a token id, a negation) that are no
// keys of their tables: the AFst keeps them, and only a lexicon walk, which
// needs their texts, refuses them.
TEST(AFstTest, LabelsOutsideTheTablesAreKeptForTheirOwnMatchers) {
  struct Case {
    const char* name;
    int ilabel;
    int olabel;
    const char* fault;
  };
  Case const cases[] = {
      {"encoded token", 0x10000005, 0, "state 0 has an arc with input label 268435461"},
      {"negation", static_cast<int>(0xC0000000u), 0, "input label -1073741824"},
      {"output label past the table", 2, 9, "output label 9, which is not a key"},
  };
  for (Case const& c : cases) {
    auto net = one_arc();
    net->AddArc(0, fst::StdArc(c.ilabel, c.olabel, 0, 1));
    AFst const afst(net);
    EXPECT_FALSE(afst.labels_within_tables()) << c.name;
    EXPECT_TRUE(afst.is_final(1)) << c.name;
    ASSERT_EQ(afst.walk_state(afst.start_ref()).arc_count(), 2u) << c.name;
    fst::ArcIterator<fst::StdVectorFst> kept(*afst.network(), 0);
    kept.Seek(1);
    EXPECT_EQ(kept.Value().ilabel, c.ilabel) << c.name;
    try {
      afst.require_labels_within_tables();
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.fault)) << c.name;
    }
  }
  AFst const clean(one_arc());
  EXPECT_TRUE(clean.labels_within_tables());
  EXPECT_NO_THROW(clean.require_labels_within_tables());
}

}  // namespace
