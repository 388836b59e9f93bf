#include "compiler/frontend/name_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/pos_table.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"

namespace {

namespace action = qor::compiler::parser::action;
using qor::compiler::SourceIterator;
using qor::compiler::SourceRange;
using Lines = std::vector<std::string>;
using zentak_test::BoundBlackboard;
using zentak_test::diagnostic_lines;

// The checked text sits on line 3, column 3 of its source, which the
// thread parses.
struct Source {
  explicit Source(std::string name) : text("a\nb\n  " + name) {}
  SourceRange range() const {
    auto& context = qor::compiler::get_ctx();
    // The reset happens on each range() call, so each check counts lines from this text.
    context.reset(SourceIterator(text.begin()), context.blackboard, nullptr);
    SourceIterator first(text.begin());
    std::advance(first, 6);
    return SourceRange(first, SourceIterator(text.end()));
  }
  std::string const text;
};

bool concept_name(std::string const& name) {
  return action::check_concept_names(Source(name).range());
}

TEST(NameChecksTest, ConceptNames) {
  struct Case {
    std::string name;
    bool accepted;
    std::string error;
  };
  std::vector<Case> const cases = {
      {"rule", false, "Invalid concept name: [rule] cannot use keywords as concept names."},
      {"lexicon", false, "Invalid concept name: [lexicon] cannot use keywords as concept names."},
      {"namespace", false,
       "Invalid concept name: [namespace] cannot use keywords as concept names."},
      {"define", false, "Invalid concept name: [define] cannot use keywords as concept names."},
      {"X", false, "Invalid concept name: [X] concept names should be bigger than 1."},
      {"zek::fliter", false,
       "Unknown internal function. Possibilities are [zek::filter,zek::push_att,zek::anaphora]"},
      {"zek::", false,
       "Unknown internal function. Possibilities are [zek::filter,zek::push_att,zek::anaphora]"},
      {"ns::rule", true, ""},
      {"Rule", true, ""},
      {"XY", true, ""},
      {"zek::filter", true, ""},
      {"zek::rewrite", true, ""},
      {"zek::set_document_date", true, ""},
  };
  for (Case const& c : cases) {
    BoundBlackboard const bound;
    EXPECT_EQ(concept_name(c.name), c.accepted) << c.name;
    // An accepted name must leave no report; a refused one leaves exactly one line.
    Lines const expected = c.error.empty() ? Lines{} : Lines{"0 3,3 0 " + c.error};
    EXPECT_EQ(diagnostic_lines(bound), expected) << c.name;
  }
}

TEST(NameChecksTest, PluginUrisAreAcceptedAndReportedUnlessCallsAreAllowed) {
  {
    BoundBlackboard const bound;
    // Plugin calls are disabled by default, so the uri is accepted but reported.
    ASSERT_TRUE(bound->plugin_calls_disabled);
    EXPECT_TRUE(concept_name("::p::m::f"));
    EXPECT_EQ(diagnostic_lines(bound),
              (Lines{"0 3,3 0 The option disable_plugin_calls is set to False, cannot use this uri "
                     "[::p::m::f]"}));
  }
  {
    BoundBlackboard const bound;
    bound->plugin_calls_disabled = false;
    EXPECT_TRUE(concept_name("::p::m::f"));
    EXPECT_TRUE(diagnostic_lines(bound).empty());
  }
  // No blackboard is bound here, so the report goes to std::cerr with the position in parentheses.
  zentak_test::StreamCapture const errors(std::cerr);
  EXPECT_TRUE(concept_name("::p::m::f"));
  EXPECT_EQ(errors.text(),
            "(3,3): The option disable_plugin_calls is set to False or context not set., cannot "
            "use this uri [::p::m::f]\n");
}

// A key is always accepted. Only in strict mode is a key with upper case, digits or ':' reported.
TEST(NameChecksTest, StrictKeysAreReportedButAccepted) {
  for (std::string key : {"my_key", "_x", "myKey", "key2", "ns:key"}) {
    BoundBlackboard const loose;
    EXPECT_TRUE(action::check_attribute_key_names(Source(key).range()));
    EXPECT_TRUE(diagnostic_lines(loose).empty()) << key;
  }
  for (std::string key : {"my_key", "_x"}) {
    BoundBlackboard const strict(R"({"strict":"true"})");
    EXPECT_TRUE(action::check_attribute_key_names(Source(key).range()));
    EXPECT_TRUE(diagnostic_lines(strict).empty()) << key;
  }
  for (std::string key : {"myKey", "key2", "ns:key"}) {
    BoundBlackboard const strict(R"({"strict":"true"})");
    EXPECT_TRUE(action::check_attribute_key_names(Source(key).range()));
    EXPECT_EQ(diagnostic_lines(strict),
              (Lines{"0 3,3 0 Invalid strict syntax attribute key name: [" + key +
                     "] attribute key should be in lowercase."}));
  }
}

TEST(NameChecksTest, PropertiesInStrictModeStartInLowerCase) {
  {
    BoundBlackboard const strict(R"({"strict":"true"})");
    // In strict mode a property may not start with an upper-case letter; a leading '_' passes.
    EXPECT_FALSE(action::is_valid_property("Proper"));
    EXPECT_TRUE(action::is_valid_property("proper"));
    EXPECT_TRUE(action::is_valid_property("_Proper"));
    EXPECT_TRUE(diagnostic_lines(strict).empty());
  }
  BoundBlackboard const loose;
  EXPECT_TRUE(action::is_valid_property("Proper"));
}

TEST(NameChecksTest, UnknownTagsListTheTable) {
  BoundBlackboard const bound;
  EXPECT_TRUE(action::is_valid_pos("Prop"));
  EXPECT_FALSE(action::is_valid_pos("Xyz"));
  EXPECT_TRUE(action::is_valid_pos_iter(Source("Prop").range()));
  EXPECT_EQ(action::check_pos("Prop"), "Prop");
  EXPECT_TRUE(diagnostic_lines(bound).empty());

  std::vector<std::string> tags;
  for (auto const& entry : qor::language::pos_table::data()) tags.push_back(entry.first);
  std::string in_table_order;
  for (std::string const& tag : tags) in_table_order += "  " + tag + "\n";
  std::sort(tags.begin(), tags.end());
  std::string sorted;
  for (std::string const& tag : tags) sorted += tag + ",";
  // Both tag lists come from the same table of 190 entries, so the reports can be rebuilt from it.
  ASSERT_EQ(tags.size(), 190u);

  EXPECT_FALSE(action::is_valid_pos_iter(Source("Xyz").range()));
  EXPECT_EQ(action::check_pos("Xyz"), "");
  // A bad tag is reported twice. The first line is at 3,3 with the tags sorted and
  // comma-separated. The second has line -1 and lists the tags in table order, one per line.
  EXPECT_EQ(diagnostic_lines(bound),
            (Lines{"0 3,3 0 Invalid POS : [Xyz] List of valid POS's:[" + sorted + "]",
                   "0 -1,0 0 Invalid POS : Xyz\nlist of valid POS's\n" + in_table_order}));
}

}  // namespace
