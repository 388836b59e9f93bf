#include "engine/json_document.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "foundation/pos_table.h"
#include "support/tiny_document.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// One line per member of each sentence: "C uri begin-end [import] [k=v]",
// "T literal [features]", "E offset uri...", "S" for the end of stream.
std::vector<std::string> describe(qor::Blackboard& blackboard) {
  std::vector<std::string> lines;
  for (qor::Annotation& annotation : *blackboard.annotations) {
    for (qor::Annotation& member : static_cast<qor::Sentence&>(annotation).annotations) {
      std::string line;
      if (member.type == qor::Annotation::kConcept) {
        auto& node = static_cast<qor::Concept&>(member);
        line = "C " + node.uri + " " + std::to_string(node.begin_offset) + "-" +
               std::to_string(node.end_offset);
        if (node.state.test(qor::Concept::import)) line += " import";
        if (node.has_attribute("k")) line += " k=" + node.get_attribute("k");
        if (node.end_annotation == nullptr) line += " unclosed";
      } else if (member.type == qor::Annotation::kToken) {
        auto& token = static_cast<qor::Token&>(member);
        line = "T " + token.literal;
        for (qor::MorphData const& reading : token.morph_data) {
          for (std::string const& feature : reading.features) line += " " + feature;
        }
      } else if (member.type == qor::Annotation::kEndAnnotation) {
        line = "E " + std::to_string(member.end_offset);
        for (qor::Annotation* closed : static_cast<qor::EndAnnotation&>(member).concepts) {
          line += " " + static_cast<qor::Concept*>(closed)->uri;
        }
      } else if (member.type == qor::Annotation::kEndOfStream) {
        line = "S";
      }
      lines.push_back(line);
    }
  }
  return lines;
}

class JsonDocumentTest : public ::testing::Test {
 protected:
  void read(std::string const& text) {
    qor::json_to_annotations_v2(blackboard(), text.data(), text.size());
  }
  // The message of the error that reading `text` throws.
  std::string error(std::string const& text) {
    zentak_test::TinyDocument document;
    try {
      qor::json_to_annotations_v2(document.blackboard(), text.data(), text.size());
    } catch (std::runtime_error const& error) {
      return error.what();
    }
    ADD_FAILURE() << "no error for " << text;
    return "";
  }
  qor::Blackboard& blackboard() { return document_.blackboard(); }

  zentak_test::TinyDocument document_;
};

TEST_F(JsonDocumentTest, ADocumentIsRebuiltWithWhatTheFormatLeavesOut) {
  read(R"({"language":"tiny","id":"d1","sentences":[[1,0,9,[[2,0,9,"Sentence"],)"
       R"([2,0,3,"X",{"k":["v"]}],[3,0,3,"The",["init-cap"],[["the","Det"]]],)"
       R"([3,4,7,"dog",[],[["dog","Nn-Sg","Sg"]]]]]]})");
  EXPECT_THAT(describe(blackboard()),
              ElementsAre("C Sentence 0-9", "C X 0-3 import k=v", "T The", "E 3 X", "T dog Sg",
                          "E 9 Sentence", "S"));
  ASSERT_EQ(blackboard().sentences.size(), 1u);
  EXPECT_EQ(blackboard().sentences[0].second.sentence, &*blackboard().annotations->begin());
  EXPECT_EQ(blackboard().options->get("id"), "d1");
  EXPECT_EQ(blackboard().language, "tiny");
  qor::Token const& the = static_cast<qor::Token&>(
      *static_cast<qor::Sentence&>(*blackboard().annotations->begin()).annotations.head->next->next);
  EXPECT_THAT(the.properties, ElementsAre("init-cap"));
  ASSERT_EQ(the.morph_data.size(), 1u);
  EXPECT_EQ(the.morph_data.front().stem, "the");
  EXPECT_EQ(the.morph_data.front().pos_id, qor::language::pos_table::id("Det"));
  EXPECT_EQ(the.morph_data.front().weight, 1.0);
}

