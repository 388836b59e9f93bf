#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fst/concat.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/afst_exception.h"
#include "afst/builder.h"
#include "afst/text_input.h"
#include "support/network_paths.h"

namespace {

using qor::afst::Builder;
using qor::afst::stack_item;
using zentak_test::accepted_inputs;
using zentak_test::accepted_inputs_up_to;
using zentak_test::transductions;

using Strings = std::set<std::string>;

// The text of the numeric labels that unordered groups write between members.
std::string const kShortMatch = "<" + std::to_string(static_cast<int>(0x80000000u)) + ">";
std::string const kAnyToken = "<" + std::to_string(static_cast<int>(0x90000000u)) + ">";

class GroupTest : public testing::Test {
 protected:
  // One arc per character, each symbol on both sides.
  void arcs(const std::string& symbols) {
    for (char c : symbols) builder_.pushArc(std::string(1, c));
  }

  // A group of the given members (each a string of one-character arcs),
  // separated by `kind`, closed with `modifier`.
  void group(const std::vector<std::string>& members, const std::string& kind,
             const std::string& modifier = "") {
    builder_.open_group();
    for (size_t i = 0; i < members.size(); ++i) {
      if (i > 0) builder_.separator(kind);
      arcs(members[i]);
    }
    builder_.close_group(modifier);
  }

  // The current network with the builder's tables.
  const fst::StdVectorFst& current_network() {
    builder_.setProperties();
    return *builder_.current->network;
  }

