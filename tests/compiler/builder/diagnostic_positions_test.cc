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

std::string const kCharacterProperty =
    "Invalid character property[:foo:]\nalnum,alpha,digit,lower,title,upper,xdigit, or range ex: "
    "'range(a-zA-Z0123)'";

// The first record the build filed under the source (empty when none);
// `extra` is added to the build's options.
json first_record(TempDir const& dir, std::string const& text, json const& extra = json::object()) {
  std::string const source = dir.write(kSourceName, text);
  json options = {{"input_files", source}, {"output_file", dir.file("s.dom")}, {"force", "true"}};
  options.update(extra);
  json const result = json::parse(qor::compiler::build_domain(options.dump()));
  json const records = result.value("sink", json::object()).value(source, json::array());
  return records.empty() ? json::object() : records[0];
}

TEST(DiagnosticPositionsTest, OneFaultySourcePerKindOfError) {
  struct Case {
    std::string text;
    int line;
    int column;
    std::string message;
    std::string type = "error";
    json options = json::object();
  };
  json const unit_test = {{"unit_test", "true"}};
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
      // Found while parsing, from the text of the construct at fault.
      {"lexicon:{ ab,\n  (a){3,1} } = Xx;\n", 2, 6,
       "Invalid closure value: left is bigger than the right value. [{3,1}]"},
      {"rule:{ <\"a\"> } = Aa;\nrule:{ ( <\"a\"> | <\"b\"> % <\"c\"> ) } = Bb;\n", 2, 24,
       "Cannot mix operators in a group '()'"},
      {"lexicon:{ ab, c[:foo:]d } = Xx;\n", 1, 16, kCharacterProperty},
      {"lexicon:{ ab,\n\tc[:range(:range(a):]:]d } = Xx;\n", 2, 6,
       "Deprecated character class format, use square bracket, ex [A-Za-z#]"},
      {"lexicon:( input = \"lemmas\" ){ a } = Xx;\n", 1, 19,
       "Invalid lexicon input type, [ literal, stem, normalized_literal, normalized_stem, "
       "component, head ]"},
      // Found after parsing, at the statement, entry or decorator at fault.
      {"rule:{ <\"a\"> } = Aa;\n  rule:{ <\"b\"> } = zek::filter@(x=\"y\");\n", 2, 3,
       "Missing 'concept' attribute on the 'zek::filter' function."},
      {"rule:{ <\"a\"> } = Aa;\n\tlexicon:( kind = \"x\" ){ a } = Xx;\n", 2, 5,
       "Invalid lexicon attribute name, [kind], valid values are [input ]"},
      {"lexicon:{ ab,\n   b|c } = Xx;\n", 2, 4, "Missing round brackets."},
      {"rule:{ <\"a\"> } = Aa;\n   on Per son : { scope = \"sentence\" };\n", 2, 4,
       "Invalid annotation name, spaces are not allowed in the uri name or should be bigger then "
       "1 in the on statement. Did you forgot a ',' ? "},
      {"rule:{ <\"a\"> } = Aa;\n  rule:{ ( <\"a\"> | <\"b\"> | <\"c\"> ) } = Bb;\n", 2, 3,
       " Try reducing the or statement in the literal or stem. ex: \"(w1|w2|w3)\" instead of "
       "(\"w1\"|\"w2\"|\"w3\")",
       "warning"},
      {"rule:{ <\"a\"> } = Aa;\n\n  rule: { City <\"x\"> } = Where;\n", 3, 11,
       " Concept 'City' is not found in project or in the dependencies of the project or you "
       "meant 'City' to be a literal or a stem.",
       "error", unit_test},
      {"@test: a b\n  @not_expected: x y\nrule:{ <\"a\"> } = Aa;\n", 2, 3,
       "Invalid test statement '@not_expected' only accepts a URI, ex: '@not_expected: Person'",
       "error", unit_test},
      // After a substituted variable of another length, columns are those of
      // the file, tab stops included.
      {"define: colour = \"ab\";\nrule:{ <${colour}>\t} = X;\n", 2, 26,
       "Invalid group name should be more than one Character and only contain A-Za-z0-9_:"},
      {"define: colour = \"ab\";\nrule:{ <${colour}> <${colour}> City <\"is\" } = Fact;\n", 2,
       42, kTokenFormat},
      // A fault in a define's value, at the define.
      {"rule:{ <\"a\"> } = Aa;\n  define: b = ${nosuch};\n", 2, 3,
       "Variable ${nosuch} has not been defined."},
  };
  TempDir dir;
  // Checked before everything else; the message names the file.
  cases.push_back({"rule:{ <\"a\"> } = Aa;\nrule:{ <\"b\xff\"> } = Bb;\n", 2, 11,
                   "Invalid utf8 character in zek file, " + dir.file(kSourceName)});
  for (Case const& c : cases) {
    json const record = first_record(dir, c.text, c.options);
    EXPECT_EQ(record.value("type", ""), c.type) << c.text << record;
    EXPECT_EQ(record.value("line", -1), c.line) << c.text << record;
    EXPECT_EQ(record.value("column", -1), c.column) << c.text << record;
    EXPECT_EQ(record.value("msg", ""), c.message) << c.text << record;
  }
}

// "line:column message" of every error the build filed under the source.
std::vector<std::string> errors(TempDir const& dir, std::string const& text) {
  std::string const source = dir.write(kSourceName, text);
  json const options = {
      {"input_files", source}, {"output_file", dir.file("s.dom")}, {"force", "true"}};
  json const result = json::parse(qor::compiler::build_domain(options.dump()));
  std::vector<std::string> found;
  for (json const& record : result.value("sink", json::object()).value(source, json::array())) {
    if (record.value("type", "") != "error") continue;
    found.push_back(std::to_string(record.value("line", -1)) + ":" +
                    std::to_string(record.value("column", -1)) + " " + record.value("msg", ""));
  }
  return found;
}

// The literal's own error at its opening quote, the follow-up errors of the
// token and the rule where they were.
TEST(DiagnosticPositionsTest, AnUnterminatedLiteralIsReportedAtItsQuote) {
  TempDir dir;
  EXPECT_EQ(errors(dir, "rule:{ <\"paid> } = Pay;\n"),
            (std::vector<std::string>{"1:9 Invalid character in token literal",
                                      "1:9 " + kTokenFormat,
                                      "1:8 Invalid rule syntax: rule:{ ... };"}));
  // A character the literal does not take, with its closing quote after it,
  // is the fault itself.
  EXPECT_EQ(errors(dir, "rule:{ <\"pa}id\"> } = Pay;\n").front(),
            "1:12 Invalid character in token literal");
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
