// Generated rule networks, stored as the result store stores them, run by
// the rule matcher: the labels mean to the runtime what the rule says.

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "afst/builder.h"
#include "afst/fsm_store.h"
#include "afst/store.h"
#include "compiler/builder/label_replacement.h"
#include "compiler/builder/multi_tokens.h"
#include "compiler/builder/rule_fst.h"
#include "compiler/builder/rule_ids.h"
#include "matching/matcher_interface.h"
#include "matching/rule_facade.h"
#include "support/ast_builder.h"
#include "support/domfix/doc_builder.h"
#include "support/domfix/domain_layout.h"
#include "support/rule_id_double.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using Op = ast::RuleOperator;

class RuleFstMatchingTest : public ::testing::Test {
 protected:
  // The paths the matcher finds for `body` (capture X, id 1) over sentence
  // 0 of `doc`, as "[label@annotation ...]" with labels in hexadecimal; a
  // capture end names the annotation after the capture.
  std::string match(ast::RuleElements body, domfix::DocBuilder& doc) {
    ast::Rule r = rule(cap(std::move(body), "X"), 1);
    qor::compiler::detail::expand_multi_tokens(r);
    qor::compiler::collect_ids(ids_, r);
    qor::compiler::assign_ids(ids_, r);
    auto builder = std::make_shared<qor::afst::Builder>();
    qor::compiler::replace_rule_ids(qor::compiler::detail::push_ast_rule(builder, r));

    domfix::RuleLayout layout;  // a pre-filter that passes every sentence
    layout.line = ++rules_;
    domfix::DomainLayout domain;
    domain.rules = {layout};
    std::string const path = dir_.file("r" + std::to_string(rules_) + ".dom");
    domfix::write_domain(domain, path);
    auto const db = qor::afst::serialization::open_file(path);
    qor::afst::serialization::store_fsm(builder, db, layout.rule_key(), layout.attributes());

    auto matcher = qor::make_rule(db, layout.rule_key(), layout.attributes())->get_matcher();
    auto const& list = doc.sentence(0)->annotations;
    matcher->match(list.begin(), list.end());
    std::string out;
    for (auto const& found : matcher->matches()) {
      out += "[";
      for (auto const& [annotation, label] : found) {
        char text[16];
        std::snprintf(text, sizeof text, "%x@", label);
        out += text + name(annotation) + " ";
      }
      out += "]";
    }
    return out;
  }

  static std::string name(qor::Annotation const* a) {
    if (a == nullptr) return "null";
    if (a->type == qor::Annotation::kToken) return static_cast<qor::Token const*>(a)->literal;
    if (a->type == qor::Annotation::kConcept) return "<" + static_cast<qor::Concept const*>(a)->uri;
    return a->type == qor::Annotation::kEndAnnotation ? ">" : "$";
  }

  // Tokens are numbered in the order the test's rules first name them,
  // concepts after the capture X (1).
  RuleIdDouble ids_;
  TempDir dir_;
  int rules_ = 0;
};

TEST_F(RuleFstMatchingTest, TokensOfAMultiWordLiteral) {
  domfix::DocBuilder doc("I love New York today");
  doc.token_id(2, 1).token_id(3, 2);
  EXPECT_EQ(match({tok("New York")}, doc), "[60000001@New 70000001@today ]");
}

TEST_F(RuleFstMatchingTest, OptionalTokenAndProperty) {
  // Tokens a 1, b with the property 2, plain b 3.
  domfix::DocBuilder doc("a b x b");
  doc.token_id(0, 1).token_id(1, 2).token_id(1, 3).token_id(3, 2).token_id(3, 3);
  doc.property(3, "nf");
  EXPECT_EQ(match({tok().lit("a").rep("?"), tok().lit("b").prop("nf")}, doc),
            "[60000001@b 70000001@> ]");
  EXPECT_EQ(match({tok().lit("a").rep("?"), tok("b")}, doc),
            "[60000001@a 70000001@x ][60000001@b 70000001@x ][60000001@b 70000001@> ]");
}

// ".?" stops at the first "b" and records the capture's attribute symbol
// (key 7: eps, EPS, cap, tk a, short, tk b, capend, then the symbol).
TEST_F(RuleFstMatchingTest, ShortestGapAndItsAttributeSymbol) {
  domfix::DocBuilder doc("a x b c b");
  doc.token_id(0, 1).token_id(2, 2).token_id(4, 2);
  EXPECT_EQ(match({tok("a"), op(Op::gap_shortest), tok("b")}, doc),
            "[60000001@a 70000001@c 7@c ]");
}

TEST_F(RuleFstMatchingTest, AnyTokensAndAttributeTests) {
  // Tokens a 1, the token without constraints 2, b 3; City 2. After a
  // concept the capture ends at the concept's end marker.
  domfix::DocBuilder doc("a the Berlin office b");
  doc.token_id(0, 1).token_id(4, 3);
  doc.concept("City", 1, 2, 2);
  EXPECT_EQ(match({tok("a"), tok().rep("+"), tok("b")}, doc), "[60000001@a 70000001@> ]");
  EXPECT_EQ(match({tok("a"), tested(con("City"), {{"_contains", "\"Berlin\""}})}, doc),
            "[60000001@a 70000001@> ]");
  EXPECT_EQ(match({tok("a"), tested(con("City"), {{"_contains", "\"Paris\""}})}, doc), "");
}

}  // namespace
