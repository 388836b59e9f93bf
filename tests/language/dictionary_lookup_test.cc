/*
 * Checks the dictionary lookup step. It covers the readings and weights a token gets, the defaults
 * for unknown words, abbreviations, sentence headers and measurement fixes. Most tests analyse
 * text through a tinycase TinyDocument. Others build a sentence by hand with hand_built and call
 * one step directly, such as add_morphdata, set_abbrev_properties or fix_measurements. Then only
 * that step's effect is measured. The readings helper turns each reading into one string, so a
 * token's readings can be compared as a list.
 */
#include "language/dictionary_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <utf8cpp/utf8.h>

#include "document/blackboard.h"
#include "language/abbreviation_lookup.h"
#include "language/measurement.h"
#include "language/tokenizer.h"
#include "support/sentence_document.h"
#include "support/tiny_document.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Each reading as "stem+POS[+feature...]@weight".
std::vector<std::string> readings(qor::Token const* token) {
  std::vector<std::string> result;
  for (qor::MorphData const& reading : token->morph_data) {
    std::string text = reading.stem + "+" + reading.pos;
    for (std::string const& feature : reading.features) text += "+" + feature;
    // std::to_string prints six decimals and the first four characters are kept. So 0.5 prints as
    // "0.50" and 1.0 as "1.00".
    result.push_back(text + "@" + std::to_string(reading.weight).substr(0, 4));
  }
  return result;
}

// nf holds whether the token should carry the "nf" property after analysis.
struct LookupCase {
  char const* text;
  char const* document_options;
  char const* literal;
  std::vector<std::string> readings;
  bool nf;
};

// A word looked up both as written and lower-cased shares the weight: two readings at 0.50 each.
// Turning off initial_lower_casing, or placing the word mid-sentence unquoted, leaves one reading
// at 1.00. Unknown words fall back to Prop-Std when capitalised and to Nn-Std otherwise. With the
// guesser off, the capitalised "Qwzzt" still gets Nn-Std.
TEST(DictionaryLookupTest, ReadingsDefaultsAndNotFound) {
  LookupCase const cases[] = {
      // A first word is looked up lower-cased too, without duplicates.
      {"Paris is big.", "{}", "Paris", {"Paris+Prop-Std@0.50", "paris+Nn-Sg@0.50"}, false},
      {"Paris is big.", R"({"initial_lower_casing":"false"})", "Paris", {"Paris+Prop-Std@1.00"},
       false},
      // So is a word after an opening quote, anywhere.
      {"we saw \"Paris\" here", "{}", "Paris", {"Paris+Prop-Std@0.50", "paris+Nn-Sg@0.50"},
       false},
      {"we saw Paris here", "{}", "Paris", {"Paris+Prop-Std@1.00"}, false},
      // A word in capitals is looked up capitalised, then lower-cased.
      {"we saw ABCD here", "{}", "ABCD", {"Abcd+Prop-Std@1.00"}, false},
      // Unknown words.
      {"we saw Qwzzt here", R"({"guesser":"false"})", "Qwzzt", {"Qwzzt+Nn-Std@1.00"}, true},
      {"we saw Qwzzt here", "{}", "Qwzzt", {"Qwzzt+Prop-Std@1.00"}, true},
      {"we saw qwzzt here", "{}", "qwzzt", {"qwzzt+Nn-Std@1.00"}, true},
      {"we saw \xC2\xA7 here", "{}", "\xC2\xA7", {"\xC2\xA7+Punct@1.00"}, true},
      {"we saw q here", "{}", "q", {"q+Nn-Std@1.00"}, true},
      {"we saw Q here", "{}", "Q", {"Q+Prop-Std@1.00"}, true},
      // A spelling repair is a known word; a guess is not.
      {"we saw tablllle here", "{}", "tablllle", {"table+Nn-Sg+cleanup@1.00"}, false},
      {"we saw hosue here", "{}", "hosue", {"house+Nn-Sg+guess+nf@1.00"}, true},
  };
  for (LookupCase const& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.document_options);
    // The third argument holds the document options of the case. Only these vary between cases.
    zentak_test::TinyDocument document("tinycase", "{}", c.document_options);
    document.analyse(c.text);
    qor::Token const* token = document.token(c.literal);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(readings(token), c.readings);
    // The nf check covers both directions: a spelling repair must not carry "nf", while a guess
    // must.
    EXPECT_EQ(token->properties.count("nf") != 0, c.nf);
  }
}