TEST_F(JsonDocumentTest, AFirstConceptOtherThanSentenceFollowsASecondSentenceConcept) {
  read(R"({"language":"tiny","document":{"sentences":[[1,0,9,[[2,0,3,"X"],[2,4,7,"Y"],)"
       R"([3,0,3,"The",[],[]],[1,0,0],[4,3,3],[true,0,0],[3.7,4,7,"dog",null,)"
       R"({"b":["dog","Nn-Sg",[["do","V"],["g","Nn"]]]}]],{"k":"s"}]]},"sentences":[[1]]})");
  EXPECT_THAT(describe(blackboard()),
              ElementsAre("C Sentence 0-9 k=s", "C Sentence 0-9 k=s", "C X 0-3 import", "T The",
                          "E 3 X", "C Y 4-7 import", "T dog", "E 9 Y Sentence Sentence", "S"));
  auto const& dog = static_cast<qor::Token&>(
      *static_cast<qor::Sentence&>(*blackboard().annotations->begin()).annotations.tail->prev->prev);
  ASSERT_EQ(dog.morph_data.size(), 1u);
  ASSERT_EQ(dog.morph_data.front().components.size(), 2u);
  EXPECT_EQ(dog.morph_data.front().components.back().pos, "Nn");
}

TEST_F(JsonDocumentTest, ADocumentWithoutSentencesReadsNothing) {
  read(R"({"document":{}})");
  read(R"({"language":"tiny","sentences":[]})");
  EXPECT_TRUE(blackboard().annotations->empty());
  EXPECT_FALSE(blackboard().options->has("id"));
}

TEST_F(JsonDocumentTest, TheTextEndsAtItsFirstZeroByteOrItsLength) {
  std::string const json = R"({"language":"tiny","sentences":[[1,0,1,[[3,0,1,"a",[],[]]]]]})";
  std::string const with_tail = json + "garbage that is no JSON";
  std::string const with_zero = json + std::string(1, '\0') + "garbage";
  for (auto const& [text, length] : {std::make_pair(&with_tail, json.size()),
                                     std::make_pair(&with_zero, with_zero.size())}) {
    zentak_test::TinyDocument document;
    qor::json_to_annotations_v2(document.blackboard(), text->data(), length);
    EXPECT_EQ(document.blackboard().sentences.size(), 1u);
  }
}

TEST_F(JsonDocumentTest, FailuresCarryThePrefix) {
  std::string const prefix = "Invalid zek/json format,";
  std::string const missing = prefix + "Invalid document object, missing 'sentence' section.";
  EXPECT_EQ(error("[]"), missing);
  EXPECT_EQ(error(R"({"x":1})"), missing);
  EXPECT_THAT(error(R"({"language":5,"sentences":[]})"),
              AllOf(StartsWith(prefix), EndsWith("type must be string, but is number")));
  EXPECT_THAT(error(R"({"sentences":)"), AllOf(StartsWith(prefix), HasSubstr("parse error")));
  EXPECT_THAT(error(R"({"sentences":[[1,0,3,[[3,0,3]]]]})"),
              AllOf(StartsWith(prefix), HasSubstr("out_of_range")));
  EXPECT_THAT(error(R"({"sentences":[[1,0,3,[[3,0,3,"The",[],[["the"]]]]]]})"),
              AllOf(StartsWith(prefix), HasSubstr("out_of_range")));
  EXPECT_THAT(error(R"({"sentences":[[1,"0",3,[]]]})"),
              AllOf(StartsWith(prefix), EndsWith("type must be number, but is string")));
  EXPECT_THAT(error(R"({"sentences":[[1,0,3,[[2,0,3,"X",{"k":[1]}]]]]})"),
              AllOf(StartsWith(prefix), EndsWith("type must be string, but is number")));
  // Numbers beyond 32 bits have no conversion to a kind or an offset.
  EXPECT_EQ(error(R"({"sentences":[[1,0,1e100,[]]]})"), prefix + "number out of range: 1e+100");
  EXPECT_EQ(error(R"({"sentences":[[1,0,3,[[-3e9,0,1]]]]})"),
            prefix + "number out of range: -3000000000.0");
}

