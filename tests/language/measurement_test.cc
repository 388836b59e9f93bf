#include "language/measurement.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/annotation.h"
#include "foundation/regex.h"

namespace {

// The literals and spans of the sentence after `literal`, a sentence's only
// token, was matched by `pattern` and split.
std::vector<std::string> split_by(std::string const& pattern, std::string const& literal) {
  qor::Sentence sentence(0, static_cast<std::uint32_t>(literal.size()));
  auto* const token =
      new qor::Token(literal, 0, static_cast<std::uint32_t>(literal.size()));
  sentence.annotations.push_back(token);
  qor::SMatch captures;
  EXPECT_TRUE(qor::Regex(pattern, false).regex_match(token->literal, captures)) << pattern;
  qor::apply_measurement(&sentence, token, captures);
  std::vector<std::string> pieces;
  for (qor::Annotation const* member = sentence.annotations.head; member != nullptr;
       member = member->next) {
    auto const& piece = static_cast<qor::Token const&>(*member);
    pieces.push_back(piece.literal + "(" + std::to_string(piece.begin_offset) + "," +
                     std::to_string(piece.end_offset) + ")");
  }
  return pieces;
}

TEST(MeasurementTest, TheThreeGroupsSplitByWhichTookPart) {
  std::string const pattern = "(\\$)?([0-9]+)(kg|bn)?";
  EXPECT_EQ(split_by(pattern, "$5"), (std::vector<std::string>{"$(0,1)", "5(1,2)"}));
  EXPECT_EQ(split_by(pattern, "5kg"), (std::vector<std::string>{"5(0,1)", "kg(1,3)"}));
  EXPECT_EQ(split_by(pattern, "$5bn"),
            (std::vector<std::string>{"$(0,1)", "5(1,2)", "bn(2,4)"}));
  EXPECT_EQ(split_by(pattern, "5"), (std::vector<std::string>{"5(0,1)"}));
}

// Groups that matched no text, and groups after the third (those of a second
// line of the measure file), fill none of the three roles: a split by them
// made empty tokens and lost the rest of the text.
TEST(MeasurementTest, EmptyGroupsAndGroupsAfterTheThirdSplitNothing) {
  EXPECT_EQ(split_by("(\\$)([0-9]+)|([0-9]+)(kg)", "5kg"), std::vector<std::string>{"5kg(0,3)"});
  EXPECT_EQ(split_by("(\\$)([0-9]+)|([0-9]+)(kg)", "$5"),
            (std::vector<std::string>{"$(0,1)", "5(1,2)"}));
  EXPECT_EQ(split_by("(\\$)?([0-9]*)(kg)?", "$kg"), std::vector<std::string>{"$kg(0,3)"});
  EXPECT_EQ(split_by("(\\$)?([0-9]*)(kg)", "5kg"), (std::vector<std::string>{"5(0,1)", "kg(1,3)"}));
  EXPECT_EQ(split_by("(\\$)([0-9]*)(kg)?", "$"), std::vector<std::string>{"$(0,1)"});
}

}  // namespace
