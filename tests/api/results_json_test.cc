/*
 * Checks what the results writers make of documents built in memory. WrittenDocument puts
 * sentences, tokens and concepts on a blackboard; results() and internal_results() write the whole
 * document, and a json_object_printer writes a single record. Each record starts with a kind code
 * (1 for a sentence, 2 for a concept, 3 for a token), then its begin and end offsets. The public
 * results drop concepts that the annotation filter rejects and carry no flag objects, while the
 * internal results keep every concept, add its flags and append a streams list. Later tests cover
 * offsets, instance attributes, escaping and a stream that stops taking bytes.
 */
#include "api/results_json.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/internal_results_json.h"
#include "api/json_filters.h"
#include "api/json_printer.h"
#include "document/offset_table.h"
#include "document/stream_collection.h"
#include "entities/instance.h"
#include "entities/instances.h"
#include "support/written_document.h"

namespace {

using qor::Concept;
using zentak_test::WrittenDocument;

// "John Zorvex" as analysis and a domain leave it: the sentence concept
// first, an exported Person, two capitalised proper nouns.
void add_john_zorvex(WrittenDocument& document) {
  // The sentence spans bytes 0 to 11, the byte length of "John Zorvex".
  qor::Sentence* sentence = document.sentence(0, 11);
  // This concept has no import flag, so the default filter leaves it out of the public results.
  Concept* sentence_concept = document.concept(sentence, "Sentence", 0, 11);
  // The import flag is what lets the default annotation filter write Person into the public
  // results, as ConceptFilters shows.
  Concept* person = document.concept(sentence, "Person", 0, 11, {Concept::import});
  person->add("gender", "male", qor::kSharedIfAny);
  // Each token ends at its begin plus its literal's byte length: John covers 0 to 4 and Zorvex
  // covers 5 to 11.
  for (auto [literal, begin] : {std::pair<char const*, std::uint32_t>{"John", 0}, {"Zorvex", 5}}) {
    qor::Token* token = document.token(
        sentence, literal, begin, begin + static_cast<std::uint32_t>(std::string(literal).size()));
    token->properties.insert("init-cap");
    // Each token gets one reading with part of speech Prop and its literal as stem; the writers
    // print it as [stem, pos] and leave out the weight.
    token->morph_data.emplace_back("Prop", literal, 0.0);
  }
  // Both concepts end at offset 11, so one end annotation lists them both, and each concept points
  // back to it.
  auto* end = new qor::EndAnnotation(11);
  end->add(person);
  end->add(sentence_concept);
  person->end_annotation = sentence_concept->end_annotation = end;
  sentence->annotations.push_back(end);
  // The end of stream at 11 follows the end annotation in the sentence's list.
  sentence->annotations.push_back(new qor::EndOfStream(11));
}

// The document's own id is written before language, with its quote escaped again, while an id in
// the analyzer options never reaches the results. An empty document writes its sentence list as "[
// ]", with the space.
TEST(ResultsJsonTest, EmptyDocument) {
  struct Case {
    char const* document_options;
    char const* analyzer_options;
    std::string json;
  } const cases[] = {
      {"{}", "{}", R"({"language":"en","sentences":[ ]})"},
      {R"({"id":"a\"b"})", "{}", R"({"id":"a\"b","language":"en","sentences":[ ]})"},
      {"{}", R"({"id":"analyzer"})", R"({"language":"en","sentences":[ ]})"},
  };
  for (auto const& c : cases) {
    WrittenDocument document(c.document_options, c.analyzer_options);
    EXPECT_EQ(document.results(), c.json) << c.document_options << c.analyzer_options;
  }
}

// The "asi" stream collection does not exist until internal_results runs. Writing creates it with
// seven empty streams of type 0, and none of them is written, so the streams list stays empty.
TEST(ResultsJsonTest, InternalResultsOfAnEmptyDocumentStoreEmptyStreams) {
  WrittenDocument document;
  auto& named = document.blackboard().named_objects;
  EXPECT_EQ(named.get<qor::stream_collection_type>("asi"), nullptr);
  EXPECT_EQ(document.internal_results(), R"({"sentences":[ ],"streams" : []})");
  auto const streams = named.get<qor::stream_collection_type>("asi");
  ASSERT_NE(streams, nullptr);
  ASSERT_EQ(streams->size(), 7u);
  for (auto const& stream : *streams) {
    EXPECT_EQ(stream.stream_type, 0);
    EXPECT_EQ(stream.text, "");
  }
}

