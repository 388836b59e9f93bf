/*
 * Checks base64 encode and decode: padding to four characters on output, tolerance of missing
 * padding and of white space on input, round trips over every byte value, and the Boost dataflow
 * exception for characters outside the alphabet.
 */
#include <string>
#include <vector>

#include <boost/archive/iterators/dataflow_exception.hpp>
#include <gtest/gtest.h>

#include "foundation/base64.h"

namespace {

using qor::string::base64::decode;
using qor::string::base64::encode;

TEST(Base64Test, EncodePadsToFour) {
  EXPECT_EQ(encode(std::string("abc")), "YWJj");
  EXPECT_EQ(encode(std::string("ab")), "YWI=");
  EXPECT_EQ(encode(std::string("a")), "YQ==");
  EXPECT_EQ(encode(std::string()), "");
  // The bytes 00 ff 10 form one full 24-bit group, so they encode to four characters with no
  // padding. The vector overload takes raw unsigned bytes.
  EXPECT_EQ(encode(std::vector<unsigned char>{0x00, 0xff, 0x10}), "AP8Q");
}

TEST(Base64Test, DecodeTable) {
  struct Case { std::string in, out; } const cases[] = {
      {"YWJj", "abc"}, {"YWI=", "ab"}, {"YWI", "ab"}, {"YQ==", "a"}, {"YQ", "a"}, {"", ""},
      // White space is skipped rather than counted.
      {"YW\nJj", "abc"}, {" YWI= ", "ab"}, {"Y W I", "ab"},
      // Padding that outnumbers the data leaves nothing instead of underflowing.
      {"=", ""}, {"====", ""}, {"========", ""},
  };
  for (auto const& c : cases) EXPECT_EQ(decode(c.in), c.out) << '"' << c.in << '"';
}

TEST(Base64Test, RoundTripsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  // Dropping 0 to 5 leading bytes gives lengths 256 down to 251, which hit each remainder mod 3
  // twice, so every padding case round trips.
  for (size_t n = 0; n < 6; ++n) EXPECT_EQ(decode(encode(bytes.substr(n))), bytes.substr(n));
}

TEST(Base64Test, CharacterOutsideAlphabetThrows) {
  // One bad character anywhere fails the whole decode, rather than being skipped like white space.
  EXPECT_THROW(decode("YW*j"), boost::archive::iterators::dataflow_exception);
  try {
    decode("*");
    FAIL();
  } catch (boost::archive::iterators::dataflow_exception const& e) {
    // Callers that catch the exception see this exact message from Boost.
    EXPECT_STREQ(e.what(), "attempt to decode a value not in base64 char set");
  }
}

}  // namespace
