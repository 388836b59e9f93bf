// The class wrapper's results reader: results JSON back into sentences,
// tokens, readings and concepts, and its refusals.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zentak/common.h"

namespace {

using zentak::common::Annotation;
using zentak::common::MorphData;
using zentak::common::RawPtrList;
using zentak::common::Sentence;
using zentak::common::Token;

// Every refusal message begins with this text, whatever its cause.
constexpr char kPrefix[] = "Invalid zek/json format,";
// This is the refusal text when the input has neither a sentences nor a document section.
constexpr char kMissing[] = "Invalid document object, missing 'sentence' section.";

// A list that owns what the reader appends.
struct Document {
  Document() = default;
  // Copying is deleted so that the nodes the reader appended are freed once only, by delete_nodes
  // in the destructor.
  Document(Document const&) = delete;
  ~Document() { zentak::common::delete_nodes(list); }

  // A top-level annotation that is not a sentence shows up as null, which the tests check for.
  std::vector<Sentence const*> sentences() const {
    std::vector<Sentence const*> result;
    for (Annotation const& annotation : list) {
      result.push_back(dynamic_cast<Sentence const*>(&annotation));
    }
    return result;
  }

  RawPtrList<Annotation> list;
  std::string language;
  std::string id;
};

// Reads `json` into `document`; the error text, or "" on success.
std::string read(std::string const& json, Document& document) {
  // The target appends straight onto the document's list, so after a failure whatever was read
  // before it stays there; language and id are copied only after a read that succeeded.
  zentak::common::JsonToResult target(document.list);
  try {
    zentak::common::json_to_qor_results_v2(target, json.c_str());
  } catch (std::runtime_error const& error) {
    // Refusals arrive as std::runtime_error, and their text becomes the returned string.
    return error.what();
  }
  document.language = target.language;
  document.id = target.id;
  return "";
}

std::vector<Annotation const*> members(Sentence const& sentence) {
  std::vector<Annotation const*> result;
  for (Annotation const& member : sentence.members) result.push_back(&member);
  return result;
}

// The member of the one sentence that holds only `record`; null when the
// record added none.
Annotation const* only_member(std::string const& record, Document& document) {
  // The record is wrapped in one sentence spanning 0 to 9.
  std::string const error = read(R"({"sentences":[[1,0,9,[)" + record + "]]]}", document);
  EXPECT_EQ(error, "") << record;
  if (document.sentences().size() != 1) return nullptr;
  auto const all = members(*document.sentences()[0]);
  // A record may add no member, but never more than one.
  EXPECT_LE(all.size(), 1u) << record;
  return all.empty() ? nullptr : all[0];
}

// The sentences sit under "document", while language and id stay at the top level.
TEST(ResultsReaderTest, ReadsSentencesTokensAndConcepts) {
  Document document;
  ASSERT_EQ(read(R"({"language":"tiny","id":"d7","document":{"sentences":[
      [1,0,30,[[2,21,29,"City",{"kind":["city"]}],
               [3,25,29,"York",["cap"],[["york","Prop","+loc"]]]]],
      [1,31,33,[]]]}})",
                 document),
            "");
  EXPECT_EQ(document.language, "tiny");
  EXPECT_EQ(document.id, "d7");
  auto const sentences = document.sentences();
  ASSERT_EQ(sentences.size(), 2u);
  ASSERT_NE(sentences[0], nullptr);
  EXPECT_EQ(sentences[0]->kind, zentak::common::kSentence);
  EXPECT_EQ(sentences[0]->begin, 0);
  EXPECT_EQ(sentences[0]->end, 30);
  EXPECT_EQ(sentences[1]->begin, 31);
  auto const all = members(*sentences[0]);
  ASSERT_EQ(all.size(), 2u);
  auto const* city = dynamic_cast<zentak::common::Concept const*>(all[0]);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->kind, zentak::common::kConcept);
  EXPECT_EQ(city->uri, "City");
  // A concept read back has an empty text.
  EXPECT_EQ(city->text, "");
  EXPECT_EQ(city->begin, 21);
  EXPECT_EQ(city->end, 29);
  // Attributes come back as key and value pairs.
  EXPECT_EQ(city->attributes, (std::vector<std::pair<std::string, std::string>>{{"kind", "city"}}));
  auto const* york = dynamic_cast<Token const*>(all[1]);
  ASSERT_NE(york, nullptr);
  EXPECT_EQ(york->kind, zentak::common::kToken);
  EXPECT_EQ(york->literal, "York");
  EXPECT_EQ(york->properties, (std::set<std::string>{"cap"}));
  ASSERT_EQ(york->readings.size(), 1u);
  EXPECT_EQ(york->readings[0].stem, "york");
  EXPECT_EQ(york->readings[0].pos, "Prop");
  EXPECT_EQ(york->readings[0].features, std::vector<std::string>{"+loc"});
}

