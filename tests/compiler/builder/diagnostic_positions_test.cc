// Every kind of source error is reported at the 1-based line and 1-based
// column of the offending character in the file, whichever stage finds it.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "compiler/builder/build_domain.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using zentak_test::TempDir;

std::string const kSourceName = "s.zek";
std::string const kTokenFormat =
    "Invalid token format: use \" for literal , ' for the stem, + for a property, and nothing for "
    "the POS.";

// The first record the build filed under the source (null when none).
json first_record(TempDir const& dir, std::string const& text) {
  std::string const source = dir.write(kSourceName, text);
  json const options = {{"input_files", source}, {"output_file", dir.file("s.dom")}};
  json const result = json::parse(qor::compiler::build_domain(options.dump()));
  EXPECT_EQ(result["return"], false) << result;
  json const records = result.value("sink", json::object()).value(source, json::array());
  return records.empty() ? json() : records[0];
}

TEST(DiagnosticPositionsTest, OneFaultySourcePerKindOfError) {
  struct Case {
    std::string text;
    int line;
    int column;
    std::string message;
  };
  std::vector<Case> cases = {
      // A failed expectation inside a token or a name, on the line where
      // its rule began.
      {"rule:{ City <\"is\" } = Fact;\n", 1, 18, kTokenFormat},
      {"rule:{ <\"visit\" City } = Visit;\n", 1, 16, kTokenFormat},
      // ... and on a later line.
      {"rule:{ <\"a\"> } = Aa\n  @x: y;\n", 2, 4, "Invalid rule syntax: rule:{ ... };"},
      {"lexicon:{ (dog|cat)s?, bird } = Animal;\n", 1, 21,
       "Invalid regular expression character, if you want to use this character as is you will "
       "need to escape it"},
      // A name cut short, and a name refused by its check.
      {"rule:{ <\"a\"> } = Aa;\nrule:{ <\"b\"> } = X;\n", 2, 19,
       "Invalid group name should be more than one Character and only contain A-Za-z0-9_:"},
      {"rule:{ <\"a\"> } = Aa;\nrule:{ <\"b\"> } = define;\n", 2, 18,
       "Invalid concept name: [define] cannot use keywords as concept names."},
      // Text no statement accepts.
      {"rule:{ <\"a\"> } = Aa;\n\n   nonsense here\n", 3, 4, "Invalid statement:nonsense here"},
      // Resolved before the parse.
      {"define: colour = \"red\";\nrule:{ <\"a\"> } = Aa;\nrule:{ <${nosuch}> } = Bb;\n", 3, 9,
       "Variable ${nosuch} has not been defined."},
      {"rule:{ <\"a\"> } = Aa;\n  rule:{ <$(colour)> } = Bb;\n", 2, 11,
       "Variables are defined with curly brackets. $(colour) -> ${colour}"},
      {"rule:{ <\"a\"> } = Aa;\n\n\tdefine: a b = c;\n", 3, 15, "Could not parse Variable"},
  };
  TempDir dir;
  // Checked before everything else; the message names the file.
  cases.push_back({"rule:{ <\"a\"> } = Aa;\nrule:{ <\"b\xff\"> } = Bb;\n", 2, 11,
                   "Invalid utf8 character in zek file, " + dir.file(kSourceName)});
  for (Case const& c : cases) {
    json const record = first_record(dir, c.text);
    EXPECT_EQ(record.value("type", ""), "error") << c.text << record;
    EXPECT_EQ(record.value("line", -1), c.line) << c.text << record;
    EXPECT_EQ(record.value("column", -1), c.column) << c.text << record;
    EXPECT_EQ(record.value("msg", ""), c.message) << c.text << record;
  }
}

// The message of a broken define does not depend on what the thread
// compiled before.
TEST(DiagnosticPositionsTest, SameSourceSameMessageInAFreshThread) {
  TempDir dir;
  std::string const text = "define: a b = c;\n";
  json fresh;
  std::thread([&] { fresh = first_record(dir, text); }).join();
  first_record(dir, "rule:{ <\"a\" } = Aa;\n");
  json const after = first_record(dir, text);
  EXPECT_EQ(fresh, after);
  EXPECT_EQ(after.value("msg", ""), "Could not parse Variable") << after;
}

}  // namespace
