/*
 * Checks the pos_table lookup between tag names and 32-bit numbers. id and str invert each other
 * for known tags, an unknown name gives 0 and an unknown number an empty string. get_root_pos_id
 * maps a single root name to its class number. The last test walks the whole table, checking that
 * the numbers are unique and that each tag's upper 16 bits equal its root's number.
 */
#include "foundation/pos_table.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace pos = qor::language::pos_table;

TEST(PosTableTest, FixedNumbers) {
  struct Case { char const* name; uint32_t id; } const cases[] = {
      {"Adj", 0x10001},          {"Adj-Sup", 0x1000E},     {"Conj-wie", 0x8000B},
      {"Det", 0x10000C},         {"Det-Def", 0x10000D},    {"Det-Std", 0x100018},
      {"Nn-Std", 0x20000B},      {"Punct-Sent", 0x8000007}, {"V-Pres-have", 0x10000029},
      {"Cmpd-Part", 0x20000001}, {"Guess", 0x20000003},    {"Markup", 0x20000007},
      {"Prop", 0x4000001},       {"Pron-Std", 0x2000015},  {"Prep-van", 0x1000017},
  };
  for (auto const& c : cases) {
    // Names must match exactly and with case, as the lower-case "nn-std" giving 0 below shows.
    EXPECT_EQ(pos::id(c.name), c.id) << c.name;
    EXPECT_EQ(pos::str(c.id), c.name) << c.name;
    EXPECT_TRUE(pos::has(c.name)) << c.name;
  }
}

TEST(PosTableTest, UnknownNamesAndNumbers) {
  EXPECT_EQ(pos::id("nn-std"), 0u);
  EXPECT_EQ(pos::id("Others"), 0u);
  EXPECT_FALSE(pos::has("Others"));
  EXPECT_FALSE(pos::has("nn"));
  EXPECT_EQ(pos::str(0), "");
  // A root's bare number, such as 0x200000 for Nn, is not itself a tag, so str returns empty for
  // it.
  EXPECT_EQ(pos::str(0x200000), "");
  EXPECT_EQ(pos::str(0x20000008), "");
}

TEST(PosTableTest, RootClasses) {
  EXPECT_EQ(pos::get_root_pos_id("Prep"), 0x1000000u);
  EXPECT_EQ(pos::get_root_pos_id("Nn"), 0x200000u);
  EXPECT_EQ(pos::get_root_pos_id("Others"), 0x20000000u);
  // Only whole root names resolve: a hyphenated name gives 0 even when its first part is a root.
  EXPECT_EQ(pos::get_root_pos_id("Prep-Det"), 0u);
  EXPECT_EQ(pos::get_root_pos_id("Emoji"), 0u);
  EXPECT_EQ(pos::get_root_pos_id("nn"), 0u);
}

TEST(PosTableTest, EveryTagBelongsToItsRoot) {
  EXPECT_EQ(pos::data().size(), 190u);
  std::set<uint32_t> numbers;
  for (auto const& [name, number] : pos::data()) {
    EXPECT_TRUE(numbers.insert(number).second) << name;
    // The root is the text before the first hyphen, and a root that get_root_pos_id does not know
    // falls under "Others". For example, Guess is 0x20000003, which masks to 0x20000000, the
    // Others number.
    std::string const root = name.substr(0, name.find('-'));
    uint32_t const root_id = pos::get_root_pos_id(root) ? pos::get_root_pos_id(root)
                                                        : pos::get_root_pos_id("Others");
    EXPECT_EQ(number & 0xFFFF0000u, root_id) << name;
    EXPECT_NE(number & 0xFFFFu, 0u) << name;
  }
}

}  // namespace
