/*
 * Tests RawAnnotationPrinter, which writes an annotation list as indented text. It prints a line
 * for each sentence, concept, token, end marker and end of stream. Under each token it prints its
 * readings on tab-indented lines, nested components one tab deeper, or {not-found} when there are
 * none. The fixture builds a small sentence covering a deleted nested concept and a compound
 * reading. The last test covers print_annotaion_range, which prints to stdout from a concept up to
 * its end marker.
 */
#include "document/debug_printer.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "document/annotation.h"
#include "document/concept_attributes.h"
#include "document/morph_data.h"
#include "foundation/pos_table.h"

namespace {

using qor::Concept;
using qor::EndAnnotation;
using qor::MorphData;
using qor::Token;

// "John Smith Haustür": Person over the first two tokens with a deleted
// Name nested in it, a token without readings and one with a compound.
class DebugPrinterTest : public ::testing::Test {
 protected:
  DebugPrinterTest() : sentence_(new qor::Sentence(0, 20)) {
    collection_.push_back(sentence_);
    person_ = add_concept("Person", 0, 10);
    person_->add("gender", "male", qor::kOwnList);

    Token* john = add_token("John", 0, 4);
    MorphData reading("Prop", "John", 1.0);
    reading.features = {"sg", "nom"};
    john->morph_data.push_back(reading);
    john->properties = {"nf", "all-cap"};

    name_ = add_concept("Name", 5, 10);
    // The deleted state makes the concept's line start with "x" instead of a space.
    name_->state.set(Concept::deleted);
    name_->lid = 3;
    name_->did = "d7";
    add_token("Smith", 5, 10);

    // One end marker at 10 closes both concepts, and it prints their names in the order they were
    // added.
    auto* end = new EndAnnotation(10);
    end->add(person_);
    end->add(name_);
    // Both concepts must point at the marker so the range printer knows where to stop.
    person_->end_annotation = name_->end_annotation = end;
    sentence_->annotations.push_back(end);

    Token* compound = add_token("Haust\xC3\xBCr", 11, 19);
    MorphData whole("Nn", "Haust\xC3\xBCr", 0.5);
    // A weight of one third prints as 0.333333, the stream's default six significant digits.
    MorphData head("Nn", "haus", 1.0 / 3);
    head.features = {"sg"};
    whole.components = {head, MorphData("Nn", "t\xC3\xBCr", 2.0)};
    compound->morph_data.push_back(whole);

    sentence_->annotations.push_back(new qor::EndOfStream(20));
  }

  Concept* add_concept(char const* uri, uint32_t begin, uint32_t end) {
    auto* concept = new Concept(uri, begin, end);
    sentence_->annotations.push_back(concept);
    return concept;
  }

  Token* add_token(char const* literal, uint32_t begin, uint32_t end) {
    auto* token = new Token(literal, begin, end);
    sentence_->annotations.push_back(token);
    return token;
  }

  // The numeric id the printer shows after the tag is taken from pos_table, so the expectations do
  // not depend on its numbering.
  static std::string nn() { return std::to_string(qor::language::pos_table::id("Nn")); }

  qor::AnnotationCollection collection_;
  qor::Sentence* sentence_;
  Concept* person_;
  Concept* name_;
};

TEST_F(DebugPrinterTest, PrintsTheWholeList) {
  std::ostringstream out;
  qor::RawAnnotationPrinter printer(out);
  printer.visit(collection_);
  std::string const prop = std::to_string(qor::language::pos_table::id("Prop"));
  // Token properties appear after @ in sorted order (all-cap before nf), and Smith has no
  // readings, so it shows {not-found}.
  EXPECT_EQ(out.str(),
            "Sentence:(0,20)\n"
            " c(0,10):Person { l:gender:male;\n"
            "  t(0,4) John\n\tJohn:Prop(" + prop + "),r=1 ((( sg, nom ))) @(all-cap, nf, )\n"
            "x c(5,10), lid=3:, did=d7::Name { \n"
            "  t(5,10) Smith\n\t{not-found}\n"
            " e(10,10): }:Name }:Person\n"
            "  t(11,19) Haust\xC3\xBCr\n"
            "\tHaust\xC3\xBCr:Nn(" + nn() + "),r=0.5\n"
            "\t\thaus:Nn(" + nn() + "),r=0.333333 ( sg )\n"
            "\t\tt\xC3\xBCr:Nn(" + nn() + "),r=2\n"
            " eos(20,20):\n");
}

TEST_F(DebugPrinterTest, EmptySentencePrintsItsLineOnly) {
  qor::Sentence empty(3, 3);
  std::ostringstream out;
  // visit also takes a single sentence; an empty one prints only its own line.
  qor::RawAnnotationPrinter(out).visit(&empty);
  EXPECT_EQ(out.str(), "Sentence:(3,3)\n");
}

TEST_F(DebugPrinterTest, RangeStopsBeforeTheConceptsEndMarker) {
  // The range printer writes to stdout, so stdout is captured and compared.
  testing::internal::CaptureStdout();
  qor::print_annotaion_range(name_);
  // Printing starts at the Name concept and ends before its end marker, so no e(10,10) line
  // appears.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "x c(5,10), lid=3:, did=d7::Name { \n"
            "  t(5,10) Smith\n\t{not-found}\n");
}

}  // namespace