TEST(DictionaryLookupTest, FirstWordsGetInitToken) {
  zentak_test::TinyDocument document("tinycase");
  // "init-token" should mark the first word and the word after ":". The opening quote is skipped.
  document.analyse("\"we saw: the dog");
  std::vector<std::string> marked;
  for (qor::Token const* token : document.tokens()) {
    if (token->properties.count("init-token") != 0) marked.push_back(token->literal);
  }
  // Not the quote, which is punctuation; again after ":".
  EXPECT_THAT(marked, ElementsAre("we", "the"));
}

// A sentence of the tinycase document over `text`, one token per word, each
// token given its tokenizer properties and made ready by `prepare`.
template <typename Prepare>
qor::Sentence* hand_built(zentak_test::TinyDocument& document, std::string const& text,
                          Prepare prepare) {
  // The whole text is one sentence, with tokens cut at spaces. add_properties runs before prepare,
  // so each case can add to or override the tokenizer properties.
  return zentak_test::add_sentence(document.blackboard(), text, 0, text.size(), " ",
                                   [&](qor::Token* token) {
                                     qor::add_properties(token);
                                     prepare(token);
                                   });
}

// A Num reading on a literal that mixes letters and digits becomes Prop-Std when the literal is
// capitalised, and Nn-Std otherwise. The "_not_a_noun_" property keeps it Num. Every case must
// still end with "alphanum".
TEST(DictionaryLookupTest, NumbersMixedWithLettersBecomeNouns) {
  struct {
    char const* literal;
    std::set<std::string> extra;
    char const* pos;
    bool init_cap;
  } const cases[] = {
      {"Ab12", {}, "Prop-Std", true},
      {"A1b2", {}, "Nn-Std", false},
      {"Ab12", {"_not_a_noun_"}, "Num", true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.literal);
    zentak_test::TinyDocument document("tinycase");
    std::string const text = std::string("we saw ") + c.literal;
    qor::Sentence* sentence = hand_built(document, text, [&](qor::Token* token) {
      if (token->literal != c.literal) return;
      // This gives exactly one Num reading at weight 1.0, and the assertion below expects exactly
      // one reading to remain.
      token->morph_data.emplace_back("Num", token->literal, 1.0);
      token->properties.insert(c.extra.begin(), c.extra.end());
    });
    qor::add_morphdata(document.blackboard(), *sentence);
    qor::Token const* token = document.token(c.literal);
    ASSERT_EQ(token->morph_data.size(), 1u);
    EXPECT_EQ(token->morph_data.front().pos, c.pos);
    EXPECT_THAT(token->properties, Contains("alphanum"));
    EXPECT_EQ(token->properties.count("init-cap") != 0, c.init_cap);
  }
}

TEST(DictionaryLookupTest, TitleBeforeANameStaysAnAbbreviation) {
  zentak_test::TinyDocument document("tinycase");
  // "Dr." before a name stays one token and is marked abbrev and nf, with a single Prop-Std
  // reading at 0.10. Bit 0x2000 stays clear, and the text remains a single sentence.
  document.analyse("Dr. Smith left.");
  EXPECT_THAT(document.literals(), ElementsAre("Dr.", "Smith", "left", "."));
  qor::Token const* title = document.token("Dr.");
  EXPECT_THAT(title->properties, Contains("abbrev"));
  EXPECT_THAT(title->properties, Contains("nf"));
  EXPECT_THAT(readings(title), ElementsAre("Dr.+Prop-Std@0.10"));
  EXPECT_EQ(title->flags & 0x2000, 0u);
  EXPECT_EQ(document.sentences().size(), 1u);
}