// A document section wins over top-level sentences: the case with both reads the one sentence
// under "document", not the two beside it. An empty document section is accepted with no
// sentences, and a trailing comment fails the parse before any sentence is kept.
TEST(ResultsReaderTest, DocumentSections) {
  struct Case {
    char const* json;
    std::size_t sentences;  // when read
    char const* error;      // tail of the refusal, or null
  } const cases[] = {
      {"[]", 0, kMissing},
      {R"({"x":1})", 0, kMissing},
      {R"({"sentences":[]})", 0, nullptr},
      {R"({"document":{}})", 0, nullptr},
      {R"({"document":{"sentences":[[1,0,1,[]]]},"sentences":[[1,0,1,[]],[1,2,3,[]]]})", 1,
       nullptr},
      {R"({"sentences":[[1,0,1,[]]]} // comment)", 0, "parse error"},
  };
  for (Case const& c : cases) {
    Document document;
    std::string const error = read(c.json, document);
    if (c.error == nullptr) {
      EXPECT_EQ(error, "") << c.json;
    } else {
      EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << c.json << ": " << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.json << ": " << error;
    }
    EXPECT_EQ(document.sentences().size(), c.sentences) << c.json;
  }
}

TEST(ResultsReaderTest, RecordKindsAndNumbers) {
  {
    Document document;
    // A kind of 3.0 still reads as a token, and the begin 1.9 is cut to 1.
    auto const* token = dynamic_cast<Token const*>(only_member(R"([3.0,1.9,4,"x",[],[]])", document));
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->begin, 1);  // truncated
  }
  // A record whose kind is a boolean is skipped before anything else of it
  // is read, as the library's reader skips it.
  for (char const* skipped : {R"([true,0,1,"x",[],[]])", R"([false,0,1])", R"([4,0,1])",
                              R"([false,-1,5,"Xa",{}])", R"([true,0,18446744073709551615])",
                              R"([true,"a"])", R"([false])"}) {
    Document document;
    // Records of kind 4 are skipped too, whatever follows their offsets.
    EXPECT_EQ(only_member(skipped, document), nullptr) << skipped;
  }
  {
    // The ends of each range read as they are; booleans are 0 and 1.
    Document document;
    // The kind -2147483648 fits and is skipped as unknown; the begin true reads as 1, the end
    // false as 0, and 2147483647.9 truncates to 2147483647.
    ASSERT_EQ(read(R"({"sentences":[[1,true,2147483647,[[-2147483648,0,1],)"
                   R"([3,2147483647.9,false,"x",[],[]]]]]})",
                   document),
              "");
    auto const sentences = document.sentences();
    ASSERT_EQ(sentences.size(), 1u);
    EXPECT_EQ(sentences[0]->begin, 1);
    EXPECT_EQ(sentences[0]->end, 2147483647);
    auto const all = members(*sentences[0]);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->begin, 2147483647);
    EXPECT_EQ(all[0]->end, 0);
  }
  // A number that does not fit its field, a negative offset among them, is
  // refused by name, where its low bits once stood in for it.
  struct Case {
    char const* sentences;
    char const* number;
  } const cases[] = {
      {R"([1,0,4294967297,[]])", "4294967297"},
      {R"([1,0,2147483648,[]])", "2147483648"},
      {R"([1,-1,9,[]])", "-1"},
      {R"([1,0,-4294967295.5,[]])", "-4294967295.5"},
      {R"([1,0,2147483648.0,[]])", "2147483648.0"},
      {R"([4294967298,0,9,[]])", "4294967298"},
      {R"([1,0,9,[[2147483648,0,1]]])", "2147483648"},
      {R"([1,0,9,[[-2147483649.0,0,1]]])", "-2147483649.0"},
      {R"([1,0,9,[[3,-4,4,"x",[],[]]]])", "-4"},
      {R"([1,0,9,[[4,0,-1]]])", "-1"},
  };
  // Offsets take 0 to 2147483647 and kinds a signed 32-bit value. A number past either end, with
  // or without a fraction, is refused, and the message quotes it as written.
  for (Case const& c : cases) {
    Document document;
    EXPECT_EQ(read(std::string(R"({"sentences":[)") + c.sentences + "]}", document),
              std::string(kPrefix) + "number out of range: " + c.number)
        << c.sentences;
  }
  // Even the offsets of a record of another kind must be numbers.
  Document document;
  // The kind 4 record would be skipped, yet its string begin still fails the read.
  std::string const error = read(R"({"sentences":[[1,0,9,[[4,"a",1]]]]})", document);
  EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << error;
  EXPECT_NE(error.find("type must be number, but is string"), std::string::npos) << error;
}

