/*
 * Checks make_pre_filter, which turns a prepared rule body into a PreFilter row. The row holds a
 * network of the token and concept labels a sentence must contain and a tlb attribute text of
 * labels that can begin a match. Bodies pass through prepared, so the split words get the fixed
 * ids of ids_abx. Rows are compared as label paths and attribute text. Through Runtime they are
 * also written into a domain file, loaded as a rule and asked whether a sentence holding given
 * encoded ids is a candidate.
 */
#include "compiler/builder/pre_filter.h"

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "afst/builder.h"
#include "afst/fsm_store.h"
#include "afst/store.h"
#include "compiler/builder/label_text.h"
#include "compiler/builder/multi_tokens.h"
#include "compiler/builder/rule_bitset.h"
#include "compiler/builder/rule_ids.h"
#include "compiler/builder/toplevel_arcs.h"
#include "compiler/frontend/rule_print.h"
#include "document/annotation.h"
#include "matching/rule_facade.h"
#include "support/ast_builder.h"
#include "support/domfix/domain_layout.h"
#include "support/domfix/net_text.h"
#include "support/rule_id_double.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the syntax-tree builders
using Paths = std::set<std::string>;
using Op = ast::RuleOperator;
using qor::compiler::PreFilter;

// Encoded ids as the runtime sees them: a class flag ORed with the number ids_abx gives.
// FirstLabelsAttributeText shows their decimal forms, so kA is 268435457, kX 268435459 and kCity
// 536870916 in the expected tlb texts below.
constexpr std::uint32_t kA = domfix::kToken | 1;
constexpr std::uint32_t kB = domfix::kToken | 2;
constexpr std::uint32_t kX = domfix::kToken | 3;
constexpr std::uint32_t kCity = domfix::kConcept | 4;

// Token ids a = 1, b = 2, x = 3 and concept City = 4, whatever the order in
// which a rule names them; a token without constraints gets 4.
RuleIdDouble ids_abx() {
  RuleIdDouble ids;
  // Keys are the identity forms of plain one-word tokens, so a split token such as a from "a b"
  // finds the same id as a token written alone.
  ids.tokens = {{qor::compiler::make_id(tok("a")), 1},
                {qor::compiler::make_id(tok("b")), 2},
                {qor::compiler::make_id(tok("x")), 3}};
  ids.concepts = {{"City", 4}};
  return ids;
}

// The rule as the result store prepares it: words split, ids written.
ast::Rule prepared(ast::RuleElements body, RuleIdDouble ids = ids_abx()) {
  ast::Rule r = rule(cap(std::move(body), "X"), 1);
  // Splitting comes first, so collect_ids and assign_ids see one-word tokens and the ids looked up
  // are those of single words.
  qor::compiler::detail::expand_multi_tokens(r);
  qor::compiler::collect_ids(ids, r);
  qor::compiler::assign_ids(ids, r);
  return r;
}

// A path is its labels' texts joined by spaces, such as "tk:1 tk:2"; the empty string is a path
// with no labels, as for a body of optional tokens only.
Paths paths(PreFilter const& row) { return domfix::label_paths(*row.network, 12); }

// The pre-filter row written into a domain file with a rule that matches
// any token, and loaded back as the domain loader does.
class Runtime {
 public:
  std::shared_ptr<qor::RuleInterface> load(PreFilter const& row) {
    domfix::RuleLayout layout;
    // A rule that captures any one token, so whether it is tried on a sentence depends only on the
    // pre-filter row stored with it.
    layout.network = "0 1 cap:1\n1 2 any\n2 3 capend:1\nfinal 3";
    // files_ gives each load its own file, so rules loaded earlier by the same Runtime keep their
    // own rows.
    std::string const path = dir_.file("r" + std::to_string(files_++) + ".dom");
    domfix::DomainLayout domain;
    domain.rules = {layout};
    domfix::write_domain(domain, path);
    auto const db = qor::afst::serialization::open_file(path);
    // The row is stored after the domain file is written and before make_rule opens the rule, so
    // the loaded rule reads this row under the layout's bitset key.
    qor::afst::serialization::store_fsm(*row.network, db, layout.bitset_key(), row.attributes);
    return qor::make_rule(db, layout.rule_key(), layout.attributes());
  }

  bool passes(qor::RuleInterface const& rule, std::set<std::uint32_t> const& ids) {
    // One Sentence is reused: each call replaces its ids, so a result depends only on the set
    // passed in.
    sentence_.encoded_ids = ids;
    return rule.is_candidate(&sentence_);
  }

