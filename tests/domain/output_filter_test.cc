/*
 * Tests OutputFilter, which decides which concept names pass, and the Filter, SetFilter and
 * filter_output_concepts paths that apply it to a document's concepts. The helper built() adds
 * names and then calls build(), and passed() asks has() for each candidate, so most tests compare
 * the list of passing names. Together the tests require that names match whole, that a lone
 * slashed name is one regular expression, that an unbuilt filter passes every name, and that a
 * failed build keeps the previous matcher. On documents, a rejected concept loses its import flag,
 * a deleted one keeps it, and one Filter may serve several threads at once.
 */
#include "domain/output_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/concept_filter.h"
#include "document/annotation.h"
#include "document/annotation_filter.h"
#include "support/domfix/doc_builder.h"

namespace {

using ::testing::ElementsAre;

// Which of `names` the filter passes.
std::vector<std::string> passed(qor::OutputFilter const& filter,
                                std::vector<std::string> const& names) {
  // Candidates are kept in input order, so expected lists follow the order of `names`, not of the
  // filter.
  std::vector<std::string> out;
  for (auto const& name : names) {
    if (filter.has(name)) out.push_back(name);
  }
  return out;
}

// build() runs once after all adds; without it the filter passes every name, as the unbuilt case
// below shows.
qor::OutputFilter built(std::vector<std::string> const& names) {
  qor::OutputFilter filter;
  for (auto const& name : names) filter.add(name);
  filter.build();
  return filter;
}

TEST(OutputFilterTest, WholeNamesMatch) {
  // "Ci", "PersonName" and "Personal" check that plain names match only whole names, not prefixes;
  // "" checks the empty name.
  std::vector<std::string> const names{"Person", "City", "PersonName", "Personal", "Ci", ""};
  EXPECT_THAT(passed(built({"Person", "City"}), names), ElementsAre("Person", "City"));
  // A single name in slashes is one expression, so "Pers.*" passes all three names that start with
  // "Pers".
  EXPECT_THAT(passed(built({"/Pers.*/"}), names), ElementsAre("Person", "PersonName", "Personal"));
  // With two names the slashes are part of the expression.
  EXPECT_THAT(passed(built({"/Pers.*/", "/Ci.*/"}), names), ::testing::IsEmpty());
  // Bracket ranges work without slashes: 'i' lies in h-j, so only "City" passes.
  EXPECT_THAT(passed(built({"C[h-j]ty"}), names), ElementsAre("City"));
  // Not built: every name passes.
  qor::OutputFilter unbuilt;
  unbuilt.add("Person");
  EXPECT_THAT(passed(unbuilt, names), names);
}

// Names without pattern characters are tested apart from the others; the
// answers stay those of the one expression of all names.
TEST(OutputFilterTest, NamesAndPatternsAnswerAsOneExpression) {
  std::vector<std::string> const candidates{
      "Person", "zek::filter", "$R4", "R4",       "City",    "Ciay", "Org-Unit",
      "Org",    "Personal",    "",    "Caf\xC3\xA9", "person", "C.y",  "Cty"};
  std::vector<std::vector<std::string>> const lists{
      {"Person", "zek::filter", "$R4", "Ci.y", "Org-Unit", "Caf\xC3\xA9"},
      {"Person", "Pers.*", "C?ty", ""},
      {"Person", "City"},
      {"Pers(on|onal)", "City"},
      {"C[h-j]ty", "Org"},
  };
  // For each list the expected answer comes from one RegexFilter over the names joined by bars,
  // e.g. {"Person", "City"} becomes "Person|City". The filter must answer the same, so the dot in
  // "Ci.y" still acts as a wildcard in a list that also holds plain names.
  for (auto const& names : lists) {
    std::string joined;
    for (auto const& name : names) joined += (joined.empty() ? "" : "|") + name;
    qor::RegexFilter const expression(joined);
    std::vector<std::string> expected;
    for (auto const& candidate : candidates) {
      if (expression(candidate)) expected.push_back(candidate);
    }
    // The joined expression is printed on failure to name the list that differs.
    EXPECT_EQ(passed(built(names), candidates), expected) << joined;
  }
}

TEST(OutputFilterTest, AFailedBuildKeepsTheEarlierMatcher) {
  qor::OutputFilter filter = built({"Person"});
  // add returns a pair whose second part is true for a new name and false for a repeated one.
  EXPECT_TRUE(filter.add("Pers(").second);
  EXPECT_FALSE(filter.add("Person").second);
  // "Pers(" is not a valid expression, so build throws; the filter then answers with the matcher
  // from the first build, which passes "Person" only.
  EXPECT_ANY_THROW(filter.build());
  EXPECT_THAT(passed(filter, {"Person", "Pers("}), ElementsAre("Person"));
}

TEST(OutputFilterTest, TextsSplitAtBarsOrCommas) {
  auto const names = [](qor::OutputFilter const& filter) {
    // begin and end run over the stored names, which come out sorted here ("City" before
    // "Person").
    return std::vector<std::string>(filter.begin(), filter.end());
  };
  EXPECT_THAT(names(qor::make_output_filter("Person,City")), ElementsAre("City", "Person"));
  // With a bar present the text splits at bars only, so "City,Town" stays one name and "City"
  // alone does not pass.
  EXPECT_THAT(names(qor::make_output_filter("Person|City,Town")),
              ElementsAre("City,Town", "Person"));
  EXPECT_THAT(passed(qor::make_output_filter("Person|City,Town"), {"Person", "City", "City,Town"}),
              ElementsAre("Person", "City,Town"));
  // The domain's form splits at bars only and is not built.
  auto const unbuilt = qor::make_output_filter(nullptr, "Person,City|Town");
  // This form returns a pointer, keeps commas inside names, and has() passes any name since it is
  // not built.
  EXPECT_THAT(names(*unbuilt), ElementsAre("Person,City", "Town"));
  EXPECT_TRUE(unbuilt->has("Anything"));
}

TEST(OutputFilterTest, InfoJoinsTheNamesInOrder) {
  // info joins the names sorted, with bars; an invalid expression throws from the constructor.
  EXPECT_EQ(qor::Filter("B,A").info(), "A|B");
  EXPECT_EQ(qor::Filter("").info(), "");
  EXPECT_ANY_THROW(qor::Filter("Pers("));
}

TEST(OutputFilterTest, DoNotReturn) {
  struct Case {
    std::string uri;
    bool deleted;
    bool expected;
  };
  // URIs starting with ':' or '$' and deleted concepts are never returned; the empty URI and a
  // plain name are.
  for (Case const& c : std::vector<Case>{{":x", false, true},
                                         {"$x", false, true},
                                         {"", false, false},
                                         {"Person", false, false},
                                         {"Person", true, true}}) {
    qor::Concept concept(c.uri, 0, 1);
    concept.state.set(qor::Concept::deleted, c.deleted);
    EXPECT_EQ(qor::do_not_return(concept), c.expected) << c.uri << c.deleted;
    // The set filter leaves them out even when it would pass the name.
    EXPECT_EQ(qor::SetFilter(qor::make_output_filter("/.*/"))(concept), c.expected) << c.uri;
  }
  qor::Concept city("City", 0, 1);
  EXPECT_TRUE(qor::SetFilter(qor::make_output_filter("Person"))(city));
  // An unbuilt empty filter keeps "City", while a built "Person" filter drops it.
  EXPECT_FALSE(qor::SetFilter(qor::OutputFilter())(city));
}

class FilterProcessTest : public ::testing::Test {
 protected:
  // Four sentence concepts, all flagged import, plus a top-level "Town" on the blackboard's
  // annotation list; the fourth is deleted, and json_buffer is filled so tests can see it cleared.
  FilterProcessTest() : doc_("New York Anna\nBerlin") {
    for (auto* c : {doc_.concept("City", 0, 1), doc_.concept("Person", 2, 2),
                    doc_.concept("PersonName", 2, 2), doc_.concept("City", 3, 3)}) {
      c->state.set(qor::Concept::import);
      concepts_.push_back(c);
    }
    concepts_[3]->state.set(qor::Concept::deleted);
    // A concept outside the sentences.
    top_ = new qor::Concept("Town", 0, 1);
    top_->state.set(qor::Concept::import);
    doc_.blackboard().annotations->push_back(top_);
    doc_.blackboard().json_buffer = "{}";
  }

