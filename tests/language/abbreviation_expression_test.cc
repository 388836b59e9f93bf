#include "language/abbreviation_expression.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/logging.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
class AbbreviationExpressionTest : public ::testing::Test {
 protected:
  std::vector<std::string> warnings() const { return log_.texts(qor::wlog::kWarning); }

  zentak_test::TempDir dir_;
  zentak_test::LogCapture log_;
};

TEST_F(AbbreviationExpressionTest, LinesOfTheFileThenOfItsCompanion) {
  // tiny.abbrev holds a comment, a padded line ending in CR LF, an empty
  // line and three more patterns; tiny.abbrev.user one more.
  zentak_test::TinyDapset const tiny;
  std::string const file = tiny.file("tiny.abbrev");
  EXPECT_EQ(qor::core::build_abbreviation_expression(file), "Mr\\.|Dr\\.|etc\\.|Fig\\.|Prof\\.");
  std::filesystem::remove(file + ".user");
  EXPECT_EQ(qor::core::build_abbreviation_expression(file), "Mr\\.|Dr\\.|etc\\.|Fig\\.");
  EXPECT_EQ(qor::core::build_abbreviation_expression(tiny.file("tiny.apostrophe")),
            "([a-z]')[a-z]+|([a-z]+)n't|([a-z]+'s)");
  EXPECT_EQ(qor::core::build_abbreviation_expression(tiny.file("tiny.measure")),
            "(\\$)?([0-9]+)(kg|m|bn|k)?");
  EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(AbbreviationExpressionTest, OnlyControlBytesAndSpacesAreBlanks) {
  // Tab, vertical tab, form feed and NUL trim; a no-break space (C2 A0) and
  // blanks inside a line stay; "#" only comments at the start of a line.
  char const kLines[] =
      "\t\v\fa b\f\n\0c\0\n\xC2\xA0"
      "d\n e#f\n  # g\n#h\nlast";
  std::string const file = dir_.write("lines", std::string(kLines, sizeof kLines - 1));
  EXPECT_EQ(qor::core::generate_abbreviation_expression({file}),
            "a b|c|\xC2\xA0"
            "d|e#f|last");
}

TEST_F(AbbreviationExpressionTest, MissingFilesAreWarnedAboutEmptyOnesNot) {
  std::string const missing = dir_.file("missing.abbrev");
  std::string const empty = dir_.write("empty.abbrev", "");
  std::string const comments = dir_.write("comments.abbrev", "# none\n\n");
  std::string const words = dir_.write("words.abbrev", "a\nb\n");

  EXPECT_EQ(qor::core::build_abbreviation_expression({missing, empty, comments}), "");
  EXPECT_THAT(warnings(), ElementsAre("Abbreviation file not found: " + missing));
  // The first kept line of any file starts the alternation without "|".
  EXPECT_EQ(qor::core::build_abbreviation_expression({empty, comments, words, missing, words}),
            "a|b|a|b");
  // A missing main file still lets its companion contribute.
  dir_.write("missing.abbrev.user", "Prof\\.\n");
  EXPECT_EQ(qor::core::build_abbreviation_expression(missing), "Prof\\.");
  EXPECT_THAT(warnings(), ElementsAre("Abbreviation file not found: " + missing,
                                      "Abbreviation file not found: " + missing,
                                      "Abbreviation file not found: " + missing));
}

TEST_F(AbbreviationExpressionTest, AnExpressionThatDoesNotCompileNamesItsFiles) {
  std::string const file = dir_.write("bad.measure", "kg\n(x\n");
  dir_.write("bad.measure.user", "m\n");
  try {
    qor::core::build_abbreviation_expression(file);
    FAIL() << "an unbalanced parenthesis compiled";
  } catch (qor::Exception const& error) {
    std::string const message = error.what();
    EXPECT_EQ(message.rfind("Could not load regex pattern invalid expression: ", 0), 0u) << message;
    std::string const files = "in [" + file + ", " + file + ".user, ]";
    ASSERT_GE(message.size(), files.size());
    EXPECT_EQ(message.substr(message.size() - files.size()), files);
  }
}

}  // namespace