 private:
  TempDir dir_;
  int files_ = 0;
  qor::Sentence sentence_{0, 0};
};

TEST(PreFilterTest, RowsOfRuleBodies) {
  ast::RuleToken const a = tok("a"), b = tok("b"), x = tok("x"), any = tok();
  auto const repeated = [](char const* text, char const* suffix) {
    return tok().lit(text).rep(suffix);
  };
  auto const alt = [](ast::RuleToken const& l, ast::RuleToken const& r) {
    return grp({l, op(Op::alternative), r});
  };
  struct Case {
    char const* rule;
    ast::RuleElements body;
    Paths paths;
    char const* attributes;
  };
  // Required labels become positions on the paths, and a repeated one counts once ("a" "a" gives
  // tk:1). Optional tokens leave the paths but stay in tlb, as with "a"? "b". ("a"|"b") "a" keeps
  // the alternative as a second position. ("a"|"b") "a" "b", whose members are both already
  // required, asks only for tk:1 tk:2. A leading negation leaves tlb empty.
  std::vector<Case> const cases = {
      {"\"a\"* \"b\"?",
       {repeated("a", "*"), repeated("b", "?")},
       {""},
       R"({"tlb":[268435457,268435458]})"},
      {"\"a\"", {a}, {"tk:1"}, R"({"tlb":[268435457]})"},
      {"\"a\" \"a\"", {a, a}, {"tk:1"}, R"({"tlb":[268435457]})"},
      {"(\"a\"|\"b\") \"a\" \"b\"",
       {alt(a, b), a, b},
       {"tk:1 tk:2"},
       R"({"tlb":[268435457,268435458]})"},
      {"(\"a\"|\"b\") \"a\"",
       {alt(a, b), a},
       {"tk:1 tk:1", "tk:1 tk:2"},
       R"({"tlb":[268435457,268435458]})"},
      {"\"a\"? \"b\"", {repeated("a", "?"), b}, {"tk:2"}, R"({"tlb":[268435457,268435458]})"},
      {"\"x\"? City",
       {repeated("x", "?"), con("City")},
       {"cn:4"},
       R"({"tlb":[268435459,536870916]})"},
      {"_ \"a\"", {any, a}, {"tk:1"}, R"({"tlb":[2415919104]})"},
      {"\"x\"? _ \"a\"", {repeated("x", "?"), any, a}, {"tk:1"}, R"({"tlb":[2415919104]})"},
      {"_? \"a\"", {tok().rep("?"), a}, {"tk:1"}, R"({"tlb":[2415919104]})"},
      {"!( \"a\" ) \"b\"", {grp({a}, true), b}, {"tk:2"}, R"({"tlb":[]})"},
      {"\"b\" !( \"a\" )", {b, grp({a}, true)}, {"tk:2"}, R"({"tlb":[268435458]})"},
      {"City{ \"a\" _ }", {con("City", {a, any})}, {"cn:4 tk:1"}, R"({"tlb":[536870916]})"},
      {"(\"a\" \"b\"){2,3}", {grp({a, b}, "2,3")}, {"tk:1 tk:2"}, R"({"tlb":[268435457]})"},
      {"(\"a\" \"b\")+", {grp({a, b}, "+")}, {"tk:1 tk:2"}, R"({"tlb":[268435457]})"},
      {"(\"a\" \"b\"){0,3} \"x\"",
       {grp({a, b}, "0,3"), x},
       {"tk:3"},
       R"({"tlb":[268435457,268435459]})"},
      {"\"a\"+ \"b\"{2}",
       {repeated("a", "+"), repeated("b", "2")},
       {"tk:1 tk:2"},
       R"({"tlb":[268435457]})"},
      {"{ \"a\" } = Y \"b\"", {cap({a}, "Y"), b}, {"tk:1 tk:2"}, R"({"tlb":[268435457]})"},
      {"\"a\" .. \"b\" ... \"x\"",
       {a, op(Op::gap), b, op(Op::any_gap), x},
       {"tk:1 tk:2 tk:3"},
       R"({"tlb":[268435457]})"},
      {"an operator of no kind",
       {a, op(static_cast<Op::Type>(9)), b},
       {"tk:1 tk:2"},
       R"({"tlb":[268435457]})"},
  };
  for (auto const& c : cases) {
    PreFilter const row = qor::compiler::make_pre_filter(prepared(c.body));
    EXPECT_EQ(paths(row), c.paths) << c.rule;
    EXPECT_EQ(row.attributes, c.attributes) << c.rule;
  }
}

