/*
 * Checks that make_string_id writes a label as lowercase hex after "0x", with no leading zeros, so
 * 0 gives "0x0" and the largest 32-bit value gives "0xffffffff".
 */
#include "compiler/builder/label_text.h"

#include <gtest/gtest.h>

#include "format/label_kinds.h"

namespace {

using qor::compiler::detail::make_string_id;

TEST(LabelTextTest, MakeStringId) {
  EXPECT_EQ(make_string_id(0x1000001a), "0x1000001a");
  EXPECT_EQ(make_string_id(qor::label::ANYTK), "0x90000000");
  EXPECT_EQ(make_string_id(qor::label::ZEK_NEGATION_END), "0xc3000000");
  EXPECT_EQ(make_string_id(0), "0x0");
  EXPECT_EQ(make_string_id(0xFFFFFFFFu), "0xffffffff");
  EXPECT_EQ(make_string_id(qor::label::TK | 5u), "0x10000005");
}

}  // namespace