  Builder builder_;
};

TEST_F(GroupTest, UnionGroupAfterAnArc) {
  builder_.open_rule();
  arcs("x");
  group({"a", "b"}, "union");
  EXPECT_TRUE(builder_.current->is_concat_group);
  builder_.close_rule();
  EXPECT_EQ(accepted_inputs(current_network()), (Strings{"xa", "xb"}));
}

TEST_F(GroupTest, WhatFollowsAGroupIsAppended) {
  builder_.open_rule();
  group({"a", "bc"}, "union");
  arcs("y");
  group({"p", "q"}, "union");
  arcs("z");
  builder_.close_rule();
  EXPECT_EQ(accepted_inputs(current_network()),
            (Strings{"aypz", "ayqz", "bcypz", "bcyqz"}));
}

TEST_F(GroupTest, EmptyMembersAddNothing) {
  builder_.open_rule();
  arcs("x");
  group({"a", ""}, "union");
  builder_.close_rule();
  EXPECT_EQ(accepted_inputs(current_network()), (Strings{"xa"}));
}

TEST_F(GroupTest, UnionOfOnlyEmptyMembersAcceptsNothing) {
  builder_.open_rule();
  arcs("x");
  group({"", ""}, "union");
  arcs("y");
  builder_.close_rule();
  EXPECT_EQ(accepted_inputs(current_network()), Strings{});
}

TEST_F(GroupTest, SeparatorStaysOnTheItemHoldingTheGroup) {
  builder_.open_rule();
  stack_item* const rule = builder_.current;
  arcs("x");
  group({"a", "b"}, "union");
  EXPECT_EQ(rule->_separator_type, "union");
  group({"c"}, "");
  EXPECT_EQ(rule->_separator_type, "union");
  builder_.close_rule();
  EXPECT_EQ(builder_.current, rule);
  EXPECT_EQ(accepted_inputs(current_network()), (Strings{"xac", "xbc"}));
}

TEST_F(GroupTest, UnorderedAdjacentGroupsAcceptEveryOrder) {
  builder_.open_rule();
  group({"a", "b"}, "unordered:adjacent");
  builder_.close_rule();
  EXPECT_EQ(accepted_inputs(current_network()), (Strings{"ab", "ba"}));

  builder_.open_rule();
  arcs("x");
  group({"a", "b", "cd"}, "unordered:adjacent");
  builder_.close_rule();
  EXPECT_EQ(accepted_inputs(current_network()),
            (Strings{"xabcd", "xacdb", "xbacd", "xbcda", "xcdab", "xcdba"}));
}

TEST_F(GroupTest, UnorderedShortestPutsOneMarkerBetweenMembers) {
  builder_.open_rule();
  group({"a", "b"}, "unordered:shortest");
  builder_.close_rule();
  EXPECT_EQ(accepted_inputs(current_network(), " "),
            (Strings{"a " + kShortMatch + " b", "b " + kShortMatch + " a"}));
  EXPECT_EQ(transductions(current_network(), " "),
            (Strings{"a " + kShortMatch + " b:a b", "b " + kShortMatch + " a:b a"}));
}

TEST_F(GroupTest, UnorderedLongestAllowsAnyNumberOfMarkers) {
  builder_.open_rule();
  group({"a", "b"}, "unordered:longest");
  builder_.close_rule();
  Strings const paths = accepted_inputs_up_to(current_network(), 14, " ");
  // Every path is one member, any number of markers, the other member.
  for (const std::string& path : paths) {
    std::vector<std::string> symbols;
    std::istringstream words(path);
    for (std::string word; words >> word;) symbols.push_back(word);
    ASSERT_GE(symbols.size(), 2u) << path;
    EXPECT_EQ(Strings({symbols.front(), symbols.back()}), (Strings{"a", "b"})) << path;
    for (size_t i = 1; i + 1 < symbols.size(); ++i) EXPECT_EQ(symbols[i], kAnyToken) << path;
  }
  for (const std::string& expected : {std::string("a b"), std::string("b a"),
                                      "a " + kAnyToken + " b",
                                      "b " + kAnyToken + " " + kAnyToken + " a"}) {
    EXPECT_EQ(paths.count(expected), 1u) << expected;
  }
}

TEST_F(GroupTest, UnorderedGroupsHaveACap) {
  builder_.open_rule();
  builder_.open_group();
  size_t const members = Builder::kMaxUnorderedMembers + 1;
  for (size_t i = 0; i < members; ++i) {
    if (i > 0) builder_.unordered_separator("adjacent");
    arcs(std::string(1, static_cast<char>('a' + i)));
  }
  stack_item* const last = builder_.current;
  EXPECT_THAT([&] { builder_.close_group(""); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(
                  "at most " + std::to_string(Builder::kMaxUnorderedMembers) + " members")));
  EXPECT_EQ(builder_.current, last);
  EXPECT_EQ(last->parent->children.size(), members);
}

TEST_F(GroupTest, UnorderedKindWithoutGlueFailsBeforeChangingTheGroup) {
  builder_.open_rule();
  builder_.open_group();
  arcs("a");
  builder_.separator("unordered:other");
  arcs("b");
  EXPECT_THROW(builder_.close_group(""), std::bad_function_call);
  EXPECT_EQ(builder_.current->parent->children.size(), 2u);
}

// Members that repeat leave determinised orders whose highest-numbered
// state is not final. The group accepts its members in every order, each
// once, with its glue between them, and nothing else, whichever order is
// united last.
TEST_F(GroupTest, UnorderedGroupsOfRepeatingMembersAcceptExactlyTheirOrders) {
  std::string const s = kShortMatch;
  struct Case {
    std::string glue;
    std::vector<std::pair<std::string, std::string>> members;  // arcs, modifier
    Strings expected;
  };
  std::vector<Case> const cases = {
      {"shortest",
       {{"x", ""}, {"yz", "1,3"}},
       {"x" + s + "yz", "x" + s + "yzyz", "x" + s + "yzyzyz", "yz" + s + "x", "yzyz" + s + "x",
        "yzyzyz" + s + "x"}},
      {"shortest",
       {{"yz", "1,3"}, {"x", ""}},
       {"x" + s + "yz", "x" + s + "yzyz", "x" + s + "yzyzyz", "yz" + s + "x", "yzyz" + s + "x",
        "yzyzyz" + s + "x"}},
      {"shortest",
       {{"xy", "1,2"}, {"z", "1,2"}},
       {"xy" + s + "z", "xy" + s + "zz", "xyxy" + s + "z", "xyxy" + s + "zz", "z" + s + "xy",
        "z" + s + "xyxy", "zz" + s + "xy", "zz" + s + "xyxy"}},
      {"adjacent", {{"a", ""}, {"b", "1,2"}}, {"ab", "abb", "ba", "bba"}},
      {"adjacent",
       {{"a", "?"}, {"b", "1,2"}, {"c", ""}},
       {"bc", "bbc", "cb", "cbb", "abc", "abbc", "acb", "acbb", "bac", "bbac", "bca", "bbca",
        "cab", "cabb", "cba", "cbba"}},
  };
  for (Case const& c : cases) {
    Builder builder;
    builder.open_rule();
    builder.open_group();
    for (size_t i = 0; i < c.members.size(); ++i) {
      if (i > 0) builder.unordered_separator(c.glue);
      builder.open_group();
      for (char symbol : c.members[i].first) builder.pushArc(std::string(1, symbol));
      builder.close_group(c.members[i].second);
    }
    builder.close_group("");
    builder.close_rule();
    EXPECT_EQ(accepted_inputs_up_to(*builder.build(true), 12), c.expected)
        << c.glue << ": " << c.members.front().first << c.members.front().second;
  }
}

TEST_F(GroupTest, ClosureModifiers) {
  struct Case {
    std::string modifier;
    Strings accepted;  // up to three symbols
  } const cases[] = {
      {"2,3", {"aa", "aaa"}}, {"0,2", {"", "a", "aa"}}, {"3", {"aaa"}},
      {"0", {"", "a"}},       {"0,0", {"", "a"}},       {"?", {"", "a"}},
      {"1,1", {"a"}},         {"+", {"a", "aa", "aaa"}}, {"*", {"", "a", "aa", "aaa"}},
  };
  for (const Case& c : cases) {
    Builder builder;
    builder.open_rule();
    builder.open_group();
    builder.pushArc("a");
    builder.close_group(c.modifier);
    builder.close_rule();
    EXPECT_EQ(accepted_inputs_up_to(*builder.build(true), 3), c.accepted) << c.modifier;
  }
}

TEST_F(GroupTest, MalformedClosureModifiersLeaveTheNetworkAlone) {
  std::string const invalid = "ERROR: AFST Closure invalid_argument, could not convert value";
  struct Case {
    std::string modifier, message;
  } const cases[] = {
      {"3,2", "ERROR: first range should be bigger then the second value"},
      {"2,", invalid},
      {",", invalid},
      {"x", invalid},
      {"1,2,3", "ERROR: Invalid iterator type or range"},
      {"99999999999999999999", "ERROR: AFST Closure out_of_range"},
      {"4294967296", "ERROR: AFST Closure out_of_range"},
      // Fits 32 bits, but would copy the network four billion times.
      {"0,4000000000", "ERROR: AFST Closure out_of_range"},
      {"10001", "ERROR: AFST Closure out_of_range"},
  };
  for (const Case& c : cases) {
    Builder builder;
    builder.open_rule();
    builder.pushArc("a");
    EXPECT_THAT([&] { builder.closure_modifier(c.modifier); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq(c.message)))
        << c.modifier;
    EXPECT_EQ(builder.current->network->NumStates(), 2) << c.modifier;
    EXPECT_EQ(builder.current->network->Final(1), fst::StdArc::Weight::Zero()) << c.modifier;
  }
}

// Closures nested in each other multiply their copies: the product of their
// counts is what the count limit bounds, wherever the inner closure sits.
TEST(NestedClosureTest, TheProductOfNestedCountsIsLimited) {
  struct Case {
    const char* text;
    int states;  // of the built (minimal) network; 0 when it is refused
  } const cases[] = {
      {"((a){100}){100}", 10001},
      {"(((a){100}){100}){100}", 0},
      {"((a){100}|b){100}", 10001},
      {"((a){100}|b){101}", 0},
      {"(x(a){100}y){100}", 10201},
      {"(x(a){100}y){101}", 0},
      // Groups side by side do not multiply: the larger product counts.
      {"((a){100}(b){100}){100}", 20001},
      {"((a){100}){100}((b){100}){100}", 20001},
  };
  for (const Case& c : cases) {
    Builder builder;
    builder.open_rule();
    if (c.states == 0) {
      EXPECT_THAT([&] { qor::afst::add_formatted_string(&builder, c.text); },
                  testing::ThrowsMessage<std::runtime_error>(
                      testing::StrEq("ERROR: AFST Closure out_of_range")))
          << c.text;
      continue;
    }
    qor::afst::add_formatted_string(&builder, c.text);
    builder.close_rule();
    EXPECT_EQ(builder.build(true)->NumStates(), c.states) << c.text;
  }
}

// The network that counted closures built before: the unit appended to
// itself with fst::Concat, the states that end an accepted count made final.
fst::StdVectorFst concatenated(const fst::StdVectorFst& unit, unsigned min, unsigned max) {
  fst::StdVectorFst repeated(unit);
  std::vector<int> accepting;
  // (A network without a start state has none to make final.)
  if (min == 0 && repeated.Start() != fst::kNoStateId) accepting.push_back(repeated.Start());
  for (unsigned i = 1; i < max; ++i) {
    if (i >= min) accepting.push_back(repeated.NumStates() - 1);
    fst::Concat(&repeated, unit);
  }
  repeated.SetFinal(repeated.NumStates() - 1, fst::StdArc::Weight::One());
  for (int state : accepting) repeated.SetFinal(state, fst::StdArc::Weight::One());
  return repeated;
}

// Every state, final weight and arc, in order, and the properties.
std::string layout(const fst::StdVectorFst& net) {
  std::ostringstream out;
  out << "start " << net.Start() << " properties " << net.Properties(fst::kFstProperties, false)
      << "\n";
  for (int state = 0; state < net.NumStates(); ++state) {
    out << state << " final " << net.Final(state);
    for (fst::ArcIterator<fst::StdVectorFst> arcs(net, state); !arcs.Done(); arcs.Next()) {
      fst::StdArc const& arc = arcs.Value();
      out << " " << arc.ilabel << ":" << arc.olabel << "/" << arc.weight << "->" << arc.nextstate;
    }
    out << "\n";
  }
  return out.str();
}

TEST(ClosureRepetitionTest, BuildsWhatConcatenationBuilt) {
  using fst::StdArc;
  // A chain; several final states, weights, a loop and an arc that reads
  // nothing; a network without a start state.
  fst::StdVectorFst chain;
  chain.SetStart(chain.AddState());
  for (int label = 1; label <= 3; ++label) {
    int const next = chain.AddState();
    chain.AddArc(next - 1, StdArc(label, label, StdArc::Weight::One(), next));
  }
  fst::StdVectorFst branching;
  branching.SetStart(branching.AddState());
  branching.AddState();
  branching.AddState();
  branching.AddState();
  branching.AddArc(0, StdArc(1, 2, 0.5, 1));
  branching.AddArc(0, StdArc(0, 0, StdArc::Weight::One(), 2));
  branching.AddArc(1, StdArc(3, 3, StdArc::Weight::One(), 1));
  branching.AddArc(2, StdArc(4, 0, 2.0, 3));
  branching.SetFinal(1, 1.5);
  branching.SetFinal(2, StdArc::Weight::One());
  fst::StdVectorFst startless;
  startless.AddState();
  startless.AddState();
  startless.AddArc(0, StdArc(1, 1, StdArc::Weight::One(), 1));
  struct Range {
    unsigned min, max;
  } const ranges[] = {{0, 1}, {1, 1}, {0, 3}, {2, 2}, {2, 5}, {5, 5}, {0, 0}, {3, 9}};
  for (fst::StdVectorFst const* unit : {&chain, &branching, &startless}) {
    for (Range const range : ranges) {
      Builder builder;
      builder.current->network = std::make_shared<fst::StdVectorFst>(*unit);
      builder.set_final();  // as closure does first
      fst::StdVectorFst const expected =
          concatenated(*builder.current->network, range.min, std::max(range.max, 1u));
      builder.closure(range.min, range.max);
      EXPECT_EQ(layout(*builder.current->network), layout(expected))
          << unit->NumStates() << " states, " << range.min << "," << range.max;
    }
  }
}

// A closure builds its count times the states of the network it repeats;
// above a million it is refused, as a count above the limit is, before
// anything is built.
TEST(ClosureRepetitionTest, ClosuresOfTooManyStatesAreRefused) {
  std::string const hundred(100, 'a');
  std::string const ten(10, 'a');
  Builder refused;
  refused.open_rule();
  EXPECT_THAT([&] { qor::afst::add_formatted_string(&refused, "(" + hundred + "){10000}"); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StrEq("ERROR: AFST Closure out_of_range")));
  Builder accepted;
  accepted.open_rule();
  qor::afst::add_formatted_string(&accepted, "(" + ten + "){1000}");
  accepted.close_rule();
  EXPECT_EQ(accepted.build(true)->NumStates(), 10001);
  // Nested closures count the states of the inner one's result.
  Builder nested;
  nested.open_rule();
  EXPECT_THAT([&] { qor::afst::add_formatted_string(&nested, "((" + hundred + "){100}){100}"); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StrEq("ERROR: AFST Closure out_of_range")));
}

TEST_F(GroupTest, ApplyUnionUnitesTheRules) {
  for (const char* rule : {"a", "bc", "d"}) {
    builder_.open_rule();
    arcs(rule);
    builder_.close_rule();
  }
  builder_.applyUnion(0);
  ASSERT_EQ(builder_.roots[0]->children.size(), 1u);
  EXPECT_EQ(builder_.current, builder_.roots[0]->children[0].get());
  EXPECT_EQ(accepted_inputs(current_network()), (Strings{"a", "bc", "d"}));

  fst::StdVectorFst* const built = builder_.build(true);
  EXPECT_EQ(accepted_inputs(*built), (Strings{"a", "bc", "d"}));
  EXPECT_EQ(built->NumStates(), 3);
}

// Output still pending at a final state after determinisation goes on an arc
// whose input is "EPS" (key 1), the subsequential label, not on epsilon.
TEST_F(GroupTest, DeterminisationCarriesRemainingOutputOnEPS) {
  builder_.open_rule();
  builder_.pushArc("a", "x");
  builder_.close_rule();
  builder_.open_rule();
  builder_.pushArc("a", "y");
  builder_.pushArc("b", "z");
  builder_.close_rule();
  builder_.applyUnion(0);
  EXPECT_EQ(transductions(*builder_.build(false), " "), (Strings{"a EPS:x", "a b EPS:y z"}));
}

// A transducer that maps one input to two outputs cannot be determinised; the
// library's error reaches the caller of build.
TEST_F(GroupTest, BuildingANonFunctionalTransducerThrows) {
  for (const char* output : {"x", "y"}) {
    builder_.open_rule();
    builder_.pushArc("a", output);
    builder_.close_rule();
  }
  builder_.applyUnion(0);
  EXPECT_THAT([&] { builder_.build(false); },
              testing::ThrowsMessage<AFSTException>(testing::StartsWith("FATAL: ")));
}

TEST_F(GroupTest, ReverseAndInvert) {
  builder_.open_rule();
  builder_.pushArc("a", "x");
  builder_.pushArc("b", "y");
  builder_.close_rule();
  builder_.reverse();
  EXPECT_EQ(transductions(current_network()), (Strings{"ba:yx"}));

  auto const lower = builder_.lower_table;
  auto const upper = builder_.upper_table;
  builder_.invert();
  EXPECT_EQ(builder_.lower_table, upper);
  EXPECT_EQ(builder_.upper_table, lower);
  builder_.invert();
  EXPECT_EQ(builder_.lower_table, lower);
  EXPECT_EQ(builder_.upper_table, upper);
}

// Two-network operations: a rule holding a group of two members, with the
// symbols given the same keys in both tables so that the output side of one
// member meets the input side of the other.
class TwoMemberTest : public GroupTest {
 protected:
  void SetUp() override {
    for (const char* symbol : {"a", "b", "c", "x", "y", "N"}) builder_.push_lable(symbol);
  }