// The internal results differ in two ways here: they also write the Sentence concept, which lacks
// the import flag, and every concept gets a sixth element, its flag object, where import shows as
// "import":["true"].
TEST(ResultsJsonTest, JohnZorvex) {
  WrittenDocument document;
  add_john_zorvex(document);
  EXPECT_EQ(document.results(),
            R"({"language":"en","sentences":[ [1,0,11,[[2,0,11,"Person",{"gender":["male"]}],)"
            R"([3,0,4,"John",["init-cap"],[["John", "Prop"]]],)"
            R"([3,5,11,"Zorvex",["init-cap"],[["Zorvex", "Prop"]]]]]]})");
  EXPECT_EQ(document.internal_results(),
            R"({"sentences":[ [1,0,11,[[2,0,11,"Sentence",{},{}],)"
            R"([2,0,11,"Person",{"gender":["male"]},{"import":["true"]}],)"
            R"([3,0,4,"John",["init-cap"],[["John", "Prop"]]],)"
            R"([3,5,11,"Zorvex",["init-cap"],[["Zorvex", "Prop"]]]]]],"streams" : []})");
}

// The sentence list opens with "[ ", yet its sentence records are joined by a bare comma.
TEST(ResultsJsonTest, SentencesAreSeparatedByCommas) {
  WrittenDocument document;
  document.token(document.sentence(0, 1), "a", 0, 1);
  document.token(document.sentence(2, 3), "b", 2, 3);
  EXPECT_EQ(document.results(), R"({"language":"en","sentences":[ )"
                                R"([1,0,1,[[3,0,1,"a",[],[]]]],[1,2,3,[[3,2,3,"b",[],[]]]]]})");
}

// The records of one token or concept, written by a printer alone.
class RecordTest : public ::testing::Test {
 protected:
  // Token records carry no flag object, so the printer is built without flags.
  std::string write(qor::Token const& token) {
    std::ostringstream out;
    printer(out)(token);
    return out.str();
  }
  // With flags set, the printer adds the concept's flag object after its attributes.
  std::string write(Concept& concept, bool flags = false) {
    std::ostringstream out;
    printer(out, flags)(concept);
    return out.str();
  }
  // The printer reads the fixture document's blackboard, maps offsets through a UTF-8 mapper and
  // uses that blackboard's concept filter; flags decides whether concept records end with a flag
  // object.
  qor::v2::json_object_printer printer(std::ostream& out, bool flags = false) {
    return qor::v2::json_object_printer(document_.blackboard(), out, qor::v2::Utf8Mapper(),
                                        qor::v2::get_filter(document_.blackboard()),
                                        qor::v2::json_printer_attribute_filter_none(), flags);
  }

  WrittenDocument document_;
};

TEST_F(RecordTest, Tokens) {
  qor::Token bare("x", 0, 1);
  // A bare token writes empty property and reading lists.
  EXPECT_EQ(write(bare), R"([3,0,1,"x",[],[]])");

  qor::Token token("dogs", 0, 4);
  // The empty property and "_p" are dropped, leaving init-cap and nf in the output.
  token.properties = {"", "_p", "init-cap", "nf"};
  qor::MorphData dog("Nn", "dog", 0.5);
  // Of the features, "+pl" and the empty one are written and "_x" is dropped; unlike an empty
  // property, an empty feature survives.
  dog.features = {"+pl", "_x", ""};
  token.morph_data.push_back(dog);
  qor::MorphData house("Nn", "Haust\xc3\xbcr", 0.0);
  // A reading with components writes them as a nested list of [stem, pos] pairs after its part of
  // speech, and the multibyte ü passes through unescaped.
  house.components.emplace_back("Nn", "Haus", 0.0);
  house.components.emplace_back("Nn", "T\xc3\xbcr", 0.0);
  token.morph_data.push_back(house);
  EXPECT_EQ(write(token),
            "[3,0,4,\"dogs\",[\"init-cap\",\"nf\"],"
            "[[\"dog\", \"Nn\",\"+pl\",\"\"],"
            "[\"Haust\xc3\xbcr\", \"Nn\",[[\"Haus\", \"Nn\"],[\"T\xc3\xbcr\", \"Nn\"]]]]]");
}

