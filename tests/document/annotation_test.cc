/*
 * Tests the annotation nodes of a document: the type tag and defaults each node gets from its
 * constructor, how tokens and concepts keep encoded ids, how end markers order their concepts, how
 * concepts add, remove and match attributes, and which node deletes which. The ownership tests
 * build sentences whose nodes are wrapped in Counted. Counted tallies each destruction in the
 * shared map destroyed under the node's own number. The tests that check the tally clear it first,
 * then delete a sentence, a collection or an unlinked member, and expect every number exactly
 * once. The encoded stream test clears every id of a two-sentence collection and checks that the
 * nodes themselves remain.
 */
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/annotation.h"
#include "foundation/logging.h"
#include "support/log_capture.h"

namespace {

using qor::Annotation;
using qor::Concept;
using qor::EndAnnotation;
using qor::Sentence;
using qor::Token;

// Construction alone sets the type tag, text and offsets. A new node starts with changed set, and
// a concept starts with no parents, no end marker and an empty state bitset.
TEST(AnnotationTest, EachNodeKnowsItsType) {
  Sentence sentence(0, 9);
  Token token("word", 0, 4);
  Concept concept("Person", 0, 9);
  EndAnnotation end(9);
  qor::EndOfStream eos(9);
  EXPECT_EQ(sentence.type, Annotation::kSentence);
  EXPECT_EQ(concept.type, Annotation::kConcept);
  EXPECT_EQ(token.type, Annotation::kToken);
  EXPECT_EQ(end.type, Annotation::kEndAnnotation);
  EXPECT_EQ(eos.type, Annotation::kEndOfStream);
  EXPECT_EQ(token.literal, "word");
  EXPECT_EQ(concept.uri, "Person");
  // The single offset of an end marker reads as its begin offset, and that of the end of stream as
  // its end offset.
  EXPECT_EQ(end.begin_offset, 9u);
  EXPECT_EQ(eos.end_offset, 9u);
  EXPECT_TRUE(sentence.changed);
  EXPECT_FALSE(concept.parents.has_value());
  EXPECT_EQ(concept.end_annotation, nullptr);
  EXPECT_TRUE(concept.state.none());
}

// push inserts in ascending order and keeps duplicates. Pushing 5, 3, 5 gives {3, 5, 5}, and a
// later 4 goes between 3 and the first 5 rather than at the end.
TEST(AnnotationTest, TokenIdsStayAscendingWithDuplicates) {
  Token token("x", 0, 1);
  for (unsigned id : {5u, 3u, 5u}) token.push(id);
  EXPECT_EQ(token.encoded_ids, (std::vector<std::uint32_t>{3, 5, 5}));
  EXPECT_FALSE(token.has(4));
  EXPECT_TRUE(token.has(5));
  EXPECT_TRUE(token.has(3));
  EXPECT_FALSE(token.has(6));
  token.push(4);
  EXPECT_EQ(token.encoded_ids, (std::vector<std::uint32_t>{3, 4, 5, 5}));
}

// A concept holds one id: each push replaces the last, so after 9 then 7 only 7 is held. The
// deleted bit makes has report false without touching encoded_id, and resetting the bit brings the
// id back.
TEST(AnnotationTest, ConceptCarriesOneIdUnlessDeleted) {
  Concept concept("Person", 0, 4);
  concept.push(9);
  concept.push(7);
  EXPECT_EQ(concept.encoded_id, 7u);
  EXPECT_TRUE(concept.has(7));
  EXPECT_FALSE(concept.has(9));
  concept.state.set(Concept::deleted);
  EXPECT_FALSE(concept.has(7));
  concept.state.reset(Concept::deleted);
  EXPECT_TRUE(concept.has(7));
}

// These node types ignore push, so has is false for any id and neither form of requires_match
// holds.
TEST(AnnotationTest, OtherNodesCarryNoIds) {
  Sentence sentence(0, 1);
  EndAnnotation end(1);
  qor::EndOfStream eos(1);
  for (Annotation* node : std::vector<Annotation*>{&sentence, &end, &eos}) {
    node->push(3);
    EXPECT_FALSE(node->has(3)) << node->type;
    EXPECT_FALSE(node->requires_match());
    EXPECT_FALSE(node->requires_match(true));
  }
  EXPECT_TRUE(sentence.encoded_ids.empty());
}

// add keeps concepts by decreasing begin offset, and ties sit in reverse order of adding. B begins
// at 10 and comes first, then C and A (both at 4, C added later), then D at 0.
TEST(AnnotationTest, EndMarkerKeepsConceptsByDecreasingBegin) {
  Concept first("A", 4, 20), wide("B", 10, 20), last("C", 4, 20), outer("D", 0, 20);
  EndAnnotation end(20);
  for (Concept* c : {&first, &wide, &last, &outer}) end.add(c);
  EXPECT_EQ(end.concepts, (std::vector<Annotation*>{&wide, &last, &first, &outer}));
}

TEST(AnnotationTest, ConceptAttributeOperationsChooseTheirLists) {
  Concept concept("Person", 0, 4);
  concept.attributes.shared_attributes = std::make_shared<qor::Attributes>();
  // With a shared list present, kSharedIfAny writes to it, while kOwnList writes to the concept's
  // own list. The name is therefore held twice, with two different values.
  EXPECT_TRUE(concept.add("name", "Anna", qor::kSharedIfAny));
  EXPECT_TRUE(concept.add("name", "Ann", qor::kOwnList));
  EXPECT_TRUE(concept.add({"_k", boost::any(std::string("1"))}, qor::kSharedIfAny));
  qor::Attributes list;
  list.add("age", "3");
  list.add("name", "Anna");
  // Merging counts only new pairs: age is new, but name=Anna is already in the shared list, so the
  // result is 1.
  EXPECT_EQ(concept.add(list, qor::kSharedIfAny), 1u);
  // The own list is read before the shared one.
  EXPECT_EQ(concept.get_attribute("name"), "Ann");
  EXPECT_TRUE(concept.has_attribute("age"));

  // remove_attributes drops only the own name, which uncovers the shared Anna.
  concept.remove_attributes("name");
  EXPECT_EQ(concept.get_attribute("name"), "Anna");
  concept.clear_attributes();
  // clear_attributes drops the _k pair added through kSharedIfAny, yet the shared name survives
  // it.
  EXPECT_FALSE(concept.has_attribute("_k"));
  EXPECT_TRUE(concept.has_attribute("name"));
  // A pattern removal reaches the shared list: /An+a/ matches Anna, the last name left.
  concept.remove_attribute("name", "/An+a/");
  EXPECT_FALSE(concept.has_attribute("name"));
}

// A condition starting with a double quote is a literal, and one starting with a slash is a
// pattern that must match the whole value. A concept matches when any value of the key passes,
// including values in its shared list.
TEST(ConceptMatchTest, LiteralAndPatternConditions) {
  Concept male("Person", 0, 4), males("Person", 0, 4), shared("Person", 0, 4);
  male.add("gender", "male", qor::kOwnList);
  males.add("gender", "males", qor::kOwnList);
  males.add("name", "male", qor::kOwnList);
  shared.add("gender", "female", qor::kOwnList);
  shared.attributes.shared_attributes = std::make_shared<qor::Attributes>();
  // The explicit length of 6 keeps the zero byte and the x inside the stored value.
  shared.add("gender", std::string("male\0x", 6), qor::kSharedIfAny);
  struct Case {
    std::string condition;
    bool male, males, shared;
  } const cases[] = {
      {"\"male", true, false, true},  // values count up to their first zero byte
      {"/ma.*", true, true, true},
      {"/ma", false, false, false},  // the whole value must match
      {"/.*male", true, false, true},
      {"\"", false, false, false},
      {"/", false, false, false},
  };
  for (auto const& c : cases) {
    auto const condition = std::make_pair(std::string("gender"), boost::any(c.condition));
    EXPECT_EQ(male.match(condition), c.male) << c.condition;
    EXPECT_EQ(males.match(condition), c.males) << c.condition;
    EXPECT_EQ(shared.match(condition), c.shared) << c.condition;
  }
  // A key the concept lacks never matches.
  EXPECT_FALSE(male.match({"sex", boost::any(std::string("\"male"))}));
  // A format value used as a condition is read through its resolved text, here the literal "male.
  EXPECT_TRUE(male.match({"gender", boost::any(qor::AttributeFormatValue{"{g}", "\"male"})}));
}

TEST(ConceptMatchTest, InvalidPatternIsReportedAndMatchesNothing) {
  Concept concept("Person", 0, 4);
  concept.add("gender", "ma(", qor::kOwnList);
  zentak_test::LogCapture const log;
  EXPECT_FALSE(concept.match({"gender", boost::any(std::string("/ma("))}));
  std::vector<std::string> const logged = log.texts(qor::wlog::kWarning);
  ASSERT_EQ(logged.size(), 1u);
  std::string const& printed = logged.front();
  // The warning shows the pattern between slashes, then the regex error in double quotes. The size
  // check proves the quoted error is not empty.
  EXPECT_EQ(printed.rfind("/ma(/ is not a valid regular expression: \"", 0), 0u) << printed;
  EXPECT_EQ(printed.back(), '"');
  EXPECT_GT(printed.size(), std::string("/ma(/ is not a valid regular expression: \"\"").size());
}

// Every node of the fixtures below counts its destruction under its own
// number, so that a node deleted twice or never shows in the tally.
std::map<int, int> destroyed;

// Wraps any node type so that its destructor adds one to destroyed under the number given first.
// The remaining arguments go to the node's own constructor.
template <typename Node>
class Counted : public Node {
 public:
  template <typename... Args>
  explicit Counted(int id, Args&&... args) : Node(std::forward<Args>(args)...), id_(id) {}
  ~Counted() override { ++destroyed[id_]; }