  // The exported flag of the four concepts and the top-level one.
  std::string exported() const {
    std::string flags;
    // One character per concept in construction order, then top_: '1' while the import flag is
    // set.
    for (auto const* c : concepts_) flags += c->state.test(qor::Concept::import) ? '1' : '0';
    return flags + (top_->state.test(qor::Concept::import) ? '1' : '0');
  }

  domfix::DocBuilder doc_;
  std::vector<qor::Concept*> concepts_;
  qor::Concept* top_;
};

TEST_F(FilterProcessTest, RejectedConceptsLoseTheExportedFlag) {
  qor::Filter filter("Person|City");
  filter.process(doc_.blackboard());
  // Deleted concepts keep their flags.
  EXPECT_EQ(exported(), "11010");
  // process empties json_buffer.
  EXPECT_EQ(doc_.blackboard().json_buffer, "");
}

TEST_F(FilterProcessTest, EveryConceptIsVisited) {
  qor::filter_output_concepts(doc_.blackboard(), qor::make_output_filter("Town"));
  // Only Town passes, and its '1' shows top-level annotations are visited as well as sentence
  // ones.
  EXPECT_EQ(exported(), "00011");
  // The sentence concepts were never exported and stay so.
  for (qor::Annotation* a = doc_.sentence(1)->annotations.head; a != nullptr; a = a->next) {
    if (a->type == qor::Annotation::kConcept) {
      EXPECT_EQ(static_cast<qor::Concept*>(a)->state.test(qor::Concept::import), a == concepts_[3]);
    }
  }
}

TEST_F(FilterProcessTest, AFilterWithoutNamesChangesNothing) {
  // A handle as the C API makes and drops it.
  auto* filter = new qor::Filter("");
  filter->process(doc_.blackboard());
  filter->release();
  EXPECT_EQ(exported(), "11111");
}

}  // namespace

