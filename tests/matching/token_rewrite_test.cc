/*
 * Tests the zek::rewrite builtin, run through apply_function on a call concept over the first
 * three tokens. The call's "_tokens" attribute holds a JSON array whose elements rewrite one token
 * each, starting from the call's first token. An element's literal, morphology and properties
 * replace the token's own, and each token given an element has its encoded ids emptied. Badly
 * shaped elements write "Domain:Warning" lines to standard error, stop the rewrite and leave the
 * call undeleted, while JSON parse and type errors are thrown.
 */
#include "matching/token_rewrite.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "matching/rule_functions.h"
#include "support/domfix/doc_builder.h"

namespace {

using qor::Concept;
using qor::runtime::Context;

// "a b c d" and "e f": a rewrite call over a, b and c; every token carries
// an encoded id and a reading.
struct RewriteFixture {
  explicit RewriteFixture(std::string const& tokens) : doc("a b c d\ne f") {
    // Every token gets encoded id 7 and a reading with stem "x", so emptied ids and unchanged
    // readings can be seen afterwards.
    for (std::size_t i = 0; i < doc.token_count(); ++i) doc.token_id(i, 7).reading(i, "x+N");
    call = doc.concept("zek::rewrite", 0, 2);
    // With empty text the call gets no "_tokens" attribute at all.
    if (!tokens.empty()) call->add("_tokens", tokens, qor::kOwnList);
  }
  // Runs the call and returns what it wrote to standard error.
  std::string run() {
    testing::internal::CaptureStderr();
    try {
      qor::apply_function(doc.blackboard(), Context(&doc.blackboard(), call));
    } catch (...) {
      // Ends the capture before rethrowing, so the next run can start its own.
      testing::internal::GetCapturedStderr();
      throw;
    }
    return testing::internal::GetCapturedStderr();
  }
  std::string literals() {
    std::string all;
    for (std::size_t i = 0; i < doc.token_count(); ++i) all += doc.token(i)->literal + " ";
    return all;
  }
  // The tokens whose encoded ids were emptied, as 0/1 per token.
  std::string emptied() {
    std::string all;
    for (std::size_t i = 0; i < doc.token_count(); ++i)
      all += doc.token(i)->encoded_ids.empty() ? '1' : '0';
    return all;
  }

  domfix::DocBuilder doc;
  Concept* call;
};

TEST(TokenRewriteTest, ElementsRewriteTheTokensFromTheCallOn) {
  struct Case {
    char const* tokens;
    char const* literals;
    char const* emptied;
    bool call_deleted;
    char const* error;
  };
  Case const cases[] = {
      {"", "a b c d e f ", "000000", true, ""},
      {R"([{"literal":"A"},{"literal":"B"}])", "A B c d e f ", "110000", true, ""},
      {R"([{"literal":"A"},{},{},{"literal":"D"},{"literal":"E"}])", "A b c D e f ", "111100", true,
       ""},
      {"[{}]", "a b c d e f ", "100000", true, ""},
      {R"([{"literal":"A"},{"literal":1}])", "A b c d e f ", "100000", false,
       "Domain:Warning: literal is not a string:1"},
      {R"([{"literal":"A"},2])", "A b c d e f ", "100000", false,
       R"(Domain:Warning: token is not an object:[{"literal":"A"},2])"},
      {R"({"literal":"A"})", "a b c d e f ", "000000", false,
       R"(Domain:Warning: tokens is not an array:{"literal":"A"})"},
  };
  for (Case const& c : cases) {
    RewriteFixture f(c.tokens);
    EXPECT_EQ(f.run(), c.error) << c.tokens;
    EXPECT_EQ(f.literals(), c.literals) << c.tokens;
    EXPECT_EQ(f.emptied(), c.emptied) << c.tokens;
    EXPECT_EQ(f.call->state.test(Concept::deleted), c.call_deleted) << c.tokens;
  }
}

TEST(TokenRewriteTest, Morphology) {
  RewriteFixture f(
      R"([{"morphology":{"pos":"P","stem":"s","components":[{"pos":"Q","stem":"t"},{"pos":"Q"},3]}},)"
      R"({"morphology":{"pos":"P"}}])");
  EXPECT_EQ(f.run(),
            R"(Domain:Warning: component does not have a pos and stem:{"pos":"Q"})"
            R"(Domain:Warning: component is not an object:3)"
            R"(Domain:Warning: morphology does not have a pos and stem or are not string objects{"pos":"P"})");
  // A valid morphology replaces the token's readings with a single one of weight 1.0; only the
  // component with both pos and stem is kept.
  ASSERT_EQ(f.doc.token(0)->morph_data.size(), 1u);
  qor::MorphData const& reading = f.doc.token(0)->morph_data.front();
  EXPECT_EQ(reading.pos, "P");
  EXPECT_EQ(reading.stem, "s");
  EXPECT_EQ(reading.weight, 1.0);
  ASSERT_EQ(reading.components.size(), 1u);
  EXPECT_EQ(reading.components.front().stem, "t");
  // A morphology without a stem leaves the second token's old reading in place.
  ASSERT_EQ(f.doc.token(1)->morph_data.size(), 1u);  // unchanged
  EXPECT_EQ(f.doc.token(1)->morph_data.front().stem, "x");
  EXPECT_TRUE(f.call->state.test(Concept::deleted));
}

TEST(TokenRewriteTest, Properties) {
  RewriteFixture f(R"([{"properties":["a","a","b"]},{"properties":"c"},{"properties":{"k":"d"}}])");
  f.doc.property(0, "old");
  f.run();
  // An array replaces the old properties, with the duplicate "a" stored once.
  EXPECT_THAT(f.doc.token(0)->properties, testing::ElementsAre("a", "b"));
  EXPECT_THAT(f.doc.token(1)->properties, testing::ElementsAre("c"));
  // A string gives one property, and an object gives its values.
  EXPECT_THAT(f.doc.token(2)->properties, testing::ElementsAre("d"));
}

TEST(TokenRewriteTest, JsonErrorsAreThrown) {
  RewriteFixture number(R"([{"properties":[1]}])");
  try {
    number.run();
    ADD_FAILURE() << "no exception";
  } catch (std::exception const& error) {
    // A number inside the properties array raises the JSON library's type error.
    EXPECT_THAT(error.what(), testing::EndsWith("type must be string, but is number"));
  }
  RewriteFixture broken(R"([{"literal":"A"})");
  // Broken JSON is thrown before any token changes, and the call is not deleted.
  EXPECT_THROW(broken.run(), nlohmann::json::parse_error);
  EXPECT_EQ(broken.literals(), "a b c d e f ");
  EXPECT_FALSE(broken.call->state.test(Concept::deleted));
}

}  // namespace