TEST_F(RecordTest, ConceptAttributes) {
  Concept bare("Person", 0, 4);
  EXPECT_EQ(write(bare), R"([2,0,4,"Person",{}])");

  // The values of one key gather into one array, and keys come out in the order a, b.
  Concept grouped("C", 0, 4);
  for (auto [key, value] : {std::pair<char const*, char const*>{"a", "1"}, {"a", "2"}, {"b", "3"}})
    grouped.add(key, value, qor::kSharedIfAny);
  EXPECT_EQ(write(grouped), R"([2,0,4,"C",{"a":["1","2"],"b":["3"]}])");

  Concept keys("C", 0, 4);
  // Keys starting with "_" or "inherit_" are dropped by default, so only k remains.
  for (char const* key : {"_x", "inherit_y", "k"}) keys.add(key, "1", qor::kSharedIfAny);
  EXPECT_EQ(write(keys), R"([2,0,4,"C",{"k":["1"]}])");
  // With the analyzer option dbg set to rule_info, "_x" is written, yet "inherit_y" is still
  // dropped.
  WrittenDocument debug("{}", R"({"dbg":"rule_info"})");
  std::ostringstream out;
  qor::v2::json_object_printer(debug.blackboard(), out, qor::v2::Utf8Mapper(),
                               qor::v2::get_filter(debug.blackboard()),
                               qor::v2::json_printer_attribute_filter_none(), false)(keys);
  EXPECT_EQ(out.str(), R"([2,0,4,"C",{"_x":["1"],"k":["1"]}])");
}

// The flag object names only the bits that are set, in a fixed order rather than the order of the
// set calls: deleted comes before import.
TEST_F(RecordTest, FlagObjectInBitOrder) {
  Concept concept("C", 0, 4);
  EXPECT_EQ(write(concept, true), R"([2,0,4,"C",{},{}])");
  concept.state.set(Concept::import).set(Concept::deleted);
  EXPECT_EQ(write(concept, true), R"([2,0,4,"C",{},{"deleted":["true"],"import":["true"]}])");
  // Setting every bit writes all six names in that same order.
  concept.state.set();
  EXPECT_EQ(write(concept, true),
            R"([2,0,4,"C",{},{"deleted":["true"],"shorted_match":["true"],"import":["true"],)"
            R"("filtered":["true"],"to_resolve":["true"],"to_delete":["true"]}])");
}

// When the sentence's first concept has attributes of its own, the public results drop the concept
// but append its attributes as a fifth element of the sentence record; "_rule" is dropped there as
// everywhere.
TEST(ResultsJsonTest, SentenceAttributesOfAFirstConceptWithOwnAttributes) {
  WrittenDocument document;
  qor::Sentence* sentence = document.sentence(0, 4);
  Concept* first = document.concept(sentence, "Sentence", 0, 4);
  document.token(sentence, "word", 0, 4);
  first->add("_rule", "r1", qor::kSharedIfAny);
  first->add("topic", "pets", qor::kSharedIfAny);
  EXPECT_EQ(document.results(), R"({"language":"en","sentences":[ )"
                                R"([1,0,4,[[3,0,4,"word",[],[]]],{"topic":["pets"]}]]})");
  // The internal results keep the concept itself, with the same filtered attributes and an empty
  // flag object.
  EXPECT_EQ(document.internal_results(),
            R"({"sentences":[ [1,0,4,[[2,0,4,"Sentence",{"topic":["pets"]},{}],)"
            R"([3,0,4,"word",[],[]]]]],"streams" : []})");

  // Only shared pairs: no sentence attribute object.
  first->attributes.attributes.clear();
  first->attributes.shared_attributes = std::make_shared<qor::Attributes>();
  first->attributes.shared_attributes->add("topic", "pets");
  EXPECT_EQ(document.results(),
            R"({"language":"en","sentences":[ [1,0,4,[[3,0,4,"word",[],[]]]]]})");
}