// Each integer must fit what keeps it: a kind an std::int32_t, an offset an
// std::uint32_t. A number that does not fit is refused by name, where its
// low bits once stood in for it.
TEST_F(JsonDocumentTest, NumbersMustFitTheirType) {
  std::string const prefix = "Invalid zek/json format,number out of range: ";
  struct Case {
    char const* sentences;
    char const* number;
  } const cases[] = {
      {R"([1,0,18,[[3,0,4294967296,"John",[],[]]]])", "4294967296"},
      {R"([1,0,18,[[3,0,4294967301,"John",[],[]]]])", "4294967301"},
      {R"([1,4294967296,4294967300,[]])", "4294967296"},
      {R"([1,0,18,[[2,4294967296,3,"X",{}]]])", "4294967296"},
      {R"([1,0,18,[[4294967298,0,4,"John",[],[]]]])", "4294967298"},
      {R"([1,0,18,[[2147483648,0,4]]])", "2147483648"},
      {R"([1,0,18,[[-2147483649,0,4]]])", "-2147483649"},
      {R"([1,-1,18,[]])", "-1"},
      {R"([1,0,18,[[3,-4,4,"John",[],[]]]])", "-4"},
      {R"([1,0,18,[[2,0,-1.5,"X",{}]]])", "-1.5"},
      {R"([1,0,4294967296.5,[]])", "4294967296.5"},
      {R"([1,0,18446744073709551616,[]])", "1.8446744073709552e+19"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(error(std::string(R"({"sentences":[)") + c.sentences + "]}"), prefix + c.number)
        << c.sentences;
  }
  // The ends of each range are read as they are.
  read(R"({"sentences":[[1,4294967290,4294967295,[[2147483647,0,1],[-2147483648,0,1],)"
       R"([3,4294967290,4294967295.9,"John",[],[]]]]]})");
  auto const& sentence = static_cast<qor::Sentence const&>(*blackboard().annotations->head);
  EXPECT_EQ(sentence.end_offset, 4294967295u);
  EXPECT_THAT(describe(blackboard()),
              ElementsAre("C Sentence 4294967290-4294967295", "T John",
                          "E 4294967295 Sentence", "S"));
}

// A token whose readings nest `levels` component readings deep, the
// innermost reading ("c", "d"), under "document" when `wrapped`: a document
// 2 * levels + 7 arrays and objects deep, one more when wrapped.
std::string nested_readings(int levels, bool wrapped) {
  std::string readings;
  for (int i = 0; i < levels; ++i) readings += R"(["a","b",[)";
  readings += R"(["c","d"])";
  for (int i = 0; i < levels; ++i) readings += "]]";
  std::string const sentences =
      R"({"sentences":[[1,0,1,[[3,0,1,"a",[],[)" + readings + "]]]]]}";
  return wrapped ? R"({"document":)" + sentences + "}" : sentences;
}

TEST_F(JsonDocumentTest, NestingIsLimited) {
  // 64 levels: 28 levels of components, each read.
  read(nested_readings(28, true));
  auto const& token = static_cast<qor::Token const&>(
      *static_cast<qor::Sentence const&>(*blackboard().annotations->head).annotations.head->next);
  qor::MorphData const* reading = &token.morph_data.front();
  for (int level = 0; level < 28; ++level) {
    ASSERT_EQ(reading->components.size(), 1u) << level;
    reading = &reading->components.front();
  }
  EXPECT_EQ(reading->stem, "c");
  EXPECT_EQ(reading->pos, "d");
  // Refused before it is read, whatever follows the level beyond the limit.
  std::string const refused = "Invalid zek/json format,Document nested deeper than 64 levels.";
  EXPECT_EQ(error(nested_readings(29, false)), refused);
  EXPECT_EQ(error(nested_readings(50000, false)), refused);
  EXPECT_EQ(error(R"({"sentences":)" + std::string(100000, '[')), refused);
}

// Concepts that another tool annotated need not begin and end where tokens
// do, nor be listed where the writer lists them: each goes before the first
// token that ends after it begins, among the concepts there by begin and
// then from the widest (Z and G before Y), and is closed after the last
// token it covers (ending inside "barks", Z covers it; ending before it, G does
// not); one that covers none (V between "dog" and "barks", U without width
// inside V, W at the end) after the concepts just after it that it
// encloses, sharing their marker, else at the end of its sentence. The
// second sentence concept, for a first concept record other than
// "Sentence", opens the sentence with the first.
TEST_F(JsonDocumentTest, ConceptsAnywhereInTheirSentenceAreRead) {
  read(R"({"language":"tiny","sentences":[[1,0,14,[[2,0,14,"Sentence"],[2,0,5,"X"],)"
       R"([2,5,14,"Y"],[2,4,9,"Z"],[2,7,8,"V"],[3,0,3,"The",[],[]],[3,4,7,"dog",[],[]],)"
       R"([2,7,7,"U"],[3,8,13,"barks",[],[]],[2,4,8,"G"]]],)"
       R"([1,14,20,[[3,15,20,"loud",[],[]],[2,20,20,"W"]]]]})");
  EXPECT_THAT(describe(blackboard()),
              ElementsAre("C Sentence 0-14", "C X 0-5 import", "T The", "C Z 4-9 import",
                          "C G 4-8 import", "C Y 5-14 import", "T dog", "E 7 G X",
                          "C V 7-8 import", "C U 7-7 import", "E 8 U V", "T barks",
                          "E 14 Y Z Sentence", "S", "C Sentence 14-20", "C Sentence 14-20",
                          "T loud", "E 20 Sentence Sentence", "C W 20-20 import", "E 20 W",
                          "S"));
}

// A document read back holds what every analysis gives: the reader refuses
// the record instead of handing on members that the rest of the library
// would take as ordered and whole, and keeps the sentences before it.
TEST_F(JsonDocumentTest, SpansThatNoAnalysisGivesAreRefused) {
  std::string const prefix = "Invalid zek/json format,";
  struct Case {
    char const* sentences;
    char const* cause;
  } const cases[] = {
      {R"([1,5,2,[]])", "A sentence (5,2) ends before it begins."},
      {R"([1,4,8,[[3,4,8,"abcd",[],[]]]],[1,0,3,[[3,0,3,"abc",[],[]]]])",
       "A sentence (0,3) begins before the sentence before it ends."},
      {R"([1,0,9,[[3,4,2,"x",[],[]]]])", "A token (4,2) ends before it begins."},
      {R"([1,0,3,[[3,0,3,"",[],[]]]])", "A token (0,3) has an empty literal."},
      {R"([1,0,3,[[3,0,3,"abc",[],[]],[3,1,2,"b",[],[]]]])",
       "A token (1,2) begins before the token before it ends."},
      {R"([1,0,3,[[3,2,5,"cde",[],[]]]])", "A token (2,5) lies outside its sentence."},
      {R"([1,0,3,[[2,0,4,"X",{}],[3,0,3,"abc",[],[]]]])",
       "A concept (0,4) lies outside its sentence."},
      {R"([1,2,5,[[2,1,3,"X",{}],[3,2,5,"abc",[],[]]]])",
       "A concept (1,3) lies outside its sentence."},
      {R"([1,0,9,[[2,4,2,"X",{}],[3,0,3,"abc",[],[]]]])", "A concept (4,2) ends before it begins."},
      // The sentence of a member is the last one that begins at or before it.
      {R"([1,0,3,[[3,0,3,"abc",[],[]],[2,3,3,"X",{}]]],[1,3,6,[[3,3,6,"def",[],[]]]])",
       "A sentence (3,6) begins where a member of the sentence before it begins."},
      {R"([1,0,0,[]],[1,0,3,[[3,0,3,"abc",[],[]]]])",
       "A sentence (0,3) begins where a member of the sentence before it begins."},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(error(std::string(R"({"sentences":[)") + c.sentences + "]}"), prefix + c.cause)
        << c.sentences;
  }
  // Sentences that touch are read.
  read(R"({"sentences":[[1,0,3,[[3,0,3,"abc",[],[]]]],[1,3,6,[[3,3,6,"def",[],[]]]]]})");
  EXPECT_EQ(blackboard().sentences.size(), 2u);

  qor::AnnotationCollection collection;
  qor::JsonToResult result(collection);
  EXPECT_THROW(qor::json_to_qor_results_v2(
                   result, R"({"sentences":[[1,0,3,[[3,0,3,"abc",[],[]]]],[1,4,2,[]]]})"),
               std::runtime_error);
  ASSERT_NE(collection.head, nullptr);
  EXPECT_EQ(collection.head, collection.tail);
  EXPECT_EQ(collection.head->end_offset, 3u);
}

}  // namespace
