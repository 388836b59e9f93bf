/*
 * Checks that the lowercase converter has its concrete type and maps each sample string, the empty
 * one included, as expected.
 */
#include "afst/lookup.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(LookupConverterTest, LowercaseConverter) {
  auto const converter = qor::afst::get_lowercase_converter();
  ASSERT_NE(dynamic_cast<qor::afst::LookupConverterLowercase*>(converter.get()), nullptr);
  EXPECT_EQ((*converter)("\xC3\x84pfel HAUS"), "\xC3\xA4pfel haus");
  EXPECT_EQ((*converter)("\xC3\x9F" "1-\xE2\x82\xAC"), "\xC3\x9F" "1-\xE2\x82\xAC");
  EXPECT_EQ((*converter)(""), "");
}

}  // namespace
