// Offsets of a document's text in three units: UTF-8 bytes (the unit of
// every offset inside the library), code points, and UTF-16 units (the unit
// of ICU and of many clients).

#ifndef ZENTAK_DOCUMENT_OFFSET_TABLE_H_
#define ZENTAK_DOCUMENT_OFFSET_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class UnicodeString;
U_NAMESPACE_END

namespace qor {

// The first two vectors have one entry per text byte and one more, the last
// one entry per UTF-16 unit and one more.
struct OffsetTable {
  // Entry n: the byte offset after n code points.
  std::vector<std::uint32_t> code_point_to_byte;
  // At every code-point boundary, the number of code points before it;
  // entries inside a code point are 0.
  std::vector<std::uint32_t> byte_to_code_point;
  // Entry n: the byte offset where the code point holding UTF-16 unit n
  // starts (both units of a surrogate pair name the same code point); at
  // the text's UTF-16 length, the text's byte length.
  std::vector<std::uint32_t> utf16_to_byte;
};

// The tables of `length` bytes of UTF-8 text. Malformed text raises the
// UTF-8 library's error.
std::shared_ptr<OffsetTable> generate_offset_mappings(char const* text, std::size_t length);

// The byte offset of UTF-16 offset `offset`; an offset beyond the table is
// returned as it is.
unsigned from_unicode_2_utf8_offset(OffsetTable const* table, unsigned const& offset);

// One sentence's UTF-16 unit positions to byte offsets relative to the
// sentence begin: entry n (n at a code-point boundary of the UTF-16 text) is
// the byte offset of that boundary; entries inside a surrogate pair are 0.
using OffsetTable16 = std::vector<std::uint32_t>;

// Appends the code points of the UTF-8 text [begin, end) to `output` and
// fills `table` (indexed from the length `output` had before) (resized to end - begin + 1 entries, so that a reused table
// keeps its storage) with their offsets. Malformed text raises the UTF-8
// library's error.
void get_offset_mapping_table(char const* begin, char const* end, icu::UnicodeString& output,
                              OffsetTable16& table);
// The same into a new table.
std::shared_ptr<OffsetTable16> get_offset_mapping_table(char const* begin, char const* end,
                                                        icu::UnicodeString& output);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_OFFSET_TABLE_H_