// Each case says whether the concept is written under the default, __compiler__ and __debug__
// filters. The default keeps only Person with import alone. __compiler__ also keeps concepts
// without import, a "$" name and a deleted zek::filter, but not an imported deleted Person or
// ":x". __debug__ keeps all of them.
TEST(ResultsJsonTest, ConceptFilters) {
  struct Case {
    char const* uri;
    std::initializer_list<Concept::StateBit> flags;
    bool by_default, compiler, debug;
  } const cases[] = {
      {"Person", {Concept::import}, true, true, true},
      {"Person", {}, false, true, true},
      {"Person", {Concept::import, Concept::deleted}, false, false, true},
      {"$tmp", {Concept::import}, false, true, true},
      {"zek::filter", {Concept::deleted}, false, true, true},
      {":x", {}, false, false, true},
  };
  struct Filter {
    char const* options;
    // This points to the Case member holding this filter's expectation; the unknown filter name
    // "other" uses the default column.
    bool Case::*written;
  } const filters[] = {
      {"{}", &Case::by_default},
      {R"({"annotation_filter":"__compiler__"})", &Case::compiler},
      {R"({"annotation_filter":"__debug__"})", &Case::debug},
      {R"({"annotation_filter":"other"})", &Case::by_default},
  };
  for (auto const& filter : filters) {
    for (auto const& c : cases) {
      WrittenDocument document(filter.options);
      qor::Sentence* sentence = document.sentence(0, 1);
      document.token(sentence, "a", 0, 1);
      document.concept(sentence, c.uri, 0, 1, c.flags);
      // The expected record ends right after the empty attribute object, since the public results
      // carry no flag object.
      std::string const record = "[2,0,1,\"" + std::string(c.uri) + "\",{}]";
      EXPECT_EQ(document.results().find(record) != std::string::npos, c.*filter.written)
          << filter.options << " " << c.uri << " " << c.flags.size();
      // The internal results hold every concept, whatever the filter.
      EXPECT_NE(document.internal_results().find("[2,0,1,\"" + std::string(c.uri) + "\""),
                std::string::npos);
    }
  }
}

TEST(ResultsJsonTest, Offsets) {
  // The text is é (two bytes), a space and a, so the token a sits at bytes 3 to 4 but at
  // characters 2 to 3.
  std::string const text = "\xc3\xa9 a";
  struct Case {
    char const* options;
    bool table;
    char const* record;
  } const cases[] = {
      {"{}", true, R"([3,3,4,"a")"},
      {R"({"unicode_offset":"true"})", true, R"([3,2,3,"a")"},
      {R"({"unicode_offset":"true","input_type":"text"})", true, R"([3,2,3,"a")"},
      {R"({"unicode_offset":"true","input_type":"json"})", true, R"([3,3,4,"a")"},
      {R"({"unicode_offset":"true"})", false, R"([3,3,4,"a")"},
  };
  // Character offsets are written only when unicode_offset is set, the input type is not json and
  // an offset table exists; every other case writes byte offsets.
  for (auto const& c : cases) {
    WrittenDocument document(c.options, "{}", text);
    if (c.table) {
      // The table is built from the same text, so byte offsets map to character offsets.
      document.blackboard().offset_table = qor::generate_offset_mappings(text.data(), text.size());
    }
    document.token(document.sentence(0, 4), "a", 3, 4);
    EXPECT_NE(document.results().find(c.record), std::string::npos) << c.options << c.table;
  }

  // An offset past the table maps to the text's character count.
  WrittenDocument past(R"({"unicode_offset":"true"})", "{}", text);
  past.blackboard().offset_table = qor::generate_offset_mappings(text.data(), text.size());
  // The text holds three characters, so the ends 9 of both the sentence and the token become 3,
  // while the begins 0 and 3 become 0 and 2.
  past.token(past.sentence(0, 9), "a", 3, 9);
  EXPECT_NE(past.results().find(R"([1,0,3,[[3,2,3,"a")"), std::string::npos) << past.results();
}

TEST(ResultsJsonTest, Streams) {
  WrittenDocument document;
  // get_stream_collection hands back the blackboard's stream collection, indexed here by stream
  // type.
  auto& streams = qor::get_stream_collection(document.blackboard());
  streams[qor::literal].stream_type = qor::literal;
  streams[qor::literal].text = "a\nb";
  streams[qor::canonical].stream_type = qor::canonical;
  streams[qor::canonical].text = "x";
  // Only the two streams filled in appear, each naming its type and text, with the newline
  // escaped.
  EXPECT_EQ(document.internal_results(),
            R"({"sentences":[ ],"streams" : [{ "type":"literal","text":"a\nb"},)"
            R"({ "type":"canonical","text":"x"}]})");
}

