#include "matching/forward_matcher.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "afst/fsm_store.h"
#include "matching/rule_cluster.h"
#include "matching/rule_facade.h"
#include "matching/rule_fixture.h"
#include "support/domfix/doc_builder.h"

namespace {

using qor::matcher::forward::RuleFacade;
using zentak_test::paths;

RuleFacade const* as_forward(std::shared_ptr<qor::RuleInterface> const& rule) {
  return dynamic_cast<RuleFacade const*>(rule.get());
}

class ForwardMatcherTest : public ::testing::Test {
 protected:
  std::shared_ptr<qor::RuleInterface> rule(std::string const& network, int rt = 2) {
    domfix::RuleLayout layout;
    layout.network = network;
    layout.rt = rt;
    return files_.rule(layout);
  }

  // The paths of `network` with `match` over sentence 0, which the
  // backtracking matcher must find too; then, on the same matchers, those
  // of match_location at `at`.
  std::string match(domfix::DocBuilder& doc, std::string const& network,
                    qor::Annotation* at = nullptr) {
    auto forward = rule(network);
    EXPECT_NE(as_forward(forward), nullptr) << network;
    auto f = forward->get_matcher();
    auto b = rule(network, 1)->get_matcher();
    auto const& list = doc.sentence(0)->annotations;
    for (auto* m : {f.get(), b.get()}) {
      m->match(list.begin(), list.end());
      if (at != nullptr) m->match_location(qor::RawPtrIterator(at), list.end(), true);
    }
    EXPECT_EQ(paths(*f), paths(*b)) << network;
    return paths(*f);
  }

  zentak_test::RuleFiles files_;
};

TEST_F(ForwardMatcherTest, ListsAndFirstLabelOfASequence) {
  constexpr char kNet[] = "0 1 cap:3\n1 2 tk:5\n2 3 capend:3\nfinal 3";
  auto const r = rule(kNet);
  RuleFacade const* f = as_forward(r);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->full().size(), 3u);
  EXPECT_EQ(f->full()[0].kind, domfix::kCaptureBegin);
  EXPECT_EQ(f->full()[1].kind, domfix::kToken);
  EXPECT_EQ(f->full()[2].kind, domfix::kCaptureEnd);
  EXPECT_EQ(f->full()[2].id, 3u);
  ASSERT_EQ(f->steps().size(), 1u);
  EXPECT_EQ(f->steps()[0].id, 5u);
  EXPECT_EQ(f->top_level_id(), 0x10000005u);
  EXPECT_TRUE(f->has_top_level_id());
  EXPECT_TRUE(f->contains_top_level_id(0x10000005u));
  EXPECT_FALSE(f->contains_top_level_id(0x10000006u));
  EXPECT_FALSE(f->contains_top_level_id(0x20000005u));

  // b lacks id 5. match_location at a after match: the captures of match's
  // last attempt (at c) stay out of the new path.
  domfix::DocBuilder doc("a b c");
  doc.token_id(0, 5).token_id(2, 5);
  EXPECT_EQ(match(doc, kNet, doc.token(0)),
            "[60000003@a 70000003@b ][60000003@c 70000003@> ][60000003@a 70000003@b ]");
}

TEST_F(ForwardMatcherTest, AnyTokenFirstTriesEveryTokenAndNoConcept) {
  constexpr char kNet[] = "0 1 cap:1\n1 2 any\n2 3 capend:1\nfinal 3";
  auto const r = rule(kNet);
  RuleFacade const* f = as_forward(r);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->has_top_level_id());
  EXPECT_TRUE(f->contains_top_level_id(0x10000009u));
  EXPECT_FALSE(f->contains_top_level_id(0x20000009u));
  domfix::DocBuilder doc("a b");
  doc.concept("X", 0, 0, 4);
  EXPECT_EQ(match(doc, kNet), "[60000001@a 70000001@> ][60000001@b 70000001@> ]");
}

// Concepts, stacked concepts, attribute tests on them, properties, symbols
// and captures in one sequence.
TEST_F(ForwardMatcherTest, ConceptsAttributesAndProperties) {
  domfix::DocBuilder doc("a b c d");
  doc.token_id(0, 1).token_id(3, 2).property(3, "nf");
  doc.concept("X", 1, 2, 5)->add("kind", "city", qor::kOwnList);
  doc.concept("Y", 1, 2, 6);  // a <X <Y b c > d
  EXPECT_EQ(match(doc, "0 1 cap:1\n1 2 tk:1\n2 3 cap:2\n3 4 cn:6\n4 5 capend:2\n5 6 tk:2\n"
                       "6 7 prop:nf\n7 8 capend:1\n8 9 sym:@match=\"shortest\"\nfinal 9"),
            "[60000001@a 60000002@<X 70000002@> 70000001@> a@> ]");
  EXPECT_EQ(match(doc, "0 1 cn:5\n1 2 att:@kind=\"city\"\n2 3 capend:1\nfinal 3"),
            "[70000001@> ]");
  EXPECT_EQ(match(doc, "0 1 cn:5\n1 2 att:@kind=\"town\"\n2 3 capend:1\nfinal 3"), "");
}