// The single labels first, then the positions of more alternatives; each
// arc's output is the symbol key its label had before replacement.
TEST(PreFilterTest, ChainReordered) {
  ast::Rule const r =
      prepared({tok("a"), grp({tok("b"), op(Op::alternative), tok("x")}), tok("x")});
  PreFilter const row = qor::compiler::make_pre_filter(r);
  EXPECT_EQ(paths(row), (Paths{"tk:1 tk:3 tk:2", "tk:1 tk:3 tk:3"}));
  fst::StdVectorFst const& net = *row.network;
  std::vector<std::vector<std::uint32_t>> positions;
  // Walks the network as a chain: every arc of a state is taken to lead to the same next state, so
  // the last arc's target is followed. The walk stops at the first state with no arcs.
  for (int state = net.Start(); net.NumArcs(state) != 0;) {
    positions.emplace_back();
    int next = fst::kNoStateId;
    for (fst::ArcIterator<fst::StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      fst::StdArc const& arc = it.Value();
      positions.back().push_back(static_cast<std::uint32_t>(arc.ilabel));
      // Each arc's output label, looked up in the input symbol table, must give the string key
      // make_string_id makes from its input label.
      EXPECT_EQ(net.InputSymbols()->Find(arc.olabel),
                qor::compiler::detail::make_string_id(static_cast<std::uint32_t>(arc.ilabel)));
      next = arc.nextstate;
    }
    state = next;
  }
  // The single labels a and the trailing x come first; the alternative b|x follows as one position
  // with two arcs, matching the order of the paths above.
  EXPECT_EQ(positions, (std::vector<std::vector<std::uint32_t>>{{kA}, {kX}, {kB, kX}}));
}

TEST(PreFilterTest, RuntimeReadsTheRow) {
  Runtime runtime;
  auto const ab = runtime.load(qor::compiler::make_pre_filter(prepared({tok("a"), tok("b")})));
  // Both a and b are required; extra ids such as x do not stop a sentence from passing.
  EXPECT_TRUE(runtime.passes(*ab, {kA, kB}));
  EXPECT_TRUE(runtime.passes(*ab, {kB, kA, kX}));
  EXPECT_FALSE(runtime.passes(*ab, {kA}));
  EXPECT_FALSE(runtime.passes(*ab, {kB}));

  auto const optional = runtime.load(
      qor::compiler::make_pre_filter(prepared({tok().lit("a").rep("*"), tok().lit("b").rep("?")})));
  EXPECT_TRUE(runtime.passes(*optional, {}));

  auto const first = runtime.load(
      qor::compiler::make_pre_filter(prepared({tok().lit("x").rep("?"), con("City")})));
  // A reference dynamic_cast throws std::bad_cast if the loaded rule is no RuleFacade.
  auto const& facade = dynamic_cast<qor::matcher::afst::RuleFacade const&>(*first);
  ASSERT_TRUE(facade.has_top_level_id());
  EXPECT_TRUE(facade.contains_top_level_id(kX));
  EXPECT_TRUE(facade.contains_top_level_id(kCity));
  EXPECT_FALSE(facade.contains_top_level_id(kA));
  // x is only a possible first label: it is in the top-level set, but the network asks only for
  // City. So City alone passes and x alone does not.
  EXPECT_TRUE(runtime.passes(*first, {kCity}));
  EXPECT_FALSE(runtime.passes(*first, {kX}));
}

