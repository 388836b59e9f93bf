/*
 * Checks that text stream names and text_stream_type values convert both ways. Every entry of
 * qor::stream_types must parse to its listed type, each of the seven numbered streams must print
 * its name, and malformed names must parse to no_stream.
 */
#include <string>

#include <gtest/gtest.h>

#include "foundation/text_stream_type.h"

namespace {

using qor::get_stream_name;
using qor::get_stream_type;
using qor::text_stream_type;

TEST(TextStreamTypeTest, EveryNameConvertsBothWays) {
  // The count is pinned, so adding or removing a name fails here. It is nine names for seven
  // numbered streams.
  ASSERT_EQ(qor::stream_types.size(), 9u);
  for (auto const& entry : qor::stream_types) {
    text_stream_type const type = get_stream_type(entry.first);
    EXPECT_EQ(type, entry.second) << entry.first;
    // The synonyms come back as their preferred name, which names the same stream.
    EXPECT_EQ(get_stream_type(get_stream_name(type)), type) << entry.first;
  }
}

TEST(TextStreamTypeTest, NamesOfEachStream) {
  char const* const names[] = {"literal",   "lemma", "normalized_literal", "normalized_lemma",
                               "component", "head",  "canonical"};
  for (std::uint32_t value = 0; value < 7; ++value) {
    EXPECT_EQ(get_stream_name(static_cast<text_stream_type>(value)), names[value]) << value;
  }
  // no_stream and an out-of-range value both print as "literal" instead of failing.
  EXPECT_EQ(get_stream_name(qor::no_stream), "literal");
  EXPECT_EQ(get_stream_name(static_cast<text_stream_type>(1000)), "literal");
}

TEST(TextStreamTypeTest, TypeOfName) {
  // A leading double quote makes the parser drop the first and last characters, whatever the last
  // one is: "\"head!" gives head, but "\"head" is cut to hea and gives no_stream. Matching is
  // case-sensitive and does not skip spaces.
  struct Case {
    std::string name;
    text_stream_type type;
  } const cases[] = {
      {"stem", qor::stem},
      {"lemma", qor::stem},
      {"normalized_lemma", qor::normalized_stem},
      {"\"canonical\"", qor::canonical},
      // The last character goes whatever it is.
      {"\"head!", qor::head},
      {"\"head", qor::no_stream},
      {"Stem", qor::no_stream},
      {"\"\"", qor::no_stream},
      {"\"", qor::no_stream},
      {"", qor::no_stream},
      {" stem", qor::no_stream},
  };
  for (auto const& c : cases) EXPECT_EQ(get_stream_type(c.name), c.type) << c.name;
}

}  // namespace
