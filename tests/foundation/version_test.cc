/*
 * Tests qor::version. A valid format is latest, dev, or one to three dot-separated digit runs.
 * parse_version_format yields three numbers padded with zeros, or an empty vector for invalid
 * text. Version prints and compares those numbers, and extract_version pulls the version out of a
 * name.
 */
#include "foundation/version.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using qor::version::Version;

std::string print(Version const& version) {
  std::ostringstream out;
  out << version;
  return out.str();
}

TEST(VersionTest, ValidFormats) {
  for (char const* text : {"latest", "dev", "3", "3.1", "3.1.2", "0", "10.20.30"}) {
    EXPECT_TRUE(qor::version::is_valid_version_format(text)) << text;
  }
  for (char const* text : {"", "3.1.2.4", "v3", "3.", ".3", "latest1", "Dev", "3.a", " 3"}) {
    EXPECT_FALSE(qor::version::is_valid_version_format(text)) << text;
  }
}

TEST(VersionTest, ParsesThreeNumbers) {
  // latest and dev parse to three zeros, leading zeros are dropped so 007 gives 7, and a fourth
  // number makes the text invalid.
  struct Case { char const* text; std::vector<unsigned int> numbers; } const cases[] = {
      {"3", {3, 0, 0}},       {"3.1", {3, 1, 0}},    {"3.1.2", {3, 1, 2}},
      {"latest", {0, 0, 0}},  {"dev", {0, 0, 0}},    {"007.10", {7, 10, 0}},
      {"1.2.3.4", {}},        {"x", {}},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(qor::version::parse_version_format(c.text), c.numbers) << c.text;
  }
  EXPECT_EQ(print(Version("3.1")), "3.1.0");
  // An invalid Version prints as nothing.
  EXPECT_EQ(print(Version("bad")), "");
}

TEST(VersionTest, Comparison) {
  // Numbers, not text.
  EXPECT_TRUE(Version("2.10") > Version("2.9"));
  EXPECT_FALSE(Version("2.10") < Version("2.9"));
  EXPECT_TRUE(Version("2.9") < Version("2.10"));
  EXPECT_FALSE(Version("2.9") > Version("2.10"));

  // Equal versions: not smaller either way, and ">" answers "not smaller".
  for (auto const& [a, b] : {std::pair{"1", "1.0.0"}, {"latest", "dev"}, {"dev", "0.0.0"}}) {
    EXPECT_FALSE(Version(a) < Version(b)) << a << " " << b;
    EXPECT_FALSE(Version(b) < Version(a)) << a << " " << b;
    EXPECT_TRUE(Version(a) > Version(b)) << a << " " << b;
    EXPECT_TRUE(Version(b) > Version(a)) << a << " " << b;
  }

  // An invalid version is smaller than every valid one.
  EXPECT_TRUE(Version("invalid") < Version("0"));
  EXPECT_FALSE(Version("invalid") > Version("0"));
  EXPECT_TRUE(Version("0") > Version("invalid"));
}

TEST(VersionTest, ExtractVersion) {
  struct Case { char const* name; char const* suffix; char const* version; } const cases[] = {
      {"x@1.2.3.language", ".language", "1.2.3"},
      {"x@1.2.3", ".language", "1.2.3"},
      {"x.language", ".language", ""},
      {"x", "", ""},
      {"x@", ".dom", ""},
      {"a@b@2.dom", ".dom", "b@2"},
      // A suffix that reaches back to or over the version leaves none.
      {"x@.dom", ".dom", ""},
      {"x@1", "@1", ""},
      {"x@1", "x@1", ""},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(qor::version::extract_version(c.name, c.suffix), c.version)
        << c.name << " " << c.suffix;
  }
}

}  // namespace
