/*
 * Tests the offset tables built for UTF-8 text. generate_offset_mappings gives code point to byte,
 * byte to code point and UTF-16 unit to byte tables. get_offset_mapping_table decodes the text
 * into an ICU string and returns a unit-to-byte table. Malformed UTF-8 raises utf8cpp exceptions.
 */
#include "document/offset_table.h"

#include <memory>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

namespace {

using ::testing::ElementsAre;

TEST(OffsetTableTest, ThreeUnitsOfOneText) {
  // a, e acute (2 bytes), a smiley (4 bytes, a surrogate pair in UTF-16), b
  std::string const text = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
  auto const table = qor::generate_offset_mappings(text.data(), text.size());
  // Code point starts 0,1,3,7 plus the end 8, padded with zeros to byte length plus one;
  // byte_to_code_point gives the code point index at each starting byte, 0 on continuation bytes,
  // and 4 at the end.
  EXPECT_THAT(table->code_point_to_byte, ElementsAre(0u, 1u, 3u, 7u, 8u, 0u, 0u, 0u, 0u));
  EXPECT_THAT(table->byte_to_code_point, ElementsAre(0u, 1u, 0u, 2u, 0u, 0u, 0u, 3u, 4u));
  // Both units of the surrogate pair map to byte 3.
  EXPECT_THAT(table->utf16_to_byte, ElementsAre(0u, 1u, 3u, 3u, 7u, 8u));
  // Offset 4 is read as a UTF-16 unit (b, byte 7); offset 9 lies past the table and comes back
  // unchanged.
  EXPECT_EQ(qor::from_unicode_2_utf8_offset(table.get(), 4), 7u);
  EXPECT_EQ(qor::from_unicode_2_utf8_offset(table.get(), 9), 9u);

  auto const empty = qor::generate_offset_mappings("", 0);
  EXPECT_THAT(empty->utf16_to_byte, ElementsAre(0u));
  // A lead byte without its continuation throws not_enough_room.
  EXPECT_THROW(qor::generate_offset_mappings("a\xC3", 2), utf8::not_enough_room);
}

TEST(OffsetTableTest, SentenceTablesMapUtf16UnitsToBytes) {
  // "a" (1 byte), "é" (2), U+1F600 (4 bytes, two units), "b".
  std::string const text = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
  icu::UnicodeString units;
  auto const table = qor::get_offset_mapping_table(text.data(), text.data() + text.size(), units);
  EXPECT_EQ(units.length(), 5);
  // Units 0,1,2 map to bytes 0,1,3; the pair's second unit gets 0; b maps to 7 and the end to 8.
  // The table is zero-padded to byte length plus one.
  EXPECT_EQ(*table, (qor::OffsetTable16{0, 1, 3, 0, 7, 8, 0, 0, 0}));
  std::string const bad = "a\xC3";
  EXPECT_THROW(qor::get_offset_mapping_table(bad.data(), bad.data() + bad.size(), units),
               utf8::exception);
}

}  // namespace