// set_abbrev_properties is called with no lookup chains. For a period-ending literal it returns
// true, sets "nf" and adds one reading at 0.10. The POS follows the literal: capitalised gives
// Prop-Std, lower case gives Nn-Std, a digit gives Num-Std. "#x." and "Dr" return false and get no
// reading. Every case still gets "abbrev".
TEST(DictionaryLookupTest, UnlistedAbbreviationReadings) {
  struct {
    char const* literal;
    bool settled;
    std::vector<std::string> readings;
  } const cases[] = {
      {"Dr.", true, {"Dr.+Prop-Std@0.10"}},
      {"ca.", true, {"ca.+Nn-Std@0.10"}},
      {"3.", true, {"3.+Num-Std@0.10"}},
      // Label syntax in a literal is no label.
      {"A+b.", true, {"A+b.+Prop-Std@0.10"}},
      {"#x.", false, {}},
      {"Dr", false, {}},
  };
  std::map<std::string, qor::core::LookupChain> const no_chains;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.literal);
    qor::Token token(c.literal, 0, 3);
    EXPECT_EQ(qor::set_abbrev_properties(&token, no_chains), c.settled);
    EXPECT_EQ(readings(&token), c.readings);
    EXPECT_THAT(token.properties, Contains("abbrev"));
    EXPECT_EQ(token.properties.count("nf") != 0, c.settled);
  }
}

TEST(DictionaryLookupTest, AbbreviationBeforeASentenceStart) {
  // Without a lexicon entry the period is split off and ends the sentence.
  zentak_test::TinyDocument split("tinycase");
  // Without the "abbrev" lookup, "etc" is unknown. Its period becomes its own token at [10,11)
  // with flags exactly 0x2800, and the word before it ends at 10.
  split.blackboard().named_lookups.erase("abbrev");
  split.analyse("We saw etc. The dog barked.");
  EXPECT_THAT(split.literals(), ElementsAre("We", "saw", "etc", ".", "The", "dog", "barked", "."));
  std::vector<qor::Token*> const tokens = split.tokens();
  qor::Token const* period = tokens[3];
  EXPECT_THAT(readings(period), ElementsAre(".+Punct-Std@1.00"));
  EXPECT_EQ(period->flags, 0x2800u);
  EXPECT_EQ(period->begin_offset, 10u);
  EXPECT_EQ(period->end_offset, 11u);
  EXPECT_EQ(tokens[2]->end_offset, 10u);
  EXPECT_EQ(tokens[2]->flags & 0x24, 0u);
  EXPECT_THAT(split.sentences(), ElementsAre("We saw etc.", "The dog barked."));

  // A known abbreviation keeps its period and its reading.
  zentak_test::TinyDocument whole("tinycase");
  whole.analyse("We saw etc. The dog barked.");
  // With the lexicon entry, "etc." keeps its period and its Adv reading and is not marked nf. Both
  // runs still split the text into the same two sentences.
  qor::Token const* abbreviation = whole.token("etc.");
  ASSERT_NE(abbreviation, nullptr);
  EXPECT_EQ(abbreviation->flags & 0x2800, 0x2800u);
  EXPECT_THAT(readings(abbreviation), ElementsAre("etc.+Adv@1.00"));
  EXPECT_THAT(abbreviation->properties, Not(Contains("nf")));
  EXPECT_THAT(whole.sentences(), ElementsAre("We saw etc.", "The dog barked."));
}

TEST(DictionaryLookupTest, HeadersAreMarkedOnTheirSentenceConcept) {
  struct {
    char const* text;
    bool header;
  } const cases[] = {{"Big Red Dog of", true}, {"Big Red Dog without", false}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    zentak_test::TinyDocument document("tinycase");
    document.analyse(c.text);
    // The sentence concept is read as the first annotation of the first sentence. The casts are
    // static, so this test relies on that order.
    auto const* sentence = static_cast<qor::Sentence*>(document.blackboard().annotations->head);
    auto const* concept = static_cast<qor::Concept*>(sentence->annotations.head);
    ASSERT_EQ(concept->uri, "Sentence");
    // A trailing "of" makes the line a header, with attribute value "true". A trailing "without"
    // leaves no header attribute at all.
    EXPECT_EQ(concept->has_attribute("header"), c.header);
    if (c.header) {
      EXPECT_EQ(concept->get_attribute("header"), "true");
    }
  }
}

