/*
 * Tests anaphora resolution over documents that DocBuilder builds from numbered tokens. A
 * zek::anaphora concept is a call; running the Handler on its context records that context in the
 * blackboard's anaphora store, and apply later resolves the recorded calls group by group. In each
 * group, mark_candidate gathers live referents of the requested uri inside the call's sentence
 * window. The required-attribute filter and calculate_relevancy then narrow and rank them, and the
 * winner is copied over the call through the blackboard's collector. Helpers read the store's
 * candidates and the live concepts that begin where a call begins; compare_is, a case-folding
 * prefix test, is checked too.
 */
#include "entities/anaphora.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/annotation_string.h"
#include "document/blackboard.h"
#include "document/context.h"
#include "domain/concept_collector.h"
#include "domain/domain_cleanup.h"
#include "foundation/exception.h"
#include "matching/rule_functions.h"
#include "support/domfix/doc_builder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using qor::Concept;
using qor::anaphora::CandidateInfo;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Three sentences; tokens are numbered over the document:
//   0 Ann 1 sang | 2 Bob 3 ran | 4 he 5 saw 6 Cy 7 and 8 him 9 too
constexpr char kText[] = "Ann sang\nBob ran\nhe saw Cy and him too";

// Each pair goes through Concept::add into `store`, the concept's own list unless kSharedIfAny is
// passed; returning the concept lets a new concept be built and filled in one expression.
Concept* with(Concept* concept, Pairs const& attributes,
              qor::ConceptAttributeStoreType store = qor::kOwnList) {
  for (auto const& [key, value] : attributes) concept->add(key, value, store);
  return concept;
}

// A call over tokens first..last, recorded as running the queued call
// records it.
Concept* call(domfix::DocBuilder& doc, std::size_t first, std::size_t last,
              Pairs const& attributes) {
  Concept* anaphor = with(doc.concept("zek::anaphora", first, last), attributes);
  // The handler's reply is the text "return : true "; the call's context is now in the store,
  // where apply finds it.
  EXPECT_EQ(qor::anaphora::Handler()(qor::runtime::Context(&doc.blackboard(), anaphor)),
            "return : true ");
  return anaphor;
}

qor::anaphora::Store& store(domfix::DocBuilder& doc) {
  return *qor::anaphora::get_store(doc.blackboard());
}

// The literal of each candidate's referent, in store order.
std::vector<std::string> referents(domfix::DocBuilder& doc) {
  std::vector<std::string> out;
  // A candidate's referent is shown by its canonical text, which for these concepts is the token
  // they cover.
  for (CandidateInfo const& c : store(doc).candidates) out.push_back(get_canonical(c.referent));
  return out;
}

