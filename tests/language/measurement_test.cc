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

// The pieces are laid end to end from the token's begin by their lengths, so
// text between or around the groups that take part would fall into the wrong
// piece or into none: such a token stays whole.
TEST(MeasurementTest, OnlyGroupsThatCoverTheTokenSplitIt) {
  struct Case {
    char const* pattern;
    char const* literal;
    std::vector<std::string> pieces;
  } const cases[] = {
      {"(\\$)?([0-9]+)(?:\\.[0-9]+)?(bn|m)?", "$1.5bn", {"$1.5bn(0,6)"}},
      {"(\\$)?([0-9]+)(?:\\.[0-9]+)?(bn|m)?", "1.5m", {"1.5m(0,4)"}},
      {"(\\$)?([0-9]+)(?:\\.[0-9]+)?(bn|m)?", "$1.5", {"$1.5(0,4)"}},
      {"([0-9]+)x(kg)", "5xkg", {"5xkg(0,4)"}},
      {"(\\$)-?([0-9]+)", "$-5", {"$-5(0,3)"}},
      {"~?(\\$)([0-9]+)", "~$5", {"~$5(0,3)"}},
      {"([0-9]+)(kg)!?", "5kg!", {"5kg!(0,4)"}},
      // A group inside a look-ahead overlaps the next one.
      {"(?=([0-9]+))([0-9]+)", "55", {"55(0,2)"}},
      {"(\\$)?([0-9]+)(?:\\.[0-9]+)?(bn|m)?", "$5bn", {"$(0,1)", "5(1,2)", "bn(2,4)"}},
      {"(\\$)?([0-9]+)(?:\\.[0-9]+)?(bn|m)?", "$15", {"$(0,1)", "15(1,3)"}},
      {"(\\$)?([0-9]+)(?:\\.[0-9]+)?(bn|m)?", "15m", {"15(0,2)", "m(2,3)"}},
      {"(\\$)?([0-9]+(?:\\.[0-9]+)?)(bn|m)?", "$1.5bn", {"$(0,1)", "1.5(1,4)", "bn(4,6)"}},
      {"([0-9]+)(?:x)?(kg)", "5kg", {"5(0,1)", "kg(1,3)"}},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(split_by(c.pattern, c.literal), c.pieces) << c.pattern << " on " << c.literal;
  }
}

}  // namespace
