/*
 * Tests the qor::string::unicode UTF-8 helpers: forward decoding, validation, backward stepping,
 * the escape-aware readers and decode, and the from_uint and append_utf8 encoders. ExactBuffer
 * puts each input in a heap block of exactly its size, so any out-of-bounds read shows up under
 * ASan. error_of turns the three utf8cpp exceptions into an enum, so the tables can list expected
 * failures next to expected values. EscapeTest keeps one ErrorCode for the whole test, so messages
 * from invalid escapes pile up across reads.
 */
#include "foundation/utf8.h"

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "foundation/exception.h"

namespace {

using qor::string::unicode::ErrorCode;
namespace unicode = qor::string::unicode;

// The text in a heap block of exactly its size, so that ASan reports any read
// before its first or after its last byte.
class ExactBuffer {
 public:
  // For empty text the block has size zero, so begin() equals end() and any dereference is out of
  // bounds.
  explicit ExactBuffer(std::string const& bytes)
      : size_(bytes.size()), data_(new char[bytes.size()]) {
    std::memcpy(data_.get(), bytes.data(), size_);
  }
  char const* begin() const { return data_.get(); }
  char const* end() const { return data_.get() + size_; }

 private:
  size_t size_;
  std::unique_ptr<char[]> data_;
};

// kNone stands for a call that returned normally.
enum class Error { kNone, kInvalidUtf8, kInvalidCodePoint, kNotEnoughRoom };

// Runs `call` and names the UTF-8 library error it raised.
Error error_of(std::function<void()> const& call) {
  try {
    call();
  } catch (utf8::invalid_utf8 const&) {
    return Error::kInvalidUtf8;
  } catch (utf8::invalid_code_point const&) {
    return Error::kInvalidCodePoint;
  } catch (utf8::not_enough_room const&) {
    return Error::kNotEnoughRoom;
  }
  // Exceptions of other types are not caught here and reach the test itself.
  return Error::kNone;
}

TEST(Utf8NextTest, DecodesAndMovesPastOneCodePoint) {
  struct Case { std::string bytes; uint32_t code_point; size_t length; } const cases[] = {
      {"A", 0x41, 1},
      {"\xC3\xA9z", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
  };
  for (auto const& c : cases) {
    ExactBuffer text(c.bytes);
    char const* position = text.begin();
    // next advances its pointer by the sequence length; for C3 A9 followed by 'z' it moves two
    // bytes and stops on 'z'. next_char and get_char are given a temporary begin(), so only their
    // returned value is checked.
    EXPECT_EQ(unicode::next(position, text.end()), c.code_point) << c.bytes;
    EXPECT_EQ(position - text.begin(), static_cast<ptrdiff_t>(c.length)) << c.bytes;
    EXPECT_EQ(unicode::next_char(text.begin(), text.end()), c.code_point);
    EXPECT_EQ(unicode::get_char(text.begin(), text.end()), c.code_point);
    // The same decoding is checked on std::string iterators as well as raw pointers.
    std::string::const_iterator it = c.bytes.begin();
    EXPECT_EQ(unicode::next(it, c.bytes.end()), c.code_point);
    EXPECT_EQ(it - c.bytes.begin(), static_cast<ptrdiff_t>(c.length));
  }
}

TEST(Utf8NextTest, MalformedInputRaisesAndKeepsPosition) {
  // A sequence cut short by the end, including the empty text, gives not_enough_room. A bad byte
  // structure or an overlong form gives invalid_utf8. A well-formed sequence whose value is a
  // surrogate or above U+10FFFF gives invalid_code_point.
  struct Case { std::string bytes; Error error; } const cases[] = {
      {"", Error::kNotEnoughRoom},
      {"\xC3", Error::kNotEnoughRoom},              // cut by the end
      {"\xE2\x82", Error::kNotEnoughRoom},
      {"\xC0\x80", Error::kInvalidUtf8},            // overlong NUL
      {"\xE0\x80\xAF", Error::kInvalidUtf8},        // overlong solidus
      {"\x80", Error::kInvalidUtf8},                // stray continuation
      {"\xFF", Error::kInvalidUtf8},
      {"\xC3\x41", Error::kInvalidUtf8},            // missing continuation
      {"\xED\xA0\x80", Error::kInvalidCodePoint},   // surrogate
      {"\xF4\x90\x80\x80", Error::kInvalidCodePoint},  // above U+10FFFF
  };
  for (auto const& c : cases) {
    ExactBuffer text(c.bytes);
    char const* position = text.begin();
    EXPECT_EQ(error_of([&] { unicode::next(position, text.end()); }), c.error) << c.bytes;
    // After every failure the position is still at the start of the bad sequence.
    EXPECT_EQ(position, text.begin()) << c.bytes;
    // The empty text is well-formed; it only has no code point to read.
    EXPECT_EQ(unicode::is_utf8(c.bytes), c.bytes.empty()) << c.bytes;
  }
}

TEST(Utf8NextTest, IsUtf8AcceptsWellFormedText) {
  EXPECT_TRUE(unicode::is_utf8(""));
  EXPECT_TRUE(unicode::is_utf8("plain ASCII"));
  EXPECT_TRUE(unicode::is_utf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  // One sequence cut off at the end makes the whole text invalid.
  EXPECT_FALSE(unicode::is_utf8("ok\xC3"));
}

// decrement() and prev_char() at the end of `bytes`, with the buffer start as
// the lower bound.
TEST(Utf8BackwardTest, Table) {
  // Stepping back scans for the nearest byte that is ASCII, or a lead byte whose whole sequence
  // fits before the position; the bytes of that sequence are then validated. For E2 28 A1, A1 is
  // skipped and '(' at offset 1 is taken. For E2 82, the lead E2 needs three bytes but only two
  // lie before the end, so the position itself comes back and prev_char gives 0.
  struct Case {
    std::string bytes;
    Error error;
    ptrdiff_t start;      // expected offset returned by decrement
    uint32_t prev;        // expected prev_char
  } const cases[] = {
      {"a\xC3\xA9", Error::kNone, 1, 0xE9},
      {"\xE2\x82\xAC", Error::kNone, 0, 0x20AC},
      {"x\xF0\x9F\x98\x80", Error::kNone, 1, 0x1F600},
      {"ab", Error::kNone, 1, 'b'},
      // An ASCII candidate is accepted even though continuation bytes follow.
      {"a\x80", Error::kNone, 0, 'a'},
      {"\xE2\x28\xA1", Error::kNone, 1, '('},
      // A complete sequence that ends before the position is accepted too.
      {"\xC3\xA9\x80", Error::kNone, 0, 0xE9},
      // Nothing acceptable within reach: the position itself.
      {"\x80\x80\x80\x80\x80\x80", Error::kNone, 6, 0},
      {"\xE2\x82", Error::kNone, 2, 0},
      {"\xF8", Error::kNone, 1, 0},
      // The only candidate lies before the buffer: never read there.
      {"\x80", Error::kNone, 1, 0},
      {"\xA9\xA9", Error::kNone, 2, 0},
      // Defects of the sequence at an accepted lead byte raise.
      {"\xC0\x80", Error::kInvalidUtf8, 0, 0},
      {"\xE2\xF8\x80", Error::kInvalidUtf8, 0, 0},
      {"\xED\xA0\x80", Error::kInvalidCodePoint, 0, 0},
      {"\xF4\x90\x80\x80", Error::kInvalidCodePoint, 0, 0},
  };
  for (auto const& c : cases) {
    ExactBuffer text(c.bytes);
    char const* start = nullptr;
    EXPECT_EQ(error_of([&] { start = unicode::decrement(text.end(), text.begin()); }), c.error)
        << c.bytes;
    uint32_t prev = 0;
    EXPECT_EQ(error_of([&] { prev = unicode::prev_char(text.end(), text.begin()); }), c.error)
        << c.bytes;
    // When a call raises, start and prev keep their initial values, so offsets are compared only
    // for cases that did not raise.
    if (c.error != Error::kNone) continue;
    EXPECT_EQ(start - text.begin(), c.start) << c.bytes;
    EXPECT_EQ(prev, c.prev) << c.bytes;
    // The same offsets must come out for std::string const iterators.
    EXPECT_EQ(unicode::decrement(c.bytes.cend(), c.bytes.cbegin()) - c.bytes.cbegin(), c.start);
  }
}

TEST(Utf8BackwardTest, WalksWellFormedTextBackToTheStart) {
  std::string const text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  uint32_t const expected[] = {'z', 0x1F600, 0x20AC, 0xE9, 'a'};
  char const* position = text.data() + text.size();
  for (uint32_t code_point : expected) {
    EXPECT_EQ(unicode::prev_char(position, text.data()), code_point);
    position = unicode::decrement(position, text.data());
  }
  EXPECT_EQ(position, text.data());
  // At the lower bound decrement returns the position unchanged and prev_char gives 0, as when no
  // lead byte is found.
  EXPECT_EQ(unicode::decrement(position, text.data()), position);
  EXPECT_EQ(unicode::prev_char(position, text.data()), 0u);
}

class EscapeTest : public ::testing::Test {
 protected:
  // Reads one code point of `text` with the escape reader; `consumed` gets
  // the bytes it moved over.
  uint32_t read(std::string const& text, std::set<char> const& escapable = {}) {
    ExactBuffer buffer(text);
    char const* position = buffer.begin();
    // position is moved past what was read, and consumed is measured from that moved position.
    uint32_t const c = unicode::next_parse_error_code(position, buffer.end(), escapable, &error);
    consumed = position - buffer.begin();
    return c;
  }

  // The message of the qor::Exception that reading `text` throws.
  std::string exception_text(std::string const& text) {
    try {
      read(text);
    } catch (qor::Exception const& e) {
      return e.what();
    }
    return "(no exception)";
  }

  // Not reset between read calls, so a later check sees the messages of every earlier read in the
  // same test.
  ErrorCode error;
  ptrdiff_t consumed = 0;
};

TEST_F(EscapeTest, HexadecimalEscapes) {
  struct Case { std::string text; uint32_t code_point; ptrdiff_t consumed; } const cases[] = {
      {"\\u00e9", 0xE9, 6},   {"\\u00E9x", 0xE9, 6},      {"\\x41", 0x41, 4},
      {"\\U0001F600", 0x1F600, 10}, {"\\uD800", 0xD800, 6},  // not range-checked
      {"e", 'e', 1},          {"\xC3\xA9", 0xE9, 2},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(read(c.text), c.code_point) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  // No case here records an error.
  EXPECT_EQ(error.code, 0);
}

TEST_F(EscapeTest, TooFewDigitsThrow) {
  // A short or non-hex digit run throws qor::Exception. Its message names the escape letter and
  // the digit count it needs, followed by a context line.
  struct Case { std::string text, message; } const cases[] = {
      {"\\u00e", "Invalid unicode escape sequence. \\\\u requires 4 digits\n context:"},
      {"\\u00g9", "Invalid unicode escape sequence. \\\\u requires 4 digits\n context:"},
      {"\\x4", "Invalid unicode escape sequence. \\\\x requires 2 digits\n context:"},
      {"\\x4g", "Invalid unicode escape sequence. \\\\x requires 2 digits\n context:"},
      {"\\U0001F60", "Invalid unicode escape sequence. \\\\U requires 8 digits\n context:"},
  };
  for (auto const& c : cases) EXPECT_EQ(exception_text(c.text), c.message) << c.text;
}

TEST_F(EscapeTest, OutOfRangeAndCutEscapes) {
  // Eight digits whose value overflows the integer conversion raise the std::out_of_range from
  // stoi, not a qor::Exception. A backslash at the very end raises not_enough_room.
  try {
    read("\\UFFFFFFFF");
    ADD_FAILURE() << "no exception";
  } catch (std::out_of_range const& e) {
    EXPECT_STREQ(e.what(), "stoi");
  }
  EXPECT_THROW(read("\\"), utf8::not_enough_room);
}

TEST_F(EscapeTest, EscapableCharactersStayAsWritten) {
  std::set<char> const dot = {'.'};
  ExactBuffer text("\\.");
  char const* position = text.begin();
  // With '.' escapable, the first call returns the backslash as itself and the second call returns
  // the dot, so both characters stay as written.
  EXPECT_EQ(unicode::next_parse_error_code(position, text.end(), dot, &error), '\\');
  EXPECT_EQ(unicode::next_parse_error_code(position, text.end(), dot, &error), '.');
  EXPECT_EQ(position, text.end());
  EXPECT_EQ(error.code, 0);
}

TEST_F(EscapeTest, InvalidEscapesAreRecordedAndReadingGoesOn) {
  // With nothing escapable, a backslash before a character that starts no known escape yields that
  // character and appends a message with code 1. An ASCII character is shown in parentheses after
  // its hex value, as in [0x2e(.)]; é shows only [0xe9].
  EXPECT_EQ(read("\\."), '.');
  EXPECT_EQ(consumed, 2);
  EXPECT_EQ(read("\\\xC3\xA9"), 0xE9u);
  EXPECT_EQ(error.code, 1);
  EXPECT_EQ(error.message, "Invalid escaped character [0x2e(.)]Invalid escaped character [0xe9]");
}

TEST_F(EscapeTest, InvalidEscapesWithoutRecordGoToStandardError) {
  // With no ErrorCode to record into, the same message goes to standard error. next_parse on a
  // mutable iterator behaves alike and moves past both bytes.
  std::string text = "\\q";
  std::string::const_iterator position = text.begin();
  testing::internal::CaptureStderr();
  EXPECT_EQ(unicode::next_parse_error_code(position, text.cend(), {}, nullptr), 'q');
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid escaped character [0x71(q)]");

  std::string::iterator mutable_position = text.begin();
  testing::internal::CaptureStderr();
  EXPECT_EQ(unicode::next_parse(mutable_position, text.end(), {}), 'q');
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid escaped character [0x71(q)]");
  EXPECT_EQ(mutable_position, text.end());
}

TEST(DecodeTest, Table) {
  struct Case {
    std::string in;
    std::set<char> escapable;
    std::string out;
    std::string errors;
  } const cases[] = {
      {"a\\.b", {'.'}, "a\\.b", ""},
      {"a\\.b", {}, "a.b", "Invalid escaped character [0x2e(.)]"},
      {"x\\u00e9y", {}, "x\xC3\xA9y", ""},
      {"\\\\", {'\\'}, "\\\\", ""},
      // The letter after an escaped backslash is copied without escape
      // processing, and an escaped backslash may end the text.
      {"\\u005Cn", {}, "\\n", ""},
      {"\\u005C", {}, "\\", ""},
      {"", {}, "", ""},
  };
  for (auto const& c : cases) {
    ExactBuffer text(c.in);
    ErrorCode error;
    EXPECT_EQ(unicode::detail::decode(text.begin(), text.end(), c.escapable, &error), c.out)
        << c.in;
    // Every case with a message expects code 1; the others expect 0.
    EXPECT_EQ(error.code, c.errors.empty() ? 0 : 1) << c.in;
    EXPECT_EQ(error.message, c.errors) << c.in;
  }
}

TEST(DecodeTest, EscapedValuesAreValidatedWhenEncoded) {
  std::string const text = "\\uD800";
  EXPECT_THROW(unicode::detail::decode(text.data(), text.data() + text.size(), {}, nullptr),
               utf8::invalid_code_point);
}

TEST(FromUintTest, EncodesCodePoints) {
  // from_uint encodes one code point or a vector of them. A value above U+10FFFF or a surrogate
  // throws invalid_code_point, including one inside a vector.
  EXPECT_EQ(qor::string::from_uint(0x41u), "A");
  EXPECT_EQ(qor::string::from_uint(0xE9u), "\xC3\xA9");
  EXPECT_EQ(qor::string::from_uint(0x20ACu), "\xE2\x82\xAC");
  EXPECT_EQ(qor::string::from_uint(0x1F600u), "\xF0\x9F\x98\x80");
  EXPECT_EQ(qor::string::from_uint(std::vector<uint32_t>{0x61, 0xE9, 0x1F600}),
            "a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_THROW(qor::string::from_uint(0x110000u), utf8::invalid_code_point);
  EXPECT_THROW(qor::string::from_uint(0xD800u), utf8::invalid_code_point);
  EXPECT_THROW(qor::string::from_uint(std::vector<uint32_t>{0x61, 0x110000}),
               utf8::invalid_code_point);

  std::string out = "x";
  EXPECT_THROW(qor::string::append_utf8(0xDFFF, out), utf8::invalid_code_point);
  // A failed append leaves the target string as it was.
  EXPECT_EQ(out, "x");
}

TEST(FromUintTest, EncodesUtf16) {
  // UTF-16 input must have its surrogates paired: a lone high or low surrogate throws
  // invalid_utf16, whether it is a single char16_t or in a string.
  EXPECT_EQ(qor::string::from_uint(u'\u00e9'), "\xC3\xA9");
  EXPECT_EQ(qor::string::from_uint(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  EXPECT_THROW(qor::string::from_uint(std::u16string{0xD83D}), utf8::invalid_utf16);
  EXPECT_THROW(qor::string::from_uint(std::u16string{0xDE00}), utf8::invalid_utf16);
  EXPECT_THROW(qor::string::from_uint(char16_t{0xD83D}), utf8::invalid_utf16);
}

}  // namespace
