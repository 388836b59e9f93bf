/*
 * Checks the language tables: the set of codes, the code to name map, how longname treats codes,
 * names and paths of existing files, lookups from name to code, the genitive forms, and which key
 * make_reverse_map keeps when values repeat.
 */
#include "foundation/language_table.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(LanguageTableTest, Tables) {
  auto const codes = qor::language::get_language_codes();
  // The exact count pins the table size, so adding or removing a language fails this test until
  // the count is updated.
  EXPECT_EQ(codes.size(), 186u);
  for (char const* code : {"ZH-HANS", "ZH-HANT", "DK", "PO", "EN", "ZU", "AA"}) {
    EXPECT_EQ(codes.count(code), 1u) << code;
  }
  // Both accessors return the same map object.
  EXPECT_EQ(&qor::language::language_map(), &qor::language::get_language_map());
  EXPECT_EQ(qor::language::get_language_map().at("PI"), "p\xc4\x81li");
  EXPECT_EQ(qor::language::get_language_map().at("NR"), "southern ndebele");
  EXPECT_EQ(qor::language::get_language_map().at("ZH-HANS"), "chinese-simplified");
}

TEST(LanguageTableTest, Longname) {
  struct Case { char const* text; bool known_only; char const* name; } const cases[] = {
      {"en", false, "english"},          {"EN", true, "english"},
      {"eN", false, "english"},          {"xx", false, "not-supported"},
      {"xx", true, "not-supported"},     {"English", true, "english"},
      {"klingon", true, "not-supported"}, {"klingon", false, "klingon"},
      {"zh-hans", true, "not-supported"}, {"zh-hans", false, "zh-hans"},
      {"CHINESE-Simplified", true, "chinese-simplified"},
      {"", false, ""},                    {"", true, "not-supported"},
  };
  // known_only decides what happens to unknown text: true gives 'not-supported', while false
  // returns the text lowercased. Two-letter codes resolve in any case and full names resolve
  // case-insensitively, but 'zh-hans' is not resolved as a code. Empty text stays empty only when
  // known_only is false.
  for (auto const& c : cases) {
    EXPECT_EQ(qor::language::longname(c.text, c.known_only), c.name)
        << c.text << " " << c.known_only;
  }
}

TEST(LanguageTableTest, LongnameKeepsPathsOfExistingFiles) {
  zentak_test::TempDir dir;
  std::string const file = dir.write("My.Language", "{}");
  // The path of an existing regular file comes back unchanged, case included, even with known_only
  // true.
  EXPECT_EQ(qor::language::longname(file, true), file);
  // Not a regular file: an ordinary name, lower-cased.
  std::string folder = dir.path().string() + "/Sub";
  std::filesystem::create_directory(folder);
  std::string lowered = folder;
  // Lowercases byte by byte through unsigned char, so tolower never gets a negative argument.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(qor::language::longname(folder, false), lowered);
  EXPECT_EQ(qor::language::longname(folder, true), "not-supported");
}

TEST(LanguageTableTest, CodesNamesAndGenitives) {
  std::map<std::string, std::string> const codes = {
      {"danish", "DA"}, {"portuguese", "PO"}, {"swahili-kiswahili", "SW"},
      {"English", "not-supported"}, {"de", "not-supported"},
  };
  // get_code accepts only lowercase full names. A capitalised name or a code answers
  // 'not-supported'.
  for (auto const& [name, code] : codes) EXPECT_EQ(qor::language::get_code(name), code) << name;
  EXPECT_TRUE(qor::language::is_known_language("german"));
  EXPECT_TRUE(qor::language::is_known_language("volap\xc3\xbck"));
  EXPECT_FALSE(qor::language::is_known_language("de"));
  EXPECT_FALSE(qor::language::is_known_language("German"));
  // The genitive suffix is 's' for German and Swedish and empty for French.
  EXPECT_EQ(qor::language::get_genitive_form("german"), "s");
  EXPECT_EQ(qor::language::get_genitive_form("swedish"), "s");
  EXPECT_EQ(qor::language::get_genitive_form("french"), "");
}

TEST(MakeReverseMapTest, FirstKeyWins) {
  std::map<std::string, int> const map = {{"b", 1}, {"a", 1}, {"c", 2}};
  // 'a' and 'b' share the value 1, and std::map visits 'a' first. The reverse map keeps 'a', the
  // first key met in key order.
  EXPECT_EQ(qor::detail::make_reverse_map(map), (std::map<int, std::string>{{1, "a"}, {2, "c"}}));
}

}  // namespace
