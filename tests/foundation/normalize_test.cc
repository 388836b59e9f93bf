/*
 * Checks the Unicode word functions in qor::string, which rest on ICU normalisers held in global
 * pointers. It covers lowercasing, accent and compatibility stripping with and without case, the
 * initial-cap and lowercase-start tests, detection of combining marks, composition, and the
 * utf8cpp errors raised on malformed input. The three CharTraits classes are checked both ways, by
 * the code points convert returns and by what append writes, which must agree over the whole code
 * point range.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/unistr.h>
#include <utf8cpp/utf8.h>

#include "foundation/char_traits.h"
#include "foundation/normalize.h"
#include "foundation/utf8.h"

namespace {

using qor::string::NormalizeCharTraits;
using qor::string::NormalizeToLowerCharTraits;
using qor::string::ToLowerCharTraits;

// Builds ICU UTF-16 text from a UTF-8 literal.
icu::UnicodeString utf16(char const* utf8) { return icu::UnicodeString::fromUTF8(utf8); }

std::string utf8_of(icu::UnicodeString const& text) {
  std::string out;
  // toUTF8String appends to out and returns a reference to it.
  return text.toUTF8String(out);
}

TEST(NormalizeTest, NormalisersAreReady) {
  ASSERT_NE(qor::string::decomposer, nullptr);
  ASSERT_NE(qor::string::composer, nullptr);
  EXPECT_EQ(qor::string::get_composer(), qor::string::composer);
  EXPECT_TRUE(qor::string::display_icu_error_message);
}

TEST(NormalizeTest, NoSecondAttemptAfterAFailure) {
  // Called again with error messages switched off, both init functions are expected to give null.
  // With messages back on, init_decomposer gives the global decomposer.
  qor::string::display_icu_error_message = false;
  UNormalizer2 const* decomposer = qor::string::init_decomposer();
  icu::Normalizer2 const* composer = qor::string::init_composer();
  qor::string::display_icu_error_message = true;
  EXPECT_EQ(decomposer, nullptr);
  EXPECT_EQ(composer, nullptr);
  EXPECT_EQ(qor::string::init_decomposer(), qor::string::decomposer);
}

TEST(NormalizeTest, NormalizeWord) {
  struct Case {
    char const* word;
    char const* lower;      // normalize_word
    char const* keep_case;  // normalize_word_keep_case
  } const cases[] = {
      {"", "", ""},
      {"MiXed 123-?", "mixed 123-?", "MiXed 123-?"},
      {"Énergie", "energie", "Energie"},
      {"Ἀθῆναι", "αθηναι", "Αθηναι"},
      {"Йошкар", "иошкар", "Иошкар"},
      {"İ", "i", "I"},
      {"\uFF21", "a", "A"},                        // full-width A
      {"\uFB01", "fi", "f"},                       // ligature fi
      {"\u2167", "viii", "V"},                     // roman numeral eight
      {"\u2474", "(1)", "("},                      // parenthesised one
      {"\u00BD", "1", "1"},                        // one half: the fraction slash ends it
      {"\u0141\u0142", "ll", "ll"},                // L with stroke has no decomposition
      {"Straße \u00C6\u1E9E", "straße æß", "Straße \u00C6\u1E9E"},
      {"\uF900", "\uF900", "\uF900"},              // CJK compatibility ideograph
      {"日本", "日本", "日本"},
      {"\uD55C", "\u1112", "\u1112"},              // Hangul syllable: its leading jamo
      {"\uFDFB", "\u062C", "\u062C"},              // exactly 8 units of decomposition
      {"\uFDFA", "\u0635", "\u0635"},              // 18 units of decomposition
      {"a\uFDFAb", "a\u0635b", "a\u0635b"},
  };
  // Marks and compatibility forms are stripped. Where a character expands to several, the
  // lowercased form may keep the whole expansion, but the keep-case form keeps only its first
  // character. For example, the fi ligature gives 'fi' against 'f', and roman eight gives 'viii'
  // against 'V'.
  for (auto const& c : cases) {
    EXPECT_EQ(qor::string::normalize_word(c.word), c.lower) << c.word;
    EXPECT_EQ(qor::string::normalize_word_keep_case(c.word), c.keep_case) << c.word;
  }
}

TEST(NormalizeTest, LowercaseWord) {
  struct Case {
    char const* word;
    char const* lower;
  } const cases[] = {
      {"", ""},
      {"ÉCOLE Ünï 42", "école ünï 42"},
      {"ΣΟΦΊΑ", "σοφία"},       // simple mapping: no final sigma
      {"İ\u1E9E\u01C5", "iß\u01C6"},  // one code point each, no special casing
      {"Привет", "привет"},
      {"\u023A", "\u2C65"},      // lower case is one UTF-8 byte longer
      {"日本\uFB01", "日本\uFB01"},
  };
  // Both functions apply simple per-code-point case mapping, so the output may differ in byte
  // length from the input.
  for (auto const& c : cases) {
    EXPECT_EQ(qor::string::lowercase_word(c.word), c.lower) << c.word;
    EXPECT_EQ(qor::string::to_lower(c.word), c.lower) << c.word;
  }
}

TEST(NormalizeTest, WordFunctionsRejectMalformedUtf8) {
  using WordFunction = std::string (*)(std::string const&);
  WordFunction const functions[] = {qor::string::lowercase_word, qor::string::to_lower,
                                    qor::string::normalize_word,
                                    qor::string::normalize_word_keep_case};
  for (WordFunction f : functions) {
    // Each kind of malformed input must raise its matching utf8cpp exception, from all four
    // functions alike.
    EXPECT_THROW(f("ab\xC3"), utf8::not_enough_room);          // cut sequence
    EXPECT_THROW(f("a\xC0\x80"), utf8::invalid_utf8);          // overlong NUL
    EXPECT_THROW(f("a\x80z"), utf8::invalid_utf8);             // stray continuation
    EXPECT_THROW(f("\xED\xA0\x80"), utf8::invalid_code_point);  // surrogate
  }
}

TEST(NormalizeTest, LowerInitialCapWord) {
  std::string out = "untouched";
  EXPECT_FALSE(qor::string::lower_initial_cap_word("über", out));
  EXPECT_FALSE(qor::string::lower_initial_cap_word("1A", out));
  // A false result leaves out untouched, whether the word starts lowercase or with a non-letter.
  EXPECT_EQ(out, "untouched");

  EXPECT_TRUE(qor::string::lower_initial_cap_word("Über", out));
  EXPECT_EQ(out, "über");
  EXPECT_TRUE(qor::string::lower_initial_cap_word("ÉCOLE", out));
  // Only the first code point is lowered, and the rest keep their case.
  EXPECT_EQ(out, "éCOLE");

  std::string word = "Σ\xFF";  // only the first code point is decoded
  // The input and the output may be the same string object.
  EXPECT_TRUE(qor::string::lower_initial_cap_word(word, word));
  EXPECT_EQ(word, "σ\xFF");

  // Empty input throws rather than returning false.
  EXPECT_THROW(qor::string::lower_initial_cap_word("", out), utf8::not_enough_room);
  EXPECT_THROW(qor::string::lower_initial_cap_word("\xC3(", out), utf8::invalid_utf8);
  // After a throw, out keeps the value it had before.
  EXPECT_EQ(out, "éCOLE");
}

TEST(NormalizeTest, StartsWithLowercase) {
  struct Case {
    char const* text;
    bool expected;
  } const cases[] = {
      {"", false}, {"é", true}, {"É", false}, {"a", true}, {"Ab", false}, {"1a", false},
      {"ß", true}, {"日", false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(qor::string::starts_with_lowercase(c.text), c.expected) << c.text;
  }
  // A truncated sequence throws here too, rather than answering false.
  EXPECT_THROW(qor::string::starts_with_lowercase("\xE2\x82"), utf8::not_enough_room);
}

TEST(NormalizeTest, IsDecomposed) {
  // For a single UTF-16 unit, the range U+0300 to U+036F counts, as the inclusive bounds and their
  // neighbours show.
  EXPECT_FALSE(qor::string::is_decomposed(UChar{0x02FF}));
  EXPECT_TRUE(qor::string::is_decomposed(UChar{0x0300}));
  EXPECT_TRUE(qor::string::is_decomposed(UChar{0x036F}));
  EXPECT_FALSE(qor::string::is_decomposed(UChar{0x0370}));

  // The string overload is true when a combining mark appears, even one at the end. Precomposed
  // and empty text are false.
  EXPECT_TRUE(qor::string::is_decomposed(utf16("e\u0301")));
  EXPECT_TRUE(qor::string::is_decomposed(utf16("abc\u0308")));
  EXPECT_FALSE(qor::string::is_decomposed(utf16("\u00E9")));
  EXPECT_FALSE(qor::string::is_decomposed(utf16("")));
}

TEST(NormalizeTest, Compose) {
  EXPECT_EQ(utf8_of(qor::string::compose(utf16("e\u0301"))), "\u00E9");
  // Compatibility characters are replaced as well, so the fi ligature becomes the letters f and i,
  // while A with a combining ring composes into one character.
  EXPECT_EQ(utf8_of(qor::string::compose(utf16("\uFB01n A\u030A"))), "fin \u00C5");
  EXPECT_EQ(utf8_of(qor::string::compose(utf16(""))), "");
}

TEST(CharTraitsTest, Convert) {
  using Points = std::vector<uint32_t>;
  struct Case {
    uint32_t c;
    Points lower, unaccented, unaccented_lower;
  } const cases[] = {
      {'A', {'a'}, {'A'}, {'a'}},
      {'z', {'z'}, {'z'}, {'z'}},
      {0x7F, {0x7F}, {0x7F}, {0x7F}},
      {0xC9, {0xE9}, {'E'}, {'e'}},
      {0x0130, {'i'}, {'I'}, {'i'}},
      {0x0141, {0x0142}, {'l'}, {'l'}},
      {0x00C6, {0x00E6}, {0x00C6}, {0x00E6}},
      {0xFB01, {0xFB01}, {'f'}, {'f', 'i'}},
      {0x00BD, {0x00BD}, {'1'}, {'1'}},
      {0x2474, {0x2474}, {'('}, {'(', '1', ')'}},
      {0xF900, {0xF900}, {0xF900}, {0xF900}},
      {0xFDFA, {0xFDFA}, {0x0635}, {0x0635}},
      {0x1D400, {0x1D400}, {'A'}, {'a'}},  // mathematical bold A, outside the BMP
      {0x1F600, {0x1F600}, {0x1F600}, {0x1F600}},
  };
  // The three traits lower only, strip accents keeping case, and strip then lower. Only the last
  // keeps full multi-letter expansions, and a code point outside the BMP is stripped and lowered
  // like any other.
  for (auto const& c : cases) {
    EXPECT_EQ(ToLowerCharTraits::convert(c.c), c.lower) << std::hex << c.c;
    EXPECT_EQ(NormalizeCharTraits::convert(c.c), c.unaccented) << std::hex << c.c;
    EXPECT_EQ(NormalizeToLowerCharTraits::convert(c.c), c.unaccented_lower) << std::hex << c.c;
  }
}

// append() has its own ASCII path and encoder; it must write exactly what
// convert() returns, for every code point.
template <class Traits>
void ExpectAppendMatchesConvert() {
  // Resizing to 6 on each pass drops the previous output but keeps 'prefix', which checks that
  // append writes after existing content without touching it.
  std::string appended = "prefix";
  for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are skipped, since they cannot be encoded as UTF-8.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    appended.resize(6);
    Traits::append(c, appended);
    // ASSERT stops at the first mismatch, because a broken path could otherwise report about a
    // million failures.
    ASSERT_EQ(appended, "prefix" + qor::string::from_uint(Traits::convert(c))) << std::hex << c;
  }
}

TEST(CharTraitsTest, AppendMatchesConvert) {
  ExpectAppendMatchesConvert<ToLowerCharTraits>();
  ExpectAppendMatchesConvert<NormalizeCharTraits>();
  ExpectAppendMatchesConvert<NormalizeToLowerCharTraits>();
}

}  // namespace