TEST(ResultsReaderTest, PropertiesAttributesAndReadings) {
  {
    Document document;
    // The reading carries a feature, a component list and a trailing 7, which is not taken as its
    // weight.
    auto const* token = dynamic_cast<Token const*>(
        only_member(R"([3,0,4,"Haus",["b","a","a"],[["Haus","Nn","+x",[["h","N"]],7]]])", document));
    ASSERT_NE(token, nullptr);
    // Properties are deduplicated and sorted into a set.
    EXPECT_EQ(token->properties, (std::set<std::string>{"a", "b"}));
    ASSERT_EQ(token->readings.size(), 1u);
    MorphData const& reading = token->readings[0];
    EXPECT_EQ(reading.stem, "Haus");
    EXPECT_EQ(reading.pos, "Nn");
    EXPECT_EQ(reading.features, std::vector<std::string>{"+x"});
    // Each reading read back has weight 1.0, components included.
    EXPECT_EQ(reading.weight, 1.0);
    ASSERT_EQ(reading.components.size(), 1u);
    EXPECT_EQ(reading.components[0].stem, "h");
    EXPECT_EQ(reading.components[0].pos, "N");
    EXPECT_EQ(reading.components[0].weight, 1.0);
  }
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // An attribute value may be a list or a bare string, and keys come out sorted. An array stands
  // in for the object, keyed by index, with a one-element list flattened; a missing or null
  // attribute element gives no pairs.
  struct Case {
    char const* record;
    Pairs attributes;
  } const cases[] = {
      {R"([2,0,1,"C",{"k":["a","b"]}])", {{"k", "a"}, {"k", "b"}}},
      {R"([2,0,1,"C"])", {}},
      {R"([2,0,1,"C",{"z":"1","a":["2"]}])", {{"a", "2"}, {"z", "1"}}},
      {R"([2,0,1,"C",[["p"],"q"]])", {{"0", "p"}, {"1", "q"}}},
      {R"([2,0,1,"C",null])", {}},
  };
  for (Case const& c : cases) {
    Document document;
    auto const* found =
        dynamic_cast<zentak::common::Concept const*>(only_member(c.record, document));
    ASSERT_NE(found, nullptr) << c.record;
    EXPECT_EQ(found->uri, "C");
    EXPECT_EQ(found->attributes, c.attributes) << c.record;
  }
}

// Each case fails in a second sentence or in the language field, and whatever was read before the
// failure stays on the list.
TEST(ResultsReaderTest, FailuresKeepWhatWasRead) {
  struct Case {
    char const* json;
    char const* tail;
  } const cases[] = {
      // A second sentence with a token record cut short.
      {R"({"sentences":[[1,0,1,[]],[1,2,9,[[3,0,3]]]]})", "array index 3 is out of range"},
      {R"({"sentences":[[1,0,1,[]],[1,2,9,[[3,0,3,7,[],[]]]]]})",
       "type must be string, but is number"},
      {R"({"sentences":[[1,0,1,[]],[1,2]]})", "array index 2 is out of range"},
      {R"({"sentences":[[1,0,1,[]],[1,2,9,[[3,0,3,"x",[],[["s"]]]]]]})",
       "array index 1 is out of range"},
      {R"({"sentences":[[1,0,1,[]],[1,2,9,[[2,0,3,"C",{"k":[1]}]]]]})",
       "type must be string, but is number"},
      {R"({"sentences":[[1,0,1,[]],{"a":1}]})", "cannot use at() with object"},
      {R"({"language":1,"sentences":[]})", "type must be string, but is number"},
  };
  // The tails are the JSON library's own error messages, kept after the prefix.
  for (Case const& c : cases) {
    Document document;
    std::string const error = read(c.json, document);
    EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << c.json << ": " << error;
    EXPECT_NE(error.find(c.tail), std::string::npos) << c.json << ": " << error;
    // The language case has an empty sentence list, so it keeps nothing to check; in the others
    // the first sentence, ending at 1, must remain.
    if (std::string(c.json).find("language") == std::string::npos) {
      EXPECT_GE(document.sentences().size(), 1u) << c.json;
      EXPECT_EQ(document.sentences()[0]->end, 1) << c.json;
    }
  }
}

// Each pass wraps the reading in another reading whose component list holds it, so the token ends
// up with 101 nested readings, which the reader refuses instead of following.
TEST(ResultsReaderTest, DeepComponentNestingIsRefused) {
  std::string readings = R"(["s","P"])";
  for (int level = 0; level < 100; ++level) readings = R"(["s","P",[)" + readings + "]]";
  Document document;
  std::string const error =
      read(R"({"sentences":[[1,0,1,[[3,0,1,"x",[],[)" + readings + "]]]]]}", document);
  EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << error;
  EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
}

}  // namespace
