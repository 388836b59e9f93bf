// Stepping through UTF-8 text one code point at a time, reading rule-language
// text with backslash escapes, and encoding code points as UTF-8.
//
// The reading steps validate as the UTF-8 library does and report malformed
// input with its exception types (all derived from utf8::exception):
//   utf8::invalid_utf8        a stray continuation byte, a missing
//                             continuation byte or an overlong form
//   utf8::invalid_code_point  a surrogate or a value above U+10FFFF
//   utf8::not_enough_room     the text ends inside a sequence, or is empty
//                             where a code point is required
//   utf8::invalid_utf16       an unpaired surrogate in UTF-16 input
// None of them reads outside [position, end).

#ifndef ZENTAK_FOUNDATION_UTF8_H_
#define ZENTAK_FOUNDATION_UTF8_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qor {
namespace string {
namespace unicode {

// The error record of the escape reader. The caller creates it with code 0
// and an empty message; every invalid escape sets code to 1 (never back to 0)
// and appends its text to message, with no separator.
struct ErrorCode {
  int32_t code = 0;
  std::string message;
};

// True when all of `text` is well-formed UTF-8 (the empty text is).
bool is_utf8(std::string const& text);

namespace detail {
uint32_t next_sequence(char const*& position, char const* end);
}  // namespace detail

// The code point at `position`; `position` moves past it. On an error it
// stays at the start of the bad sequence.
inline uint32_t next(char const*& position, char const* end) {
  // Most text the library walks is ASCII: keep that case free of a call.
  if (position != end && static_cast<unsigned char>(*position) < 0x80) {
    return static_cast<unsigned char>(*position++);
  }
  return detail::next_sequence(position, end);
}
uint32_t next(std::string::iterator& position, std::string::iterator end);
uint32_t next(std::string::const_iterator& position, std::string::const_iterator end);

// The code point at `position`, which does not move. The two are synonyms.
uint32_t next_char(char const* position, char const* end);
uint32_t get_char(char const* position, char const* end);

// Where the code point that ends at `position` starts. The candidates
// position-1 ... position-5 are tried in turn, never one before `begin`; the
// first that starts a complete, well-formed sequence ending at or before
// `position` wins (so a preceding ASCII byte always does). Continuation bytes,
// 0xF8-0xFF and lead bytes whose sequence would run past `position` are
// skipped; any other defect at a candidate raises the UTF-8 library's error.
// With no acceptable candidate `position` itself is returned.
char const* decrement(char const* position, char const* begin);
std::string::const_iterator decrement(std::string::const_iterator position,
                                      std::string::const_iterator begin);

// The code point that ends at `position`, or 0 when decrement() finds none.
uint32_t prev_char(char const* position, char const* begin);

// The next code point with rule-language escapes resolved:
//   \uXXXX, \xXX, \UXXXXXXXX   the code point of the hexadecimal digits (not
//                              range-checked). Too few digits throw
//                              qor::Exception; a \U value above 0x7FFFFFFF
//                              throws std::out_of_range("stoi").
//   \c, c in `escapable`       a backslash; `position` is left on c, so the
//                              next read returns c and the escape stays as
//                              written.
//   \c, any other c            c. "Invalid escaped character [0x..(c)]" is
//                              appended to `error` (or, when `error` is null,
//                              written to standard error).
// A backslash that ends the text raises utf8::not_enough_room.
uint32_t next_parse_error_code(char const*& position, char const* end,
                               std::set<char> const& escapable, ErrorCode* error);
uint32_t next_parse_error_code(std::string::iterator& position, std::string::iterator end,
                               std::set<char> const& escapable, ErrorCode* error);
uint32_t next_parse_error_code(std::string::const_iterator& position,
                               std::string::const_iterator end, std::set<char> const& escapable,
                               ErrorCode* error);

// As next_parse_error_code, with invalid escapes reported on standard error.
uint32_t next_parse(char const*& position, char const* end, std::set<char> const& escapable);
uint32_t next_parse(std::string::iterator& position, std::string::iterator end,
                    std::set<char> const& escapable);
uint32_t next_parse(std::string::const_iterator& position, std::string::const_iterator end,
                    std::set<char> const& escapable);

namespace detail {

// [first, last) with its escapes resolved. Whatever follows a backslash that
// the escape reader returns (a preserved escape, an escaped backslash) is
// copied as it stands, so preserved escapes come out as written.
std::string decode(char const* first, char const* last, std::set<char> const& escapable,
                   ErrorCode* error);

}  // namespace detail
}  // namespace unicode

// Appends the UTF-8 form of `code_point` to `out`; a surrogate or a value
// above U+10FFFF raises utf8::invalid_code_point and appends nothing.
void append_utf8(uint32_t code_point, std::string& out);

// The UTF-8 form of code points (UTF-32), raising utf8::invalid_code_point
// for a surrogate or a value above U+10FFFF.
std::string from_uint(uint32_t code_point);
std::string from_uint(std::vector<uint32_t> const& code_points);

// The UTF-8 form of UTF-16 units; a lead surrogate followed by a trail
// surrogate is one code point, an unpaired one raises utf8::invalid_utf16.
std::string from_uint(char16_t unit);
std::string from_uint(std::u16string const& units);

}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_UTF8_H_