// The token "5" carries two readings, a value and a unit, and fix_measurements keeps one of them.
// A following plural noun, even after an adjective, keeps the value. A following singular noun
// keeps the unit and adds "measure". "the" or no following word keeps the unit without "measure".
// With flags 0x600 the value stays even before "dog".
TEST(DictionaryLookupTest, MeasurementsKeepTheirValueOrTheirUnit) {
  struct {
    char const* text;  // "5" is the pending measurement token
    std::uint64_t flags;
    std::vector<std::string> kept;
    bool measure;
  } const cases[] = {
      {"5 dogs", 0x200, {"5+Num+value@1.00"}, false},
      {"5 big dogs", 0x200, {"5+Num+value@1.00"}, false},
      {"5 dog", 0x200, {"5+Nn-Sym+unit@1.00"}, true},
      {"5 the", 0x200, {"5+Nn-Sym+unit@1.00"}, false},
      {"5", 0x200, {"5+Nn-Sym+unit@1.00"}, false},
      {"5 dog", 0x600, {"5+Num+value@1.00"}, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    zentak_test::TinyDocument document("tinycase");
    qor::Sentence* sentence = hand_built(document, c.text, [&](qor::Token* token) {
      if (token->literal == "5") {
        token->flags = c.flags;
        token->morph_data.emplace_back("Num", "5", 1.0);
        token->morph_data.back().features.push_back("value");
        token->morph_data.emplace_back("Nn-Sym", "5", 1.0);
        token->morph_data.back().features.push_back("unit");
      } else {
        // Any other word, here "the", gets Det.
        char const* pos = token->literal == "dogs" ? "Nn-Pl"
                          : token->literal == "big" ? "Adj"
                          : token->literal == "dog" ? "Nn-Sg"
                                                    : "Det";
        token->morph_data.emplace_back(pos, token->literal, 1.0);
      }
    });
    // The sentence gets bit 0x2 before fix_measurements runs.
    sentence->flags |= 0x2;
    qor::fix_measurements(document.blackboard(), *sentence);
    EXPECT_EQ(readings(document.token("5")), c.kept);
    EXPECT_EQ(document.token("5")->properties.count("measure") != 0, c.measure);
  }
}

TEST(DictionaryLookupTest, MalformedLiteralRaisesTheUtf8Error) {
  zentak_test::TinyDocument document("tinycase");
  hand_built(document, "we saw abc", [](qor::Token* token) {
    // The literal ends in a UTF-8 lead byte with no continuation byte. The lookup must throw
    // utf8::exception rather than skip the token.
    if (token->literal == "abc") token->literal = "ab\xC3";
  });
  EXPECT_THROW(qor::add_dictionary_lookup_information(document.blackboard()), utf8::exception);
}

TEST(DictionaryLookupTest, EmptyMainChainKeepsTheTokenizerReadings) {
  // The generic language's main lookup chain changes nothing. Every token's properties and
  // readings must come out of the lookup exactly as the tokenizer left them.
  zentak_test::TinyDocument document("generic");
  document.split("Paris xyz, 42 abc.");
  auto const snapshot = [&] {
    std::vector<std::string> state;
    for (qor::Token const* token : document.tokens()) {
      std::string line = token->literal + ":";
      for (std::string const& property : token->properties) line += property + ",";
      for (std::string const& reading : readings(token)) line += reading + ";";
      state.push_back(line);
    }
    return state;
  };
  std::vector<std::string> const before = snapshot();
  // A non-empty snapshot keeps the equality check below from passing on an empty document.
  ASSERT_THAT(before, Not(IsEmpty()));
  qor::add_dictionary_lookup_information(document.blackboard());
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
