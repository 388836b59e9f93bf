/*
 * Builds the tables that translate between UTF-8 byte offsets, code points and UTF-16 units.
 * generate_offset_mappings makes one pass, decoding each code point and recording its start byte
 * in all three tables. get_offset_mapping_table instead converts the text into an ICU string and
 * records, per unit position, the byte where each code point ends.
 */
#include "document/offset_table.h"

#include <new>

#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "foundation/utf8.h"

namespace qor {

std::shared_ptr<OffsetTable> generate_offset_mappings(char const* text, std::size_t length) {
  auto table = std::make_shared<OffsetTable>();
  // Sized for the worst case of one byte per code point and per unit; the UTF-16 table is trimmed
  // afterwards.
  table->code_point_to_byte.assign(length + 1, 0);
  table->byte_to_code_point.assign(length + 1, 0);
  table->utf16_to_byte.assign(length + 1, 0);
  char const* const begin = text;
  char const* const end = text + length;
  std::uint32_t code_points = 0;
  std::uint32_t units = 0;
  for (char const* position = begin; position != end;) {
    auto const start = static_cast<std::uint32_t>(position - begin);
    std::uint32_t const code_point = string::unicode::next(position, end);
    table->byte_to_code_point[start] = code_points;
    table->utf16_to_byte[units++] = start;
    // A code point above 0xFFFF takes a surrogate pair, so two entries hold the same start byte: a
    // 4-byte code point at byte 3 fills two entries with 3.
    if (code_point > 0xFFFF) table->utf16_to_byte[units++] = start;
    table->code_point_to_byte[++code_points] = static_cast<std::uint32_t>(position - begin);
  }
  table->byte_to_code_point[length] = code_points;
  table->utf16_to_byte[units] = static_cast<std::uint32_t>(length);
  table->utf16_to_byte.resize(units + 1);
  return table;
}

unsigned from_unicode_2_utf8_offset(OffsetTable const* table, unsigned const& offset) {
  if (offset >= table->utf16_to_byte.size()) return offset;
  return table->utf16_to_byte[offset];
}

void get_offset_mapping_table(char const* begin, char const* end, icu::UnicodeString& output,
                              OffsetTable16& table) {
  auto const bytes = static_cast<std::int32_t>(end - begin);
  table.assign(static_cast<std::size_t>(bytes) + 1, 0);
  std::int32_t const base = output.length();
  // A code point never takes more UTF-16 units than UTF-8 bytes, so the
  // units are written straight into a buffer of the byte count.
  UChar* const units = output.getBuffer(base + bytes);
  if (units == nullptr) throw std::bad_alloc();
  std::int32_t length = 0;
  try {
    for (char const* position = begin; position != end;) {
      UChar32 const code_point = static_cast<UChar32>(string::unicode::next(position, end));
      U16_APPEND_UNSAFE(units + base, length, code_point);
      // position is already past the code point, so each entry holds an end byte: "aé" gives
      // table[1]=1 and table[2]=3.
      table[static_cast<std::size_t>(length)] = static_cast<std::uint32_t>(position - begin);
    }
  } catch (...) {
    // On a decode error the units written so far are kept before rethrowing.
    output.releaseBuffer(base + length);
    throw;
  }
  output.releaseBuffer(base + length);
}

std::shared_ptr<OffsetTable16> get_offset_mapping_table(char const* begin, char const* end,
                                                        icu::UnicodeString& output) {
  auto table = std::make_shared<OffsetTable16>();
  get_offset_mapping_table(begin, end, output, *table);
  return table;
}

}  // namespace qor
