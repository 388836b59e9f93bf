/*
 * Exercises EndingsLookup, which reads a capitalised word as a proper-name stem followed by an
 * ending found in a lexicon whose inputs are spelt backwards. Each ending found yields one reading
 * "#$word#stem+Prop#analysis+reverse". The tests fix which words qualify, the minimum stem length
 * in characters, a cap on readings, behaviour on malformed UTF-8, and the "-c-" lines
 * print_results writes to standard output.
 */
#include "afst/endings_lookup.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "afst/afst.h"
#include "afst/lexicon_source.h"
#include "afst/lookup.h"
#include "support/lexicon.h"

namespace {

using qor::afst::EndingsLookup;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Endings are written backwards: "nnam" is the ending "mann".
std::shared_ptr<qor::afst::AFst> endings() {
  // Lines read input:output[tags]; "nesuah:hausen" has no tags, so its analysis is just "hausen".
  return zentak_test::make_lexicon({"nnam:mann[+Nn]", "nesuah:hausen", "n:n[+Pl]"});
}

TEST(EndingsLookupTest, ReadsAProperNameAndAnEnding) {
  EndingsLookup lookup(endings(), nullptr);
  EXPECT_EQ(lookup.type(), 8);
  // Every ending found gives a reading.
  EXPECT_THAT(lookup.up("Feuerwehrmann"),
              UnorderedElementsAre("#$Feuerwehrmann#Feuerwehrman+Prop#n+Pl+reverse",
                                   "#$Feuerwehrmann#Feuerwehr+Prop#mann+Nn+reverse"));
  // An analysis without tags is its own literal.
  EXPECT_THAT(lookup.up("Ahlhausen"),
              UnorderedElementsAre("#$Ahlhausen#Ahlhause+Prop#n+Pl+reverse",
                                   "#$Ahlhausen#Ahl+Prop#hausen+reverse"));
}

TEST(EndingsLookupTest, OnlyLongCapitalisedWords) {
  EndingsLookup lookup(endings(), nullptr);
  // Too short, not starting with a letter in upper case, starting with Ä, empty, or a single
  // letter: each yields nothing.
  for (std::string const word :
       {"Dormann", "feuerwehrmann", "8euerwehrmann", "Ärztemann", "", "A"}) {
    EXPECT_THAT(lookup.up(word), ElementsAre()) << word;
  }
  EXPECT_THAT(lookup.up("Hausmann"), testing::Contains("#$Hausmann#Haus+Prop#mann+Nn+reverse"));
}

TEST(EndingsLookupTest, TheStemKeepsAtLeastThreeCharacters) {
  auto const lexicon = zentak_test::make_lexicon({"nesuah:hausen"});
  EndingsLookup lookup(lexicon, nullptr);
  EXPECT_THAT(lookup.up("Ahlhausen"), ElementsAre("#$Ahlhausen#Ahl+Prop#hausen+reverse"));
  // The ending "hausen" would leave "Ah", only two characters.
  EXPECT_THAT(lookup.up("Ahhausen"), ElementsAre());
  // Characters, not bytes: "Aü" is three bytes but two characters.
  EXPECT_THAT(lookup.up("Aühausen"), ElementsAre());
  EXPECT_THAT(lookup.up("Aühhausen"), ElementsAre("#$Aühhausen#Aüh+Prop#hausen+reverse"));
}

TEST(EndingsLookupTest, AtMostTwentyOneEndings) {
  std::vector<std::string> lines;
  for (size_t length = 1; length <= 25; ++length) {
    std::string const ending(length, 'a');
    lines.push_back(ending + ":" + ending + "[+X]");
  }
  EndingsLookup lookup(zentak_test::make_lexicon(lines), nullptr);
  // Every ending fits with a stem of at least six characters, yet only 21 readings come back.
  EXPECT_EQ(lookup.up("B" + std::string(30, 'a')).size(), 21u);
}

TEST(EndingsLookupTest, NonAsciiEndingsAndTheConverter) {
  auto const lexicon = zentak_test::make_lexicon({"rüt:tür[+Nn]"});
  EndingsLookup plain(lexicon, nullptr);
  EndingsLookup converting(lexicon, qor::afst::get_lowercase_converter());
  EXPECT_THAT(plain.up("Hintertür"), ElementsAre("#$Hintertür#Hinter+Prop#tür+Nn+reverse"));
  // A lower-case word reads the same with or without the converter.
  EXPECT_EQ(converting.up("Hintertür"), plain.up("Hintertür"));
  EXPECT_THAT(converting.up("HINTERTÜR"), ElementsAre());
}

TEST(EndingsLookupTest, MalformedUtf8IsReported) {
  EndingsLookup lookup(endings(), nullptr);
  // The bad bytes sit inside the word, or cut off a two-byte sequence at its end.
  EXPECT_THROW(lookup.up("Feuerwehr\xFFmann"), utf8::exception);
  EXPECT_THROW(lookup.up("Feuerwehrmann\xC3"), utf8::exception);
  // Too short to be looked up: not decoded at all.
  EXPECT_THAT(lookup.up("Feu\xFF"), ElementsAre());
}

TEST(EndingsLookupTest, PrintResults) {
  EndingsLookup lookup(qor::afst::build_lexicon(std::vector<std::string>{"nnam:mann[+Nn]"}),
                       nullptr);
  std::ostringstream captured;
  // cout is redirected here and restored before captured goes out of scope; otherwise cout would
  // keep writing into a destroyed buffer.
  std::streambuf* const old = std::cout.rdbuf(captured.rdbuf());
  lookup.print_results("Feuerwehrmann");
  lookup.print_results("Haus");
  std::cout.rdbuf(old);
  // "Haus" has no reading and so writes no line.
  EXPECT_EQ(captured.str(), "  -c- #$Feuerwehrmann#Feuerwehr+Prop#mann+Nn+reverse\n");
}

}  // namespace
