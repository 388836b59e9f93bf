/*
 * Tests GuesserFactory. It copies a word from a byte range, shortens any run of equal code points
 * to two, and keeps a NUL after the word at end(). Its replace edits can be reverted by undo with
 * the ReplaceInfo each returns, newest first.
 */
#include "afst/guesser_factory.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

namespace {

using qor::afst::GuesserFactory;

TEST(GuesserFactoryTest, ShortensRunsOfEqualCodePointsToTwo) {
  struct Case {
    std::string word, built;
  } const cases[] = {
      {"coool", "cool"},
      {"aaaaabbb", "aabb"},
      {"aabb", "aabb"},
      {"\xC3\xA4\xC3\xA4\xC3\xA4t", "\xC3\xA4\xC3\xA4t"},  // ääät: code points count
      {"", ""},
  };
  for (const Case& c : cases) {
    GuesserFactory const factory(c.word.data(), c.word.data() + c.word.size());
    EXPECT_EQ(factory.word(), c.built) << c.word;
    // length() counts bytes after shortening, so "ääät" gives 5.
    EXPECT_EQ(factory.length(), c.built.size()) << c.word;
    EXPECT_EQ(*factory.end(), '\0') << c.word;
  }
  std::string const too_long(50, 'a');
  // A 50-byte word is refused.
  EXPECT_THROW(GuesserFactory(too_long.data(), too_long.data() + 50), std::length_error);
  std::string const broken = "ab\xC3";
  EXPECT_THROW(GuesserFactory(broken.data(), broken.data() + broken.size()), utf8::exception);
}

TEST(GuesserFactoryTest, NestedReplacementsAreUndoneInTurn) {
  std::string const word = "abcdef";
  GuesserFactory factory(word.data(), word.data() + word.size());
  // Arguments are position, count, text and text length: byte 1 is removed here, then bytes 2-3 of
  // "acdef" become "ed".
  qor::afst::ReplaceInfo const deleted = factory.replace(1, 1, nullptr, 0);
  EXPECT_EQ(factory.word(), "acdef");
  qor::afst::ReplaceInfo const swapped = factory.replace(2, 2, "ed", 2);
  EXPECT_EQ(factory.word(), "acedf");
  EXPECT_EQ(factory.length(), 6u);
  factory.undo(swapped);
  EXPECT_EQ(factory.word(), "acdef");
  factory.undo(deleted);
  EXPECT_EQ(factory.word(), "abcdef");
  EXPECT_EQ(*factory.end(), '\0');
  // Two bytes from position 5 run past the six-byte word.
  EXPECT_THROW(factory.replace(5, 2, nullptr, 0), std::out_of_range);
}

}  // namespace