namespace {

// One API filter applied to several documents at once, as clients on
// several threads do; the filter's compiled expression is shared.
TEST(OutputFilterThreadsTest, OneFilterOnDocumentsOfSeveralThreads) {
  // One Filter is shared by four threads, each processing its own document twenty times; after the
  // joins only "Person" concepts keep the import flag, so repeated and concurrent runs agree.
  auto* filter = new qor::Filter("/Pers.*/");
  std::vector<std::unique_ptr<domfix::DocBuilder>> docs;
  std::vector<std::vector<qor::Concept*>> concepts(4);
  for (std::size_t d = 0; d < concepts.size(); ++d) {
    docs.push_back(std::make_unique<domfix::DocBuilder>("Anna lives in Rome and Bob in Oslo"));
    for (std::size_t t = 0; t < 8; ++t) {
      qor::Concept* c = docs.back()->concept(t % 2 == 0 ? "Person" : "Place", t, t);
      c->state.set(qor::Concept::import);
      concepts[d].push_back(c);
    }
  }
  std::vector<std::thread> threads;
  for (std::size_t d = 0; d < docs.size(); ++d) {
    // d is captured by value so each thread keeps its own document; the rest is by reference and
    // outlives the threads because they are joined before use.
    threads.emplace_back([&, d] {
      for (int round = 0; round < 20; ++round) filter->process(docs[d]->blackboard());
    });
  }
  for (auto& thread : threads) thread.join();
  for (auto const& list : concepts) {
    for (auto const* c : list) EXPECT_EQ(c->state.test(qor::Concept::import), c->uri == "Person");
  }
  filter->release();
}

}  // namespace