 private:
  int id_;
};

// "a Anna Lake b" as language processing lays it out, with a Person concept
// over the two middle tokens: Sentence, a, Person, Anna, Lake, end(Person),
// b, end(Sentence), end of stream. Numbers nodes from `next_id`.
Sentence* counted_sentence(std::uint32_t base, int& next_id) {
  // The sentence spans the 13 characters of "a Anna Lake b", starting at base.
  auto* sentence = new Counted<Sentence>(next_id++, base, base + 13);
  auto& members = sentence->annotations;
  auto* whole = new Counted<Concept>(next_id++, "Sentence", base, base + 13);
  auto* person = new Counted<Concept>(next_id++, "Person", base + 2, base + 11);
  auto* person_end = new Counted<EndAnnotation>(next_id++, base + 11);
  auto* whole_end = new Counted<EndAnnotation>(next_id++, base + 13);
  // Each concept points at its end marker, and the marker lists the concept back.
  person->end_annotation = person_end;
  person->parents.emplace(1, whole);
  person_end->add(person);
  whole->end_annotation = whole_end;
  whole_end->add(whole);
  // Because a shared list is present, the name is stored there and not on the concept itself.
  person->attributes.shared_attributes = std::make_shared<qor::Attributes>();
  person->add("name", "Anna Lake", qor::kSharedIfAny);

  // Anna gets a morph reading with a nested component, a property and an id, so deleting the
  // sentence also frees these inner members.
  auto* anna = new Counted<Token>(next_id++, "Anna", base + 2, base + 6);
  qor::MorphData reading;
  reading.stem = "Anna";
  reading.components.emplace_back();
  reading.components.back().components.emplace_back();
  anna->morph_data.push_back(reading);
  anna->properties.insert("nf");
  anna->push(0x10000003);

  // The nine members go in text order. whole_end and the end of stream share the offset base + 13,
  // and the end of stream comes last.
  members.push_back(whole);
  members.push_back(new Counted<Token>(next_id++, "a", base, base + 1));
  members.push_back(person);
  members.push_back(anna);
  members.push_back(new Counted<Token>(next_id++, "Lake", base + 7, base + 11));
  members.push_back(person_end);
  members.push_back(new Counted<Token>(next_id++, "b", base + 12, base + 13));
  members.push_back(whole_end);
  members.push_back(new Counted<qor::EndOfStream>(next_id++, base + 13));
  sentence->encoded_ids.insert(0x10000003);
  return sentence;
}

// Expects exactly node_count numbers in the tally, each seen once. A node never destroyed is
// missing from the map and fails the size check, and a node destroyed twice shows a count of 2.
void expect_each_destroyed_once(int node_count) {
  ASSERT_EQ(destroyed.size(), static_cast<size_t>(node_count));
  for (auto const& tally : destroyed) EXPECT_EQ(tally.second, 1) << "node " << tally.first;
}

TEST(AnnotationOwnershipTest, SentenceDeletesEveryMemberOnce) {
  destroyed.clear();
  int next_id = 0;
  delete counted_sentence(0, next_id);
  // One sentence makes ten numbered nodes: itself and its nine members.
  EXPECT_EQ(next_id, 10);
  expect_each_destroyed_once(next_id);
}

// Two full sentences at 0 and 14 plus an empty one at 28 make 21 nodes. None of them may die
// before the collection goes out of scope.
TEST(AnnotationOwnershipTest, CollectionDeletesEverySentenceAndItsMembersOnce) {
  destroyed.clear();
  int next_id = 0;
  {
    qor::AnnotationCollection document;
    document.push_back(counted_sentence(0, next_id));
    document.push_back(counted_sentence(14, next_id));
    document.push_back(new Counted<Sentence>(next_id++, 28, 28));
    EXPECT_TRUE(destroyed.empty());
  }
  expect_each_destroyed_once(next_id);
}

TEST(AnnotationOwnershipTest, UnlinkedMemberIsNoLongerOwned) {
  destroyed.clear();
  int next_id = 0;
  std::unique_ptr<Sentence> sentence(counted_sentence(0, next_id));
  // The fifth member from the head: Sentence concept, a, Person, Anna, Lake.
  Annotation* lake = sentence->annotations.head->next->next->next->next;
  ASSERT_EQ(static_cast<Token*>(lake)->literal, "Lake");
  // Once unlinked, Lake no longer belongs to the sentence. Resetting the sentence destroys every
  // node but Lake, and kept then destroys Lake to complete the tally.
  sentence->annotations.unlink(lake);
  std::unique_ptr<Annotation> kept(lake);
  sentence.reset();
  EXPECT_EQ(destroyed.size(), static_cast<size_t>(next_id - 1));
  kept.reset();
  expect_each_destroyed_once(next_id);
}

TEST(EncodedStreamTest, ClearingForgetsEveryIdAndKeepsEveryNode) {
  int next_id = 0;
  qor::AnnotationCollection document;
  for (std::uint32_t base : {0u, 14u}) {
    Sentence* sentence = counted_sentence(base, next_id);
    sentence->extra_encoded_ids.insert(0x20000005);
    // Tokens gain a second id, concepts take this one.
    for (Annotation& member : sentence->annotations) member.push(0x20000005);
    document.push_back(sentence);
  }
  // Clearing empties the ids of each sentence, including its extra ids. It also empties each
  // token's list and sets each concept's single id to 0.
  qor::clear_encoded_stream(document);
  int members = 0;
  for (Annotation& node : document) {
    auto const& sentence = static_cast<Sentence const&>(node);
    EXPECT_TRUE(sentence.encoded_ids.empty());
    EXPECT_TRUE(sentence.extra_encoded_ids.empty());
    for (Annotation const& member : sentence.annotations) {
      ++members;
      if (member.type == Annotation::kToken) {
        EXPECT_TRUE(static_cast<Token const&>(member).encoded_ids.empty());
      } else if (member.type == Annotation::kConcept) {
        EXPECT_EQ(static_cast<Concept const&>(member).encoded_id, 0u);
      }
    }
  }
  // Two sentences of nine members each: clearing removes ids, not nodes.
  EXPECT_EQ(members, 18);
}

TEST(AnnotationOwnershipTest, SentenceInfoViewsTheMemberList) {
  int next_id = 0;
  std::unique_ptr<Sentence> sentence(counted_sentence(0, next_id));
  // The info holds the sentence and a pointer to its member list, whose tail is the end of stream
  // pushed last.
  qor::SentenceInfo const info(sentence.get());
  EXPECT_EQ(info.sentence, sentence.get());
  EXPECT_EQ(info.annotations, &sentence->annotations);
  EXPECT_EQ(info.annotations->tail->type, Annotation::kEndOfStream);
}

}  // namespace