TEST(PrintTypeStringTest, NamesKindsAndHexForTheRest) {
  struct Case {
    unsigned kind;
    char const* text;
  } const cases[] = {
      {0, "LABLE"},           {0x10000000, "TK"},        {0x30000000, "CNCPT_BEG"},
      {0x80000000, "SHRTMATCH"}, {0xC3000000, "ZEK_NEGATION_END"},
      {0xB0000000, "NEED MAPPING:xb0000000"},
  };
  for (Case const& c : cases) {
    std::ostringstream os;
    qor::matcher::forward::print_type_string(os, c.kind);
    EXPECT_EQ(os.str(), c.text);
  }
  std::ostringstream os;
  qor::matcher::forward::print_type_string(os, 0xB0000000) << 255;
  EXPECT_EQ(os.str(), "NEED MAPPING:xb0000000ff");  // left in hexadecimal
}

// X (id 3) claims to end after a, but its end marker comes after b.
TEST_F(ForwardMatcherTest, ConceptTestFailsAtATokenPastTheConceptsEnd) {
  constexpr char kNet[] = "0 1 cap:1\n1 2 cn:3\n2 3 capend:1\nfinal 3";
  domfix::DocBuilder doc("a b c");
  qor::Concept* x = doc.concept("X", 0, 1, 3);
  auto const& list = doc.sentence(0)->annotations;
  auto f = rule(kNet)->get_matcher();
  f->match(list.begin(), list.end());
  EXPECT_EQ(paths(*f), "[60000001@<X 70000001@> ]");
  x->end_offset = doc.token(0)->end_offset;
  f->clear();
  f->match(list.begin(), list.end());
  EXPECT_EQ(paths(*f), "");
}

// A rule the compiler would not mark: a path is recorded in the middle of
// the list, then the walk meets a symbol number past the input symbols.
TEST_F(ForwardMatcherTest, SymbolPastTheInputSymbolsThrowsAndKeepsThePaths) {
  domfix::RuleLayout layout;
  layout.network = "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\n3 4 0x1234\nfinal 3";
  auto db = files_.write(layout);
  auto network = qor::afst::serialization::get_fsm(db, layout.rule_key());
  auto lists = qor::matcher::forward::collect_states(network);
  EXPECT_FALSE(qor::matcher::forward::is_forward_sequence(*network, lists));
  auto facade = std::make_shared<RuleFacade>(layout.rule_key(), qor::AttributeList{},
                                             qor::get_fsm_bitset(db, layout.rule_key()),
                                             network, std::move(lists));
  domfix::DocBuilder doc("a");
  doc.token_id(0, 1);
  auto matcher = facade->get_matcher();
  auto const& list = doc.sentence(0)->annotations;
  EXPECT_THROW(matcher->match(list.begin(), list.end()), std::out_of_range);
  EXPECT_EQ(paths(*matcher), "[60000001@a 70000001@> ]");
}