// An instance store that knows one instance, for every concept.
class OneInstanceStore : public qor::instances::short_term::Store {
 public:
  // Records each concept asked about and hands back the one shared instance, whatever the concept.
  std::shared_ptr<qor::instances::Instance> get_instance(qor::Blackboard&,
                                                         Concept const* concept) override {
    asked.push_back(concept->uri);
    return instance;
  }
  std::shared_ptr<qor::instances::Instance> instance = std::make_shared<qor::instances::Instance>();
  // Holds the URIs in the order the writer asked for them.
  std::vector<std::string> asked;
};

// The store is asked about each written concept that carries a lid or a did, and the instance's
// attributes are written for that concept.
TEST(ResultsJsonTest, ConceptsTakeTheAttributesOfTheirInstance) {
  WrittenDocument document;
  auto store = std::make_shared<OneInstanceStore>();
  store->instance->add("gender", "female", qor::kSharedIfAny);
  document.blackboard().short_term_store = store;
  qor::Sentence* sentence = document.sentence(0, 4);
  // This concept has a lid but no import flag, so the filter leaves it out and it is never looked
  // up.
  document.concept(sentence, "Sentence", 0, 4)->lid = 2;
  Concept* mention = document.concept(sentence, "Person", 0, 4, {Concept::import});
  mention->lid = 1;
  Concept* key_only = document.concept(sentence, "Org", 0, 4, {Concept::import});
  // A did alone is enough to get the concept looked up.
  key_only->did = "org-1";
  document.concept(sentence, "City", 0, 4, {Concept::import});  // no instance mark

  EXPECT_EQ(document.results(),
            R"({"language":"en","sentences":[ [1,0,4,[[2,0,4,"Person",{"gender":["female"]}],)"
            R"([2,0,4,"Org",{"gender":["female"]}],[2,0,4,"City",{}]]]]})");
  // Concepts that the filter leaves out or that carry no mark are not looked up.
  EXPECT_EQ(store->asked, (std::vector<std::string>{"Person", "Org"}));
  // Writing the results also stored the instance's attribute on the concept itself.
  EXPECT_EQ(mention->get_attribute("gender"), "female");
}

// A mention that shares its instance's list already shows it once.
TEST(ResultsJsonTest, MentionSharingItsInstanceListShowsItOnce) {
  WrittenDocument document;
  auto store = std::make_shared<OneInstanceStore>();
  store->instance->add("gender", "female", qor::kSharedIfAny);
  document.blackboard().short_term_store = store;
  Concept* mention = document.concept(document.sentence(0, 4), "Person", 0, 4, {Concept::import});
  mention->lid = 1;
  // The mention and the instance now hold one shared attribute list.
  mention->attributes.shared_attributes = store->instance->shared_attributes;
  // The gender is written once, and the instance's list still has one pair, so merging the
  // instance into the mention added no duplicate.
  EXPECT_EQ(document.results(),
            R"({"language":"en","sentences":[ [1,0,4,[[2,0,4,"Person",{"gender":["female"]}]]]]})");
  EXPECT_EQ(store->instance->shared_attributes->size(), 1u);
}

