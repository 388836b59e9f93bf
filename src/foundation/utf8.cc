/*
 * Decoding, backward stepping, escape parsing and encoding of UTF-8 over utf8cpp. The forward
 * readers all come down to utf8::next, which throws on malformed input. decrement finds the start
 * of the sequence before a position, and prev_char decodes from there. next_parse_error_code reads
 * one code point and resolves a backslash escape; next_parse does the same but prints any error
 * message to std::cerr, and detail::decode runs the former over a whole range. append_utf8 encodes
 * one code point, and the from_uint overloads build strings with it or with utf8cpp's UTF-16
 * conversion.
 */
#include "foundation/utf8.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include <utf8cpp/utf8.h>

#include "foundation/exception.h"

namespace qor {
namespace string {
namespace unicode {
namespace {

// The length of the sequence that `lead` starts, or 0 when `lead` cannot
// start one (a continuation byte, or 0xF8-0xFF).
int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // The top bits select the length: 0xC3 shifted right by 5 is 6, so it starts a two-byte
  // sequence.
  if ((lead >> 5) == 0x06) return 2;
  if ((lead >> 4) == 0x0E) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

template <typename Iterator>
Iterator decrement_tpl(Iterator position, Iterator begin) {
  // Walks back one byte at a time and takes the first byte whose sequence fits between it and
  // `position`: for "a" followed by C3 A9, from the end, A9 is skipped at one back and C3, of
  // length 2, is taken at two back.
  for (int back = 1; back <= 5 && position - begin >= back; ++back) {
    Iterator const candidate = position - back;
    int const length = sequence_length(static_cast<unsigned char>(*candidate));
    if (length == 0 || length > back) continue;
    // Raises on any other defect of the sequence: a bad continuation byte,
    // an overlong form, a surrogate or a value beyond U+10FFFF.
    Iterator probe = candidate;
    utf8::next(probe, position);
    return candidate;
  }
  // When nothing is found, or `position` is at `begin`, the position comes back unchanged, which
  // prev_char reports as 0.
  return position;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly `digits` hexadecimal digits at `position`.
template <typename Iterator>
uint32_t read_hex_escape(Iterator& position, Iterator end, int digits, char const* requirement) {
  uint32_t value = 0;
  // Too few bytes left fails the same way a bad digit does, before any digit is read.
  bool valid = end - position >= digits;
  for (int i = 0; valid && i < digits; ++i) {
    int const digit = hex_value(position[i]);
    valid = digit >= 0;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  if (!valid) {
    std::ostringstream message;
    message << "Invalid unicode escape sequence. " << requirement << "\n context:";
    throw qor::Exception(message);
  }
  // Escaped values are read as signed 32-bit numbers.
  if (value > 0x7FFFFFFF) throw std::out_of_range("stoi");
  // `position` moves only when the whole escape was read.
  position += digits;
  return value;
}

void report_invalid_escape(uint32_t letter, ErrorCode* error) {
  char text[64];
  int length = std::snprintf(text, sizeof text, "Invalid escaped character [0x%x", letter);
  if (letter <= 126) {
    length += std::snprintf(text + length, sizeof text - length, "(%c)", static_cast<char>(letter));
  }
  length += std::snprintf(text + length, sizeof text - length, "]");
  // Without an ErrorCode, the message goes to std::cerr without a line break and nothing records
  // the error.
  if (error == nullptr) {
    std::cerr.write(text, length);
    return;
  }
  // Messages are appended, so several bad escapes in one decode accumulate in one message while
  // `code` stays 1.
  error->code = 1;
  error->message.append(text, length);
}

template <typename Iterator>
uint32_t next_parse_error_code_tpl(Iterator& position, Iterator end,
                                   std::set<char> const& escapable, ErrorCode* error) {
  uint32_t const c = utf8::next(position, end);
  if (c != '\\') return c;
  Iterator const after_backslash = position;
  // A backslash ending the range reaches utf8::next with nothing left, which throws
  // utf8::not_enough_room.
  uint32_t const letter = utf8::next(position, end);
  switch (letter) {
    case 'u': return read_hex_escape(position, end, 4, "\\\\u requires 4 digits");
    case 'x': return read_hex_escape(position, end, 2, "\\\\x requires 2 digits");
    case 'U': return read_hex_escape(position, end, 8, "\\\\U requires 8 digits");
    default: break;
  }
  if (escapable.count(static_cast<char>(letter & 0xFF)) != 0) {
    // Hand back the backslash alone; the letter is read next, unchanged.
    position = after_backslash;
    return '\\';
  }
  // An unknown escape loses its backslash: "\q" gives 'q', with the error reported.
  report_invalid_escape(letter, error);
  return letter;
}

template <typename Iterator>
uint32_t next_parse_tpl(Iterator& position, Iterator end, std::set<char> const& escapable) {
  // The error goes to a local ErrorCode and is printed here, so callers of next_parse only see the
  // code point.
  ErrorCode error;
  uint32_t const c = next_parse_error_code_tpl(position, end, escapable, &error);
  if (error.code != 0) std::cerr << error.message;
  return c;
}

}  // namespace

// Checks the whole string without throwing.
bool is_utf8(std::string const& text) { return utf8::is_valid(text.begin(), text.end()); }

namespace detail {

uint32_t next_sequence(char const*& position, char const* end) {
  return utf8::next(position, end);
}

}  // namespace detail

uint32_t next(std::string::iterator& position, std::string::iterator end) {
  return utf8::next(position, end);
}

uint32_t next(std::string::const_iterator& position, std::string::const_iterator end) {
  return utf8::next(position, end);
}

// The pointer is taken by value, so the caller's position does not move; get_char below does the
// same.
uint32_t next_char(char const* position, char const* end) { return next(position, end); }

uint32_t get_char(char const* position, char const* end) { return next(position, end); }

char const* decrement(char const* position, char const* begin) {
  return decrement_tpl(position, begin);
}

std::string::const_iterator decrement(std::string::const_iterator position,
                                      std::string::const_iterator begin) {
  return decrement_tpl(position, begin);
}

uint32_t prev_char(char const* position, char const* begin) {
  char const* start = decrement(position, begin);
  if (start == position) return 0;
  // Decodes from the found start up to `position`, which validates the sequence again.
  return next(start, position);
}

uint32_t next_parse_error_code(char const*& position, char const* end,
                               std::set<char> const& escapable, ErrorCode* error) {
  return next_parse_error_code_tpl(position, end, escapable, error);
}

uint32_t next_parse_error_code(std::string::iterator& position, std::string::iterator end,
                               std::set<char> const& escapable, ErrorCode* error) {
  return next_parse_error_code_tpl(position, end, escapable, error);
}

uint32_t next_parse_error_code(std::string::const_iterator& position,
                               std::string::const_iterator end, std::set<char> const& escapable,
                               ErrorCode* error) {
  return next_parse_error_code_tpl(position, end, escapable, error);
}

uint32_t next_parse(char const*& position, char const* end, std::set<char> const& escapable) {
  return next_parse_tpl(position, end, escapable);
}

uint32_t next_parse(std::string::iterator& position, std::string::iterator end,
                    std::set<char> const& escapable) {
  return next_parse_tpl(position, end, escapable);
}

uint32_t next_parse(std::string::const_iterator& position, std::string::const_iterator end,
                    std::set<char> const& escapable) {
  return next_parse_tpl(position, end, escapable);
}

namespace detail {

std::string decode(char const* first, char const* last, std::set<char> const& escapable,
                   ErrorCode* error) {
  std::string result;
  result.reserve(last - first);
  while (first != last) {
    uint32_t const c = next_parse_error_code_tpl(first, last, escapable, error);
    append_utf8(c, result);
    // What follows a returned backslash is taken literally, so a preserved
    // escape keeps its letter. An escaped backslash may end the text.
    if (c == '\\' && first != last) append_utf8(utf8::next(first, last), result);
  }
  return result;
}

}  // namespace detail
}  // namespace unicode

void append_utf8(uint32_t code_point, std::string& out) {
  char bytes[4];
  // Four bytes hold any code point; utf8::append throws for values it cannot encode, such as
  // surrogates or values above U+10FFFF.
  char* const end = utf8::append(code_point, bytes);
  out.append(bytes, end - bytes);
}

std::string from_uint(uint32_t code_point) {
  std::string result;
  append_utf8(code_point, result);
  return result;
}

std::string from_uint(std::vector<uint32_t> const& code_points) {
  std::string result;
  // One byte per code point is only a lower bound of the size.
  result.reserve(code_points.size());
  for (uint32_t const c : code_points) append_utf8(c, result);
  return result;
}

std::string from_uint(char16_t unit) { return from_uint(std::u16string(1, unit)); }

std::string from_uint(std::u16string const& units) {
  std::string result;
  result.reserve(units.size());
  // utf16to8 joins surrogate pairs into single code points.
  utf8::utf16to8(units.begin(), units.end(), std::back_inserter(result));
  return result;
}

}  // namespace string
}  // namespace qor