// Rules whose pre-filter, built step by step as written, would ask for a
// label the rule can do without, so the runtime would never try them on
// the sentences given here.
TEST(PreFilterTest, NeverAsksForMoreThanTheRuleNeeds) {
  ast::RuleToken const a = tok("a"), b = tok("b"), x = tok("x");
  struct Case {
    char const* rule;
    ast::RuleElements body;
    std::set<std::uint32_t> passes;
    std::set<std::uint32_t> fails;
  };
  std::vector<Case> const cases = {
      // The builder drops an alternative without arcs from the union.
      {"(\"a\" | \"b\"?) \"x\"",
       {grp({a, op(Op::alternative), tok().lit("b").rep("?")}), x},
       {kX},
       {kA}},
      {"(\"a\" | _) \"x\"", {grp({a, op(Op::alternative), tok()}), x}, {kX}, {kA}},
      {"(\"a\" | !(\"b\")) \"x\"", {grp({a, op(Op::alternative), grp({b}, true)}), x}, {kX}, {kA}},
      {"City{ (\"a\" | \"b\"?) }",
       {con("City", {grp({a, op(Op::alternative), tok().lit("b").rep("?")})})},
       {kCity},
       {kA}},
      // A final state inside a chain: "a" alone ends a match.
      {"(\"a\" | \"a\" \"b\")", {grp({a, op(Op::alternative), a, b})}, {kA}, {kB}},
      // The gap labels between unordered members are no sentence label.
      {"\"a\" %% \"b\"", {grp({a, op(Op::shortest), b})}, {kA, kB}, {kX}},
      {"\"a\" %%% \"b\"", {grp({a, op(Op::longest), b})}, {kA, kB}, {kX}},
      {"\"a\" % \"b\"", {grp({a, op(Op::adjacent), b})}, {kA, kB}, {kX}},
  };
  Runtime runtime;
  for (auto const& c : cases) {
    PreFilter const row = qor::compiler::make_pre_filter(prepared(c.body));
    auto const loaded = runtime.load(row);
    EXPECT_TRUE(runtime.passes(*loaded, c.passes)) << c.rule;
    // Each case fails a sentence holding a label the rule cannot do without, or one missing what
    // it needs, so a row asking for too much or too little shows up here.
    EXPECT_FALSE(runtime.passes(*loaded, c.fails)) << c.rule;
    // Token and concept labels only.
    for (auto const& path : paths(row)) {
      // Paths are split on spaces, and every label must be a token or concept label, never a gap
      // or operator label.
      std::istringstream labels(path);
      for (std::string label; labels >> label;) {
        EXPECT_TRUE(label.rfind("tk:", 0) == 0 || label.rfind("cn:", 0) == 0)
            << c.rule << ": " << path;
      }
    }
  }
}

// `grammar { { "New York" } = City }` gives the row that domfix writes for
// geo.dom (City 4 after three concepts of an earlier build).
TEST(PreFilterTest, NewYorkAsInGeoDom) {
  RuleIdDouble ids;
  ids.concepts = {{"Country", 1}, {"Region", 2}, {"State", 3}};
  // ids names no tokens, so New and York get theirs from collect_ids. The expected tlb, equal to
  // kA, shows New as token 1 and the only first label.
  PreFilter const row = qor::compiler::make_pre_filter(prepared({tok("New York")}, ids));
  domfix::RuleLayout const expected = domfix::new_york_rule();
  EXPECT_EQ(row.attributes, R"({"tlb":[268435457]})");
  EXPECT_EQ(row.attributes, expected.bitset_attributes());
  EXPECT_EQ(paths(row), domfix::label_paths(*domfix::network(expected.bitset), 12));
}

TEST(PreFilterTest, CountBeyondTheBuilderLimit) {
  ast::Rule const r = prepared({grp({tok("a"), tok("b")}, "2,20000")});
  auto builder = std::make_shared<qor::afst::Builder>();
  // A count of 20000 is beyond what the builder's closure takes. make_bitset_fst must throw a
  // runtime_error with exactly this text, and FAIL marks a build that returns normally.
  try {
    qor::compiler::make_bitset_fst(builder, r);
    FAIL() << "no exception";
  } catch (std::runtime_error const& e) {
    EXPECT_STREQ(e.what(), "ERROR: AFST Closure out_of_range");
  }
}

TEST(PreFilterTest, OptionalRepetitions) {
  // Among these cases "01" counts as optional while "10" does not.
  for (char const* suffix : {"*", "?", "0", "0,3", "01"}) {
    EXPECT_TRUE(qor::compiler::detail::can_optimize_closure(suffix)) << suffix;
  }
  for (char const* suffix : {"", "+", "1", "2,3", "10"}) {
    EXPECT_FALSE(qor::compiler::detail::can_optimize_closure(suffix)) << suffix;
  }
}

TEST(PreFilterTest, FirstLabelsAttributeText) {
  // The ids are sorted and duplicates dropped: kX, kA, kX, kCity give kA, kX, kCity, and no ids
  // give an empty list.
  EXPECT_EQ(qor::compiler::tlb_attributes({kX, kA, kX, kCity}),
            R"({"tlb":[268435457,268435459,536870916]})");
  EXPECT_EQ(qor::compiler::tlb_attributes({}), R"({"tlb":[]})");
}

}  // namespace