// The live concepts other than calls and sentences that begin where
// `anaphor` begins.
std::vector<Concept const*> resolutions(Concept const* anaphor) {
  qor::Annotation const* a = anaphor;
  while (a->prev != nullptr) a = a->prev;
  std::vector<Concept const*> out;
  for (; a != nullptr; a = a->next) {
    if (a->type != qor::Annotation::kConcept || a->begin_offset != anaphor->begin_offset) continue;
    auto const* c = static_cast<Concept const*>(a);
    if (c->uri == "zek::anaphora" || c->uri == "Sentence" || c->state.test(Concept::deleted)) {
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// "uri=canonical" of each of resolutions(anaphor).
std::vector<std::string> resolved(Concept const* anaphor) {
  std::vector<std::string> out;
  for (Concept const* c : resolutions(anaphor)) {
    out.push_back(c->uri + "=" + c->get_attribute("canonical"));
  }
  return out;
}

class AnaphoraTest : public ::testing::Test {
 protected:
  AnaphoraTest() {
    // Persons on tokens 0, 2 and 6, one per sentence, as numbered above kText.
    ann_ = doc_.concept("Person", 0, 0);
    bob_ = doc_.concept("Person", 2, 2);
    cy_ = doc_.concept("Person", 6, 6);
  }

  domfix::DocBuilder doc_{kText};
  Concept* ann_;
  Concept* bob_;
  Concept* cy_;
};

TEST_F(AnaphoraTest, ScopeWindow) {
  struct Case {
    char const* scope;
    std::size_t anaphor;
    std::vector<std::string> referents;
    bool window;
  };
  // A scope "a:b" counts sentences from the anaphor's own. On token 8, in the third sentence,
  // "-1:0" covers the second and third sentences, giving Bob and Cy. Blanks before the numbers and
  // text after them are passed over, so " -2:0junk" acts as "-2:0".
  for (Case const& c : std::vector<Case>{
           {"-1:0", 8, {"Bob", "Cy"}, true},
           {"0:0", 8, {"Cy"}, true},
           // Before the first sentence the window starts at the first.
           {"-5:0", 8, {"Ann", "Bob", "Cy"}, true},
           {" -2:0junk", 8, {"Ann", "Bob", "Cy"}, true},
           {"-2:-1", 8, {"Ann", "Bob"}, true},
           // A referent must begin before the anaphor.
           {"0:0", 4, {}, true},
           // The window ends before it begins.
           {"0:-1", 8, {}, false},
       }) {
    SCOPED_TRACE(std::string(c.scope) + " on token " + std::to_string(c.anaphor));
    // Cleared for each row, so referents() shows only the candidates this row's call gathered.
    store(doc_).candidates.clear();
    Concept* anaphor = with(doc_.concept("zek::anaphora", c.anaphor, c.anaphor),
                            {{"scope", c.scope}, {"concept", "Person"}});
    EXPECT_EQ(qor::anaphora::mark_candidate(qor::runtime::Context(&doc_.blackboard(), anaphor)),
              c.window);
    EXPECT_EQ(referents(doc_), c.referents);
    anaphor->state.set(Concept::deleted);  // not a referent of later rows
  }
}

TEST_F(AnaphoraTest, ReferentsHaveTheUriAndAreLive) {
  // A City in the window and a deleted Person on token 5 are both passed over.
  doc_.concept("City", 3, 3);
  Concept* gone = doc_.concept("Person", 5, 5);
  gone->state.set(Concept::deleted);
  Concept* anaphor = with(doc_.concept("zek::anaphora", 8, 8),
                          {{"scope", "-1:0"}, {"concept", "Person"}});
  ASSERT_TRUE(qor::anaphora::mark_candidate(qor::runtime::Context(&doc_.blackboard(), anaphor)));
  EXPECT_EQ(referents(doc_), (std::vector<std::string>{"Bob", "Cy"}));
  // Each candidate names the call that gathered it.
  for (CandidateInfo const& c : store(doc_).candidates) EXPECT_EQ(c.anaphor, anaphor);
}

TEST_F(AnaphoraTest, ScopeErrorsEndThePassAndLeaveNoCandidate) {
  struct Case {
    Pairs attributes;
    char const* error;
  };
  // A missing scope, one without a colon and one with three parts all raise the same
  // qor::Exception from apply.
  for (Case const& c : std::vector<Case>{
           {{}, "Anaphora attribute scope is not valid."},
           {{{"scope", "1"}}, "Anaphora attribute scope is not valid."},
           {{{"scope", "-1:0:2"}}, "Anaphora attribute scope is not valid."},
       }) {
    domfix::DocBuilder doc(kText);
    doc.concept("Person", 0, 0);
    Pairs attributes = c.attributes;
    attributes.emplace_back("concept", "Person");
    call(doc, 8, 8, attributes);
    try {
      qor::anaphora::apply(&doc.blackboard());
      ADD_FAILURE() << "no exception";
    } catch (qor::Exception const& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }

  domfix::DocBuilder doc(kText);
  doc.concept("Person", 0, 0);
  Concept* good = call(doc, 4, 4, {{"scope", "-2:0"}, {"concept", "Person"}});
  // "x:0" is not a number, so parsing throws std::invalid_argument; apply had already resolved the
  // group on token 4.
  call(doc, 8, 8, {{"scope", "x:0"}, {"concept", "Person"}});
  EXPECT_THROW(qor::anaphora::apply(&doc.blackboard()), std::invalid_argument);
  // The earlier group was resolved; what the failing one had gathered is gone.
  EXPECT_THAT(resolved(good), ElementsAre("Person=Ann"));
  EXPECT_THAT(store(doc).candidates, IsEmpty());
  // Both calls stay recorded even though the pass ended early.
  EXPECT_EQ(store(doc).contexts.size(), 2u);

  domfix::DocBuilder far(kText);
  // A count beyond the range of int makes apply throw std::out_of_range.
  call(far, 8, 8, {{"scope", "-99999999999:0"}, {"concept", "Person"}});
  EXPECT_THROW(qor::anaphora::apply(&far.blackboard()), std::out_of_range);
}

TEST(AnaphoraRelevancyTest, RequirementsAndRelevancy) {
  struct Case {
    Pairs call;
    Pairs own;
    Pairs shared;
    bool meets;
    double relevancy;
  };
  // Required values compare ignoring case, and every required key must be present and match.
  // Relevancy rules are tried in order: each present value that differs subtracts 0.1, and the
  // first equal value adds its weight and ends the sum. Own female then shared male give -0.1 +
  // 0.7 = 0.6; female then kind x give -0.1 + 0.5 = 0.4; a first-rule match gives 0.7, and kind is
  // never reached. A missing key, a weight that is not a number, or no weight adds nothing.
  for (Case const& c : std::vector<Case>{
           {{{"required", "gender:male"}}, {{"gender", "Male"}}, {}, true, 0},
           {{{"required", "gender:male"}}, {}, {{"gender", "MALE"}}, true, 0},
           {{{"required", "gender:male"}}, {{"gender", "female"}}, {}, false, 0},
           {{{"required", "gender:male"}}, {{"kind", "male"}}, {}, false, 0},
           {{{"required", "gender:male"}, {"required", "kind:x"}}, {{"gender", "male"}}, {},
            false, 0},
           {{{"relevancy", "gender:male:0.7"}}, {{"gender", "male"}}, {}, true, 0.7},
           {{{"relevancy", "gender:male:0.7"}}, {{"gender", "female"}}, {}, true, -0.1},
           // Relevancy compares exactly.
           {{{"relevancy", "gender:male:0.7"}}, {{"gender", "Male"}}, {}, true, -0.1},
           {{{"relevancy", "gender:male:0.7"}}, {{"kind", "x"}}, {}, true, 0},
           // Own values first, then shared ones; the first equal one decides.
           {{{"relevancy", "gender:male:0.7"}}, {{"gender", "female"}}, {{"gender", "male"}},
            true, 0.6},
           {{{"relevancy", "gender:male:0.7"}, {"relevancy", "kind:x:0.5"}},
            {{"gender", "female"}, {"kind", "x"}}, {}, true, 0.4},
           {{{"relevancy", "gender:male:0.7"}, {"relevancy", "kind:x:0.5"}},
            {{"gender", "male"}, {"kind", "x"}}, {}, true, 0.7},
           {{{"relevancy", "gender:male:heavy"}}, {{"gender", "male"}}, {}, true, 0},
           {{{"relevancy", "gender:male"}}, {{"gender", "male"}}, {}, true, 0},
       }) {
    domfix::DocBuilder doc("Al he");
    Concept* referent = with(doc.concept("Person", 0, 0), c.own);
    if (!c.shared.empty()) {
      // The shared store must exist before kSharedIfAny values can go into it.
      referent->attributes.shared_attributes = std::make_shared<qor::Attributes>();
      with(referent, c.shared, qor::kSharedIfAny);
    }
    Concept* anaphor = with(doc.concept("zek::anaphora", 1, 1), c.call);
    auto const [meets, relevancy] = qor::anaphora::calculate_relevancy(anaphor, referent);
    SCOPED_TRACE(::testing::PrintToString(c.call) + " " + ::testing::PrintToString(c.own));
    EXPECT_EQ(meets, c.meets);
    EXPECT_DOUBLE_EQ(relevancy, c.relevancy);
  }
}

TEST_F(AnaphoraTest, GroupFilterTestsOwnValuesExactly) {
  // Bob's own value is "Male", which equals "male" only when case is ignored.
  with(bob_, {{"gender", "Male"}});
  Pairs const male = {{"scope", "-2:0"}, {"concept", "Person"}, {"required", "gender:male"}};
  // Alone, Bob meets the requirement and is chosen.
  Concept* he = call(doc_, 4, 4, male);
  // With a second candidate the group filter drops him.
  with(cy_, {{"gender", "male"}});
  Concept* him = call(doc_, 8, 8, male);
  qor::anaphora::apply(&doc_.blackboard());
  EXPECT_THAT(resolved(he), ElementsAre("Person=Bob"));
  EXPECT_THAT(resolved(him), ElementsAre("Person=Cy"));

  // Shared values and referents without the key keep their candidates.
  std::vector<CandidateInfo> candidates = {{him, ann_, 0}, {him, bob_, 0}, {him, cy_, 0}};
  bob_->attributes.shared_attributes = std::make_shared<qor::Attributes>();
  bob_->attributes.attributes.remove_attributes("gender");
  bob_->add("gender", "Male", qor::kSharedIfAny);
  // Bob's value now sits in the shared store and Ann has no gender, so all three stay.
  qor::anaphora::filter_invalid_required_attributes(candidates);
  ASSERT_EQ(candidates.size(), 3u);
  with(ann_, {{"gender", "male"}, {"gender", "Male"}});
  // Ann's own list now also holds "Male", which differs exactly from "male", and she is dropped
  // although "male" is there too.
  qor::anaphora::filter_invalid_required_attributes(candidates);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].referent, bob_);
  EXPECT_EQ(candidates[1].referent, cy_);
}

TEST_F(AnaphoraTest, MostRelevantReferentWins) {
  with(ann_, {{"gender", "male"}});
  with(cy_, {{"gender", "female"}});
  // With gender:male:0.7 in a -2:0 window, Ann scores 0.7, Bob, who has no gender, scores 0, and
  // Cy, who is female, scores -0.1.
  Concept* him = call(doc_, 8, 8,
                      {{"scope", "-2:0"}, {"concept", "Person"}, {"relevancy", "gender:male:0.7"}});
  qor::anaphora::apply(&doc_.blackboard());
  EXPECT_THAT(resolved(him), ElementsAre("Person=Ann"));
}

TEST_F(AnaphoraTest, TiesGoToTheLaterSentenceThenToTheEarlierReferent) {
  doc_.concept("Person", 1, 1);  // sang
  doc_.concept("Person", 5, 5);  // saw
  // Tokens 5 ("saw") and 6 (Cy) both score 0 in the anaphor's sentence; the earlier one wins.
  Concept* him = call(doc_, 8, 8, {{"scope", "0:0"}, {"concept", "Person"}});
  // "-2:-1" offers Ann and "sang" from the first sentence and Bob from the second, all scoring 0;
  // Bob's later sentence decides.
  Concept* too = call(doc_, 9, 9, {{"scope", "-2:-1"}, {"concept", "Person"}});
  qor::anaphora::apply(&doc_.blackboard());
  EXPECT_THAT(resolved(him), ElementsAre("Person=saw"));
  EXPECT_THAT(resolved(too), ElementsAre("Person=Bob"));
}

TEST_F(AnaphoraTest, NoReferentIsNeverChosen) {
  with(cy_, {{"_ana", "no_referent"}});
  // Cy carries no_referent in its own list.
  Concept* him = call(doc_, 8, 8, {{"scope", "-1:0"}, {"concept", "Person"}});
  // Found in the shared store too.
  bob_->attributes.shared_attributes = std::make_shared<qor::Attributes>();
  bob_->attributes.shared_attributes->add("_ana", "no_referent");
  Concept* too = call(doc_, 9, 9, {{"scope", "-2:0"}, {"concept", "Person"}});
  // Both marks are in place when apply runs, so "him", whose window holds only Bob and Cy, has no
  // referent left, while "too" falls back to Ann.
  qor::anaphora::apply(&doc_.blackboard());
  EXPECT_THAT(resolved(him), IsEmpty());
  EXPECT_THAT(resolved(too), ElementsAre("Person=Ann"));
}

TEST_F(AnaphoraTest, ExceptClosesTheWindow) {
  struct Case {
    char const* except;
    std::size_t city;  // token of a City, 99: none
    std::vector<std::string> referents;
  };
  for (Case const& c : std::vector<Case>{
           {"City", 99, {"Ann", "Bob", "Cy"}},
           // In the anaphor's sentence: nothing of the window is left.
           {"City", 5, {}},
           {"City:City", 7, {}},
           // In the sentence before it: only the anaphor's sentence is left.
           {"City", 3, {"Cy"}},
           // Further back the bound is not looked for.
           {"City", 1, {"Ann", "Bob", "Cy"}},
       }) {
    domfix::DocBuilder doc(kText);
    // One Person per sentence, on tokens 0, 2 and 6.
    for (std::size_t t : {0, 2, 6}) doc.concept("Person", t, t);
    if (c.city != 99) doc.concept("City", c.city, c.city);
    Concept* him = with(doc.concept("zek::anaphora", 8, 8),
                        {{"scope", "-2:0"}, {"concept", "Person"}, {"except", c.except}});
    SCOPED_TRACE(std::string(c.except) + " at " + std::to_string(c.city));
    // A City in the anaphor's sentence or in the one before removes that sentence and every
    // earlier one from the window.
    qor::anaphora::mark_candidate(qor::runtime::Context(&doc.blackboard(), him));
    EXPECT_EQ(referents(doc), c.referents);
  }
}

TEST(AnaphoraExceptTest, EveryExceptUriMustLieInOneSpan) {
  // Tokens 0 Ann 1 Rome 2 Oslo 3 Bergen | 4 X 5 Y 6 he.
  struct Case {
    std::vector<std::pair<char const*, std::pair<std::size_t, std::size_t>>> concepts;
    std::vector<std::string> referents;
  };
  for (Case const& c : std::vector<Case>{
           // Only one of the two uris in each sentence: no bound.
           {{{"City", {1, 1}}, {"Town", {4, 4}}}, {"Ann", "X"}},
           // Both, Town inside City's span.
           {{{"City", {4, 5}}, {"Town", {5, 5}}}, {}},
           // Town apart from City but covered by a later City.
           {{{"City", {1, 1}}, {"Town", {2, 2}}, {"City", {1, 3}}}, {"X"}},
       }) {
    domfix::DocBuilder doc("Ann Rome Oslo Bergen\nX Y he");
    doc.concept("Person", 0, 0);
    doc.concept("Person", 4, 4);
    for (auto const& [uri, span] : c.concepts) doc.concept(uri, span.first, span.second);
    // Scope "-1:0" spans both sentences; "City:Town" names two uris, and a sentence bounds the
    // window only when a City span covers a Town.
    Concept* he = with(doc.concept("zek::anaphora", 6, 6),
                       {{"scope", "-1:0"}, {"concept", "Person"}, {"except", "City:Town"}});
    SCOPED_TRACE(::testing::PrintToString(c.referents));
    qor::anaphora::mark_candidate(qor::runtime::Context(&doc.blackboard(), he));
    EXPECT_EQ(referents(doc), c.referents);
  }
}

TEST_F(AnaphoraTest, ResolvedConceptCopiesTheReferent) {
  with(bob_, {{"gender", "male"}, {"_src", "x"}});
  auto shared = std::make_shared<qor::Attributes>();
  ann_->attributes.shared_attributes = shared;
  with(ann_, {{"role", "host"}}, qor::kSharedIfAny);
  // From the third sentence, "-1:-1" reaches only the second, giving Bob; "-2:-2" below reaches
  // only the first, giving Ann.
  Concept* he = call(doc_, 4, 4, {{"scope", "-1:-1"}, {"concept", "Person"}});
  Concept* too = call(doc_, 9, 9, {{"scope", "-2:-2"}, {"concept", "Person"}});
  qor::anaphora::apply(&doc_.blackboard());

  // Without a shared store the canonical text lands in the new concept's
  // own list.
  ASSERT_THAT(resolved(he), ElementsAre("Person=Bob"));
  Concept const* he_person = resolutions(he).front();
  // The new concept ends where the call ends and carries the referent's attributes, "_src"
  // included.
  EXPECT_EQ(he_person->end_offset, he->end_offset);
  EXPECT_EQ(he_person->get_attribute("gender"), "male");
  EXPECT_EQ(he_person->get_attribute("_src"), "x");
  EXPECT_EQ(he_person->attributes.shared_attributes, nullptr);
  // The referent itself gains no canonical attribute here.
  EXPECT_FALSE(bob_->has_attribute("canonical"));

  // With one, the canonical text is shared with the referent.
  ASSERT_THAT(resolved(too), ElementsAre("Person=Ann"));
  Concept const* too_person = resolutions(too).front();
  EXPECT_EQ(too_person->attributes.shared_attributes, shared);
  EXPECT_FALSE(too_person->attributes.attributes.has_attribute("canonical"));
  EXPECT_EQ(too_person->get_attribute("role"), "host");
  // Through the shared store, the canonical text written for the copy is visible on Ann as well.
  EXPECT_EQ(ann_->get_attribute("canonical"), "Ann");

  // The calls stay, live.
  EXPECT_FALSE(he->state.test(Concept::deleted));
  EXPECT_FALSE(too->state.test(Concept::deleted));
}

// Records each insertion and passes it on, or refuses the uris of `refuse`.
class RecordingCollector : public qor::IAddConcept {
 public:
  RecordingCollector(std::shared_ptr<qor::IAddConcept> inner, std::string refuse)
      : inner_(std::move(inner)), refuse_(std::move(refuse)) {}

  qor::Concept* operator()(qor::RawPtrIterator first, qor::RawPtrIterator last,
                           std::string const& uri, std::string const& attributes,
                           qor::Concept* parent, std::string const& rule_id) override {
    // Iterator calls are turned into pointer calls, so both overloads are recorded in one place.
    return (*this)(first.get(), last.get(), uri, attributes, parent, rule_id);
  }
  qor::Concept* operator()(qor::Annotation const* first, qor::Annotation const* last,
                           std::string const& uri, std::string const& attributes,
                           qor::Concept* parent, std::string const& rule_id) override {
    // Each line reads the uri, the two begin offsets, the attribute text, whether a parent was
    // given, and the rule id.
    calls.push_back(uri + " " + std::to_string(first->begin_offset) + "-" +
                    std::to_string(last->begin_offset) + " [" + attributes + "] " +
                    (parent == nullptr ? "orphan" : "parent") + " " + rule_id);
    // Returning nullptr refuses the insertion; the refused call is still recorded above.
    if (uri == refuse_) return nullptr;
    return (*inner_)(first, last, uri, attributes, parent, rule_id);
  }

  std::vector<std::string> calls;

 private:
  std::shared_ptr<qor::IAddConcept> inner_;
  std::string refuse_;
};

TEST_F(AnaphoraTest, InsertionOverTheAnaphorAndRefusals) {
  doc_.concept("City", 3, 3);
  // The recorder wraps the blackboard's own collector, so accepted concepts are still inserted.
  auto recorder = std::make_shared<RecordingCollector>(doc_.blackboard().collector, "City");
  doc_.blackboard().collector = recorder;
  Concept* it = call(doc_, 4, 4, {{"scope", "-1:0"}, {"concept", "City"}});
  Concept* him = call(doc_, 8, 9, {{"scope", "0:0"}, {"concept", "Person"}});
  qor::anaphora::apply(&doc_.blackboard());
  // The refused City leaves "he" unresolved; "him too" is still resolved.
  EXPECT_THAT(recorder->calls, ElementsAre("City 17-19 [] orphan anaphora",
                                           "Person 31-38 [] orphan anaphora"));
  // With City refused, "he" gets no concept, yet the later group still resolves.
  EXPECT_THAT(resolved(it), IsEmpty());
  EXPECT_THAT(resolved(him), ElementsAre("Person=Cy"));
}

TEST_F(AnaphoraTest, CallsOnOneOffsetFormOneGroup) {
  with(ann_, {{"gender", "male"}});
  with(cy_, {{"gender", "female"}});
  // Alone, the 0:0 window would give Cy, who scores -0.1.
  Concept* him = call(doc_, 8, 8,
                      {{"scope", "0:0"}, {"concept", "Person"}, {"relevancy", "gender:male:1"}});
  // Same begin offset as `him`, so both calls form one group; the -2:0 window adds Ann, who scores
  // 1.
  Concept* him_too = call(doc_, 8, 9,
                          {{"scope", "-2:0"}, {"concept", "Person"}, {"relevancy", "gender:male:1"}});
  qor::anaphora::apply(&doc_.blackboard());
  // Ann (only in the wider window) beats Cy: one concept, over the call that
  // found her.
  EXPECT_THAT(resolved(him), ElementsAre("Person=Ann"));
  // The one concept ends at token 9, the end of the call whose window found Ann.
  EXPECT_EQ(resolutions(him).front()->end_offset, him_too->end_offset);
}

TEST_F(AnaphoraTest, QueuedCallsAreRecordedWhenTheQueueRuns) {
  Concept* him = with(doc_.concept("zek::anaphora", 8, 8), {{"scope", "0:0"}, {"concept", "Person"}});
  // apply_function only queues the call: no store exists until the delayed functions run.
  qor::apply_function(doc_.blackboard(), qor::runtime::Context(&doc_.blackboard(), him));
  EXPECT_EQ(doc_.blackboard().anaphora_store, nullptr);
  qor::apply_delayed_functions(doc_.blackboard());
  ASSERT_EQ(store(doc_).contexts.size(), 1u);
  EXPECT_EQ(store(doc_).contexts.front().concept, him);
  // A context without a concept records nothing.
  EXPECT_EQ(qor::anaphora::Handler()(qor::runtime::Context(&doc_.blackboard())), "return : true ");
  EXPECT_EQ(store(doc_).contexts.size(), 1u);
}

TEST_F(AnaphoraTest, LaterPassResolvesTheCallsAgainWithoutOldCandidates) {
  // A "$" concept on Cy's token 6 is the referent for "it".
  doc_.concept("$tmp", 6, 6);
  Concept* it = call(doc_, 8, 8, {{"scope", "0:0"}, {"concept", "$tmp"}});
  Concept* he = call(doc_, 4, 4, {{"scope", "-1:0"}, {"concept", "Person"}});
  qor::anaphora::apply(&doc_.blackboard());
  EXPECT_THAT(resolved(it), ElementsAre("$tmp=Cy"));
  // apply empties the candidates once the calls are resolved; the contexts stay for later passes.
  EXPECT_THAT(store(doc_).candidates, IsEmpty());

  // The domain run removes the "$" concepts, the referent among them; the
  // next pass must not reach it.
  qor::remove_intermediate_concepts(doc_.blackboard());
  qor::purge_deleted_concepts(doc_.blackboard());
  // Bob is deleted and "ran" on token 3 becomes a Person, so the second pass finds a different
  // referent for "he".
  bob_->state.set(Concept::deleted);
  doc_.concept("Person", 3, 3);
  qor::anaphora::apply(&doc_.blackboard());
  EXPECT_THAT(resolved(it), IsEmpty());
  // "he" is resolved again, to the referent now there: the concept of the
  // first pass, updated.
  EXPECT_THAT(resolved(he), ElementsAre("Person=ran"));
  EXPECT_EQ(store(doc_).contexts.size(), 2u);
}

TEST(AnaphoraCompareTest, PrefixIgnoringAsciiCase) {
  struct Case {
    char const* lhs;
    char const* rhs;
    bool equal;
  };
  for (Case const& c : std::vector<Case>{
           {"ab", "ABc", true},
           {"abc", "ab", false},
           {"", "", true},
           {"", "x", true},
           {"Ab", "aB", true},
           {"ab", "ac", false},
           {"\xC3\xA9", "\xC3\x89", false},  // é, É: only ASCII letters fold
           {"[", "{", false},
       }) {
    // lhs must be a prefix of rhs, with ASCII letters compared regardless of case. "ab" fits
    // "ABc", "abc" is longer than "ab", and an empty lhs fits anything. "[" and "{" differ
    // although their codes differ only by the case bit.
    EXPECT_EQ(qor::anaphora::compare_is(c.lhs, c.rhs), c.equal) << c.lhs << " / " << c.rhs;
  }
}

}  // namespace
