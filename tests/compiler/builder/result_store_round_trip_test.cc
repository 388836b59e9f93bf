// A domain file the result store writes, read by the runtime: the rows are
// those the domain-file fixtures describe, the loader loads them, and the
// rules find their concepts in an encoded document.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "domain/domain_facade.h"
#include "domain/encode_stream.h"
#include "domain/load_domain.h"
#include "domain/match_driver.h"
#include "support/ast_builder.h"
#include "support/domfix/doc_builder.h"
#include "support/domfix/domain_layout.h"
#include "support/domfix/net_text.h"
#include "support/store_build.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the tree builders
namespace store = qor::afst::serialization;
using Op = ast::RuleOperator;

class ResultStoreRoundTripTest : public ::testing::Test {
 protected:
  // grammar { { "New York" } = City                        line 1
  //           { ("Main"|"High") "Street" } = Street }      line 2
  // of geo.zek, in fresh files.
  void SetUp() override {
    StoreBuild build(dom_);
    build.source("geo.zek",
                 root({ns("grammar",
                          {rule(cap({tok("New York")}, "City"), 1),
                           rule(cap({grp({tok("Main"), op(Op::alternative), tok("High")}),
                                     tok("Street")},
                                    "Street"),
                                2)})}));
    build.finish();
  }

  // The concepts named `uri` of the document, as "begin-end" byte offsets.
  static std::string found(domfix::DocBuilder& doc, std::size_t sentence, char const* uri) {
    std::string out;
    for (qor::Annotation* a = doc.sentence(sentence)->annotations.head; a != nullptr;
         a = a->next) {
      if (a->type != qor::Annotation::kConcept) continue;
      auto* c = static_cast<qor::Concept*>(a);
      if (c->uri != uri || c->state.test(qor::Concept::deleted)) continue;
      out += std::to_string(c->begin_offset) + "-" + std::to_string(c->end_offset) + " ";
    }
    return out;
  }

  TempDir dir_;
  std::string const dom_ = dir_.file("geo.dom");
};

// The rows the fixtures write for this rule with City 1 and the tokens
// New 1 and York 2.
TEST_F(ResultStoreRoundTripTest, RowsAreThoseOfTheFixtures) {
  domfix::RuleLayout expected = domfix::new_york_rule();
  expected.network = "0 1 cap:1\n1 2 tk:1\n2 3 tk:2\n3 4 capend:1\nfinal 4";
  EXPECT_EQ(expected.rule_key(), "rule_grammar_$VOZ:0_geo.zek__l001_rule:City{lNewllYorkl}");

  auto const rows = store_rows(dom_);
  auto const row = [&rows](std::string const& key) {
    for (StoreRow const& r : rows) {
      if (r.key == key) return r;
    }
    ADD_FAILURE() << "no row " << key;
    return StoreRow{};
  };
  EXPECT_EQ(row(expected.rule_key()).attributes,
            "captures=1;groups=;;debug_info=geo.zek:1;rt=2");
  EXPECT_EQ(row(expected.rule_key()).attributes, expected.attributes());
  EXPECT_EQ(row(expected.bitset_key()).attributes, R"({"tlb":[268435457]})");
  EXPECT_EQ(row(expected.bitset_key()).attributes, expected.bitset_attributes());

  auto const db = store::open_file(dom_);
  EXPECT_EQ(domfix::label_paths(*store::get_fsm(db, expected.rule_key()), 12),
            domfix::label_paths(*domfix::network(expected.network), 12));
  EXPECT_EQ(domfix::label_paths(*store::get_fsm(db, expected.bitset_key()), 12),
            domfix::label_paths(*domfix::network(expected.bitset), 12));
}

TEST_F(ResultStoreRoundTripTest, TheRuntimeLoadsAndMatches) {
  auto domain = std::make_shared<qor::DomainFacade>("geo");
  ASSERT_TRUE(qor::load_domain(*domain, {dir_.path().string()}, dom_));

  domfix::DocBuilder doc("I love New York\nI live on High Street\nMain Road");
  doc.blackboard().set_current_domain(domain);
  qor::encode_stream(doc.blackboard(), domain);
  qor::match_ids(doc.blackboard(), domain, {});
  EXPECT_EQ(found(doc, 0, "City"), "7-15 ");
  EXPECT_EQ(found(doc, 1, "Street"), "26-37 ");
  EXPECT_EQ(found(doc, 2, "Street"), "");
}

}  // namespace