TEST_F(ForwardMatcherTest, MakeRuleGivesTheForwardFacadeOnlyToSequencesItMatchesAlike) {
  constexpr char kSequence[] = "0 1 cap:1\n1 2 tk:1\n2 3 cn:3\n3 4 att:@a=\"b\"\n4 5 capend:1\nfinal 5";
  struct Case {
    char const* attributes;
    char const* network;
    bool forward;
  } const cases[] = {
      {"rt=2", kSequence, true},
      {"rt=2", "0 1 cap:1\n1 2 any\n2 3 prop:nf\n3 4 capend:1\n4 5 sym:@m=\"s\"\nfinal 5", true},
      {"rt=1", kSequence, false},
      {"rt=abc", kSequence, false},
      {"captures=1", kSequence, false},
      // Short match: walking would take the first gap position only.
      {"rt=2", "0 1 cap:1\n1 2 tk:1\n2 3 short\n3 4 tk:2\n4 5 capend:1\nfinal 5", false},
      // States not numbered along the path.
      {"rt=2", "0 2 cap:1\n2 1 tk:1\n1 3 capend:1\nfinal 3", false},
      // Nothing to step on.
      {"rt=2", "0 1 cap:1\n1 2 att:@a=\"b\"\n2 3 capend:1\nfinal 3", false},
      // Alternatives, a loop, a cycle.
      {"rt=2", "0 1 tk:1\n0 1 tk:2\n1 2 capend:1\nfinal 2", false},
      {"rt=2", "0 0 tk:1\n0 1 tk:2\n1 2 capend:1\nfinal 2", false},
      {"rt=2", "0 1 tk:1\n1 0 tk:2\nfinal 1", false},
      // A path recorded before the end: the search stops there.
      {"rt=2", "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\n3 4 tk:2\n4 5 capend:1\nfinal 3\nfinal 5",
       false},
      // Kinds only the backtracking matcher tests.
      {"rt=2", "0 1 tk:1\n1 2 cb:3\n2 3 tk:2\n3 4 ce:3\n4 5 capend:1\nfinal 5", false},
      {"rt=2", "0 1 tk:1\n1 2 neg\n2 3 negcont\n3 4 capend:1\nfinal 4", false},
      // A first step start positions cannot be chosen by, and an attribute
      // test before anything it could look at.
      {"rt=2", "0 1 prop:nf\n1 2 tk:1\n2 3 capend:1\nfinal 3", false},
      {"rt=2", "0 1 cap:1\n1 2 att:@a=\"b\"\n2 3 cn:3\n3 4 capend:1\nfinal 4", false},
  };
  for (Case const& c : cases) {
    domfix::RuleLayout layout;
    layout.network = c.network;
    auto db = files_.write(layout);
    auto r = qor::make_rule(db, layout.rule_key(), c.attributes);
    EXPECT_EQ(as_forward(r) != nullptr, c.forward) << c.attributes << "\n" << c.network;
  }
}

// Run by ctest with ZENTAK_OPTIMIZATION_LEVEL unset and 0.
TEST(OptimizationLevelTest, ZeroTurnsTheForwardMatcherOff) {
  zentak_test::RuleFiles files;
  domfix::RuleLayout layout;
  layout.network = "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\nfinal 3";
  layout.rt = 2;
  EXPECT_EQ(as_forward(files.rule(layout)) != nullptr, qor::optimization_level() != 0);
}

// Run by ctest with ZENTAK_MAX_RESULTS unset, 1 and 0: the limit empties
// the captures of the attempt that reached it, and later start positions
// record their paths all the same.
TEST(PathLimitTest, ForwardMatcherRecordsLaterStartsPastTheLimit) {
  zentak_test::RuleFiles files;
  domfix::RuleLayout layout;
  layout.network = "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\nfinal 3";
  layout.rt = 2;
  domfix::DocBuilder doc("a b a");
  doc.token_id(0, 1).token_id(2, 1);
  auto rule = files.rule(layout);
  ASSERT_NE(as_forward(rule), nullptr);
  auto matcher = rule->get_matcher();
  auto const& list = doc.sentence(0)->annotations;
  matcher->match(list.begin(), list.end());
  EXPECT_EQ(paths(*matcher), "[60000001@a 70000001@b ][60000001@a 70000001@> ]");
}

// Both matchers on generated sequences over generated sentences: the same
// paths from match and from match_location at every position.
class ForwardEquivalenceTest : public ::testing::Test {
 protected:
  std::mt19937 random_{2026};

  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::string token_label() { return "tk:" + std::to_string(1 + pick(4)); }

  std::string attribute_label() {
    static char const* const tests[] = {"att:@kind=\"a\"", "att:@kind=\"b\"",
                                        "att:@_contains=\"w2\"", "att:@_match=/w[13].*/"};
    return tests[pick(4)];
  }

  // The labels of a sequence the compiler marks for the forward matcher:
  // an optional outer capture, a token, any-token or concept first, then
  // tokens, concepts, attribute and property tests, an inner capture and
  // symbols, the outer capture end, and sometimes a final symbol.
  std::vector<std::string> sequence() {
    std::vector<std::string> labels;
    if (pick(4) != 0) labels.push_back("cap:1");
    switch (pick(3)) {
      case 0: labels.push_back(token_label()); break;
      case 1: labels.push_back("any"); break;
      default:
        labels.push_back("cn:" + std::to_string(5 + pick(3)));
        if (pick(2) == 0) labels.push_back(attribute_label());
    }
    bool inner = false;
    for (int k = pick(5); k > 0; --k) {
      switch (pick(8)) {
        case 0:
        case 1: labels.push_back(token_label()); break;
        case 2: labels.push_back("any"); break;
        case 3:
          labels.push_back("cn:" + std::to_string(5 + pick(3)));
          if (pick(2) == 0) labels.push_back(attribute_label());
          break;
        case 4: labels.push_back("prop:nf"); break;
        case 5: labels.push_back(attribute_label()); break;
        case 6:
          labels.push_back(inner ? "capend:2" : "cap:2");
          inner = !inner;
          break;
        default: labels.push_back("sym:@k=\"v\"");
      }
    }
    if (inner) labels.push_back("capend:2");
    labels.push_back("capend:1");
    if (pick(5) == 0) labels.push_back("sym:@match=\"shortest\"");
    return labels;
  }

