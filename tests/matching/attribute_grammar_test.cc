/*
 * Checks two parsers of "@key=value;..." attribute text: parse_attributes and
 * parse_attributes_matcher. Both return key and value pairs whose values are held as boost::any,
 * with f-quoted values stored as AttributeFormatValue. A fault logs one warning, "ERROR:[text]",
 * and returns the pairs read before it. An f before a quote that is empty or unclosed throws
 * instead.
 */
#include "matching/attribute_grammar.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logging.h"
#include "support/log_capture.h"

namespace {

// The pairs as key=value; with each formatted value marked f{...}.
std::string pairs(std::string const& text, bool matcher = false) {
  std::ostringstream out;
  for (auto const& pair :
       matcher ? qor::parse_attributes_matcher(text) : qor::parse_attributes(text)) {
    // The pointer form of any_cast gives null for values that are not formatted, and those go
    // through to_string instead.
    auto const* formatted = boost::any_cast<qor::AttributeFormatValue>(&pair.second);
    out << pair.first << '='
        << (formatted != nullptr ? "f{" + formatted->pattern + "}" : qor::to_string(pair.second))
        << ';';
  }
  return out.str();
}

TEST(AttributeGrammarTest, ValueForms) {
  struct Case {
    char const* text;
    char const* pairs;
  } const cases[] = {
      {R"(@a="x";b="y z")", "a=x;b=y z;"},
      {R"(@a=x;b="""q"r""")", "a=x;b=q\"r;"},
      {R"(@a=f"{capture}")", "a=f{{capture}};"},
      {R"x(@a=f"""{x} "y" """)x", "a=f{{x} \"y\" };"},
      {R"(@a = "x")", "a = \"x\";"},  // spaces belong to key and value
      {R"(@a="a\"b")", "a=a\"b;"},    // \" is a quote
      {R"(@a="a\nb")", "a=a\\nb;"},   // other backslashes stay
      {R"(@a="")", "a=\"\";"},        // no quoted text: read unquoted
      {R"(@a=/re+/)", "a=/re+/;"},
      {" \t@a=\"1\" \r\n", "a=1;"},
      {"", ""},
  };
  // Quoted values lose their quotes: plain, triple-quoted (which allows a bare quote inside) or
  // f-prefixed. Unquoted values, including ones with spaces or slashes, are kept verbatim. Leading
  // and trailing whitespace of the whole text is dropped.
  for (Case const& c : cases) EXPECT_EQ(pairs(c.text), c.pairs) << c.text;
}

TEST(AttributeGrammarTest, FaultsAreReportedWithThePairsReadBefore) {
  struct Case {
    char const* text;
    char const* pairs;
  } const cases[] = {
      {R"(a="x")", ""},              // no at sign
      {R"(@a="x";b=)", "a=x;"},      // an empty value ends the list
      {R"(@a="x"y;b="z")", "a=x;"},  // text after a quoted value
      {R"(@a="x";=y)", "a=x;"},      // no key
  };
  for (Case const& c : cases) {
    zentak_test::LogCapture const log;
    EXPECT_EQ(pairs(c.text), c.pairs) << c.text;
    // Each faulty text logs exactly one warning, naming the whole input.
    EXPECT_EQ(log.texts(qor::wlog::kWarning), std::vector<std::string>{"ERROR:[" + std::string(c.text) + "]"});
  }
}

TEST(AttributeGrammarTest, AnFBeforeAQuoteCommitsToAFormattedValue) {
  // After f", the value must be a well-formed formatted string: an empty or unclosed one throws
  // runtime_error rather than logging.
  EXPECT_THROW(qor::parse_attributes(R"(@a=f"")"), std::runtime_error);
  EXPECT_THROW(qor::parse_attributes(R"(@a=f"x)"), std::runtime_error);
  EXPECT_EQ(pairs("@g=female;h=f"), "g=female;h=f;");
  // "f" with nothing after it, or with a space before the quote, is read as plain text.
  EXPECT_EQ(pairs(R"(@a=f "x")"), "a=f \"x\";");
}

// Each text through both grammars: the pairs, and whether the error line
// was logged.
TEST(AttributeGrammarTest, MatcherGrammarKeepsTheOpeningMark) {
  struct Case {
    char const* text;
    char const* concept_pairs;
    char const* matcher_pairs;
    bool matcher_error;
  } const cases[] = {
      {R"(@a="x";b="y z")", "a=x;b=y z;", "a=\"x;b=\"y z;", false},
      {R"(@a=x;b="""q"r""")", "a=x;b=q\"r;", "", true},
      {R"(@a = "x")", "a = \"x\";", "a =\"x;", false},
      {R"(@ a= "x" ; b=/y/ )", " a= \"x\" ; b=/y/ ;", "a=\"x;b=/y;", false},
      {R"(@re=/ab+c/)", "re=/ab+c/;", "re=/ab+c;", false},
      {R"(@v="a\"b")", "v=a\"b;", "v=\"a\\b;", false},
      {R"(@v="\d+")", "v=\\d+;", "v=\"\\d+;", false},
      {R"(@v="""q"r""")", "v=q\"r;", "v=q\"r;", false},
      {R"(@g=female)", "g=female;", "", true},
      {R"(@a="x";b="")", "a=x;b=\"\";", "a=\"x;", true},
      {R"(@a="x\)", "a=\"x\\;", "", true},
      {"a=x", "", "", true},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(pairs(c.text), c.concept_pairs) << c.text;
    zentak_test::LogCapture const log;
    EXPECT_EQ(pairs(c.text, true), c.matcher_pairs) << c.text;
    EXPECT_EQ(log.texts(qor::wlog::kWarning),
              c.matcher_error ? std::vector<std::string>{"ERROR:[" + std::string(c.text) + "]"}
                              : std::vector<std::string>{})
        << c.text;
  }
  EXPECT_EQ(pairs(R"(@a=f"{c}")"), "a=f{{c}};");
  zentak_test::LogCapture const log;
  // The concept grammar reads an f-quoted value, but the matcher grammar rejects it and logs the
  // input.
  EXPECT_EQ(pairs(R"(@a=f"{c}")", true), "");
  EXPECT_EQ(log.texts(qor::wlog::kWarning), std::vector<std::string>{"ERROR:[@a=f\"{c}\"]"});
}

}  // namespace