// Texts come from clients and from JSON read back: whatever they hold, the
// results stay one well-formed JSON text whose strings read back as written.
TEST(ResultsJsonTest, EveryTextIsEscaped) {
  // These thirteen bytes hold a quote, a backslash, a newline, \x01, a slash, DEL, a two-byte é,
  // an embedded NUL and z; the length is passed so the NUL does not end the string.
  std::string const nasty = std::string("q\"b\\c\n\x01/\x7f\xc3\xa9\0z", 13);
  WrittenDocument document(R"({"id":"i\"d"})");
  document.blackboard().language = nasty;
  qor::Sentence* sentence = document.sentence(0, 4);
  // This URI is shaped to close its own record and open another; read back, it must stay one
  // string inside the concept record.
  Concept* injected = document.concept(sentence, R"(X",{}],[2,0,4,"Y)", 0, 4, {Concept::import});
  injected->add(nasty, nasty, qor::kSharedIfAny);
  qor::Token* token = document.token(sentence, nasty, 0, 4);
  token->properties.insert(nasty);
  qor::MorphData reading(nasty, nasty, 0.0);
  reading.features = {nasty};
  reading.components.emplace_back(nasty, nasty, 0.0);
  token->morph_data.push_back(reading);
  // 0xff can never appear in well-formed UTF-8.
  document.token(sentence, "bad\xff.", 0, 4);

  auto const json = nlohmann::json::parse(document.results());
  EXPECT_EQ(json["id"], "i\"d");
  EXPECT_EQ(json["language"], nasty);
  // Element 3 of the first sentence record is its member list: the concept, the nasty token and
  // the bad token.
  auto const& members = json["sentences"][0][3];
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0][3], R"(X",{}],[2,0,4,"Y)");
  EXPECT_EQ(members[0][4][nasty], nlohmann::json::array({nasty}));
  auto const& token_record = members[1];
  EXPECT_EQ(token_record[3], nasty);
  EXPECT_EQ(token_record[4], nlohmann::json::array({nasty}));
  using Json = nlohmann::json;
  // The reading reads back as stem, part of speech, its one feature, then the component list
  // holding one [stem, pos] pair.
  EXPECT_EQ(token_record[5],
            Json::array(
                {Json::array({nasty, nasty, nasty, Json::array({Json::array({nasty, nasty})})})}));
  // Ill-formed UTF-8 reads back with U+FFFD in its place.
  EXPECT_EQ(members[2][3], "bad\xef\xbf\xbd.");
}

// Every single byte as a literal: ASCII reads back as itself, a lone byte
// from 0x80 up (never well-formed UTF-8) as U+FFFD.
TEST(ResultsJsonTest, EveryByteReadsBack) {
  WrittenDocument document;
  qor::Sentence* sentence = document.sentence(0, 256);
  // One sentence holds 256 one-byte tokens, byte 0 included, all at offsets 0 to 1.
  for (int byte = 0; byte < 256; ++byte) {
    document.token(sentence, std::string(1, static_cast<char>(byte)), 0, 1);
  }
  auto const members = nlohmann::json::parse(document.results())["sentences"][0][3];
  ASSERT_EQ(members.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(members[byte][3],
              byte < 0x80 ? std::string(1, static_cast<char>(byte)) : "\xef\xbf\xbd")
        << byte;
  }
}

// Takes `room` bytes, then refuses every byte.
class FullBuffer : public std::streambuf {
 public:
  // No put area is ever set, so each character written goes through overflow one at a time.
  explicit FullBuffer(std::size_t room) : room_(room) {}
  std::string taken;

 protected:
  int_type overflow(int_type c) override {
    // Returning eof once the room is used up makes the ostream set badbit.
    if (traits_type::eq_int_type(c, traits_type::eof()) || taken.size() == room_)
      return traits_type::eof();
    taken.push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::size_t room_;
};

// For each room, the writer must stop with exactly the first room bytes of the full results and
// leave the stream bad.
TEST(ResultsJsonTest, AFullStreamFailsThroughTheStreamState) {
  WrittenDocument document;
  add_john_zorvex(document);
  std::string const whole = document.results();
  for (std::size_t room : {std::size_t{0}, std::size_t{20}, whole.size() - 1}) {
    FullBuffer buffer(room);
    std::ostream out(&buffer);
    qor::stream_json_api_format(document.blackboard(), out);
    EXPECT_TRUE(out.bad()) << room;
    EXPECT_EQ(buffer.taken, whole.substr(0, room));

    FullBuffer throwing_buffer(room);
    std::ostream throwing(&throwing_buffer);
    // With badbit in the exception mask, the same failure must leave the writer as
    // std::ios_base::failure.
    throwing.exceptions(std::ios_base::badbit);
    EXPECT_THROW(qor::stream_json_api_format(document.blackboard(), throwing),
                 std::ios_base::failure)
        << room;
  }
  // With room for the whole text, nothing is refused and the stream stays good.
  FullBuffer roomy(whole.size());
  std::ostream out(&roomy);
  qor::stream_json_api_format(document.blackboard(), out);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(roomy.taken, whole);
}

}  // namespace