  static std::string network(std::vector<std::string> const& labels) {
    std::string net;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      net += std::to_string(i) + " " + std::to_string(i + 1) + " " + labels[i] + "\n";
    }
    return net + "final " + std::to_string(labels.size());
  }

  // 1 to 8 tokens of 0 to 2 ids out of 4, some with the property or a
  // reading feature "nf"; up to 3 concepts of ids 5 to 7 over 1 to 3
  // tokens, nested, crossing or stacked over one span, with attribute
  // kind=a or b, some deleted.
  std::unique_ptr<domfix::DocBuilder> sentence() {
    int const n = 1 + pick(8);
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? " w" : "w") + std::to_string(pick(4));
    auto doc = std::make_unique<domfix::DocBuilder>(text);
    for (int i = 0; i < n; ++i) {
      for (int k = pick(3); k > 0; --k) doc->token_id(i, 1 + pick(4));
      if (pick(5) == 0) doc->property(i, "nf");
      if (pick(7) == 0) doc->reading(i, "w+Nn+nf");
    }
    struct Span {
      int first;
      int length;
    };
    std::vector<Span> spans;
    for (int k = pick(4); k > 0; --k) {
      int const first = pick(n);
      int const length = 1 + pick(std::min(3, n - first));
      spans.push_back({first, length});
      if (pick(4) == 0) spans.push_back({first, length});
    }
    std::stable_sort(spans.begin(), spans.end(), [](Span const& a, Span const& b) {
      return a.first != b.first ? a.first < b.first : a.length > b.length;
    });
    for (Span const& s : spans) {
      qor::Concept* c = doc->concept("C", s.first, s.first + s.length - 1, 5 + pick(3));
      c->add("kind", pick(2) == 0 ? "a" : "b", qor::kOwnList);
      if (pick(6) == 0) c->state.set(qor::Concept::deleted);
    }
    return doc;
  }
};

TEST_F(ForwardEquivalenceTest, GeneratedSequencesGiveTheBacktrackingPaths) {
  constexpr int kRules = 200;
  constexpr int kSentences = 25;
  zentak_test::TempDir dir;
  domfix::DomainLayout domain;
  domain.side_file = false;
  std::vector<std::string> networks;
  for (int i = 0; i < kRules; ++i) {
    networks.push_back(network(sequence()));
    for (int rt : {1, 2}) {
      domfix::RuleLayout layout;
      layout.identity = "rule:r" + std::to_string(i) + "_" + std::to_string(rt);
      layout.network = networks.back();
      layout.rt = rt;
      domain.rules.push_back(layout);
    }
  }
  std::string const path = dir.file("generated.dom");
  domfix::write_domain(domain, path);
  auto db = qor::afst::serialization::open_file(path);
  std::vector<std::shared_ptr<qor::RuleInterface>> rules;
  for (auto const& layout : domain.rules) {
    rules.push_back(qor::make_rule(db, layout.rule_key(), layout.attributes()));
  }

  std::size_t found = 0;
  std::size_t rules_matching = 0;
  for (int s = 0; s < kSentences; ++s) {
    auto doc = sentence();
    auto const& list = doc->sentence(0)->annotations;
    for (int i = 0; i < kRules; ++i) {
      ASSERT_NE(as_forward(rules[2 * i + 1]), nullptr) << networks[i];
      auto b = rules[2 * i]->get_matcher();
      auto f = rules[2 * i + 1]->get_matcher();
      for (auto* m : {b.get(), f.get()}) {
        m->match(list.begin(), list.end());
        for (qor::Annotation* at = list.head; at != nullptr; at = at->next) {
          m->match_location(qor::RawPtrIterator(at), list.end(), true);
          m->match_location(qor::RawPtrIterator(at), list.end(), false);
        }
      }
      ASSERT_EQ(paths(*f), paths(*b)) << networks[i] << "\nsentence " << s;
      found += f->matches().size();
      rules_matching += f->matches().empty() ? 0 : 1;
    }
  }
  // The comparison is only as good as the matches it sees.
  EXPECT_GT(found, 5000u);
  EXPECT_GT(rules_matching, 500u);
}

}  // namespace