  // Opens a group whose members hold the given (lower, upper) arcs, one path
  // per entry, and leaves the second member current.
  void members(const std::vector<std::pair<std::string, std::string>>& first_paths,
               const std::vector<std::pair<std::string, std::string>>& second_paths) {
    builder_.open_rule();
    builder_.open_group();
    add_paths(first_paths);
    builder_.separator("");
    add_paths(second_paths);
  }

  // One arc from the start to a final state of its own per path.
  void add_paths(const std::vector<std::pair<std::string, std::string>>& paths) {
    for (const auto& path : paths) {
      int const end = builder_.current->network->AddState();
      builder_.addArc(0, end, path.first, path.second);
      builder_.set_final(end);
    }
  }

  stack_item* group_item() { return builder_.current->parent; }

  std::set<std::string> paths_of(const stack_item* item) {
    fst::StdVectorFst net(*item->network);
    net.SetInputSymbols(builder_.lower_table.get());
    net.SetOutputSymbols(builder_.upper_table.get());
    return transductions(net);
  }
};

TEST_F(TwoMemberTest, ComposeAddsAThirdMember) {
  members({{"a", "b"}, {"c", "c"}}, {{"b", "x"}});
  stack_item* const second = builder_.current;
  builder_.compose();
  EXPECT_EQ(builder_.current, second);
  ASSERT_EQ(group_item()->children.size(), 3u);
  EXPECT_EQ(paths_of(group_item()->children[2].get()), (Strings{"a:x"}));
}

TEST_F(TwoMemberTest, IntersectAddsAThirdMember) {
  members({{"a", "a"}, {"b", "b"}}, {{"b", "b"}, {"c", "c"}});
  stack_item* const second = builder_.current;
  builder_.intersect();
  EXPECT_EQ(builder_.current, second);
  ASSERT_EQ(group_item()->children.size(), 3u);
  EXPECT_EQ(paths_of(group_item()->children[2].get()), (Strings{"b:b"}));
}

TEST_F(TwoMemberTest, DifferenceBecomesTheCurrentItem) {
  members({{"a", "a"}, {"b", "b"}}, {{"b", "b"}, {"c", "c"}});
  stack_item* const second = builder_.current;
  builder_.difference();
  EXPECT_EQ(builder_.current->parent, second);
  EXPECT_EQ(paths_of(builder_.current), (Strings{"a:a"}));
  // Connected: the state reached by "b", which is not final, is gone.
  EXPECT_EQ(builder_.current->network->NumStates(), 2);
}

TEST_F(TwoMemberTest, ReplaceExpandsTheLabel) {
  builder_.open_rule();
  builder_.open_group();
  arcs("x");
  builder_.pushArc("N");
  arcs("y");
  builder_.separator("");
  arcs("ab");
  builder_.set_final();
  builder_.replace("N");
  EXPECT_EQ(builder_.current, group_item()->children[2].get());
  EXPECT_EQ(paths_of(builder_.current), (Strings{"xaby:xaby"}));
}

TEST_F(TwoMemberTest, OperationsNeedExactlyTwoMembers) {
  std::pair<const char*, std::function<void(Builder&)>> const operations[] = {
      {"compose", [](Builder& b) { b.compose(); }},
      {"intersect", [](Builder& b) { b.intersect(); }},
      {"difference", [](Builder& b) { b.difference(); }},
      {"replace", [](Builder& b) { b.replace("N"); }},
  };
  for (const auto& operation : operations) {
    for (int count : {1, 3}) {
      Builder builder;
      builder.open_rule();
      builder.open_group();
      builder.pushArc("a");
      for (int i = 1; i < count; ++i) {
        builder.separator("");
        builder.pushArc("a");
      }
      stack_item* const current = builder.current;
      EXPECT_THAT([&] { operation.second(builder); },
                  testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                      std::string("AFST Builder fatal error:FstBuilderCommands : ") +
                      operation.first + " : Only works on a group of 2 networks.")))
          << operation.first << " " << count;
      EXPECT_EQ(builder.current, current);
      EXPECT_EQ(current->parent->children.size(), static_cast<size_t>(count));
    }
  }
}

}  // namespace
