/*
 * Tests handle_exception, which turns a qor_exception record of a code and a message into a thrown
 * exception chosen by the code, and release_document, which calls release on each registered
 * plugin in key order.
 */
#include "document/plugins.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/test_engine.h"
#include "zentak/exception.h"

namespace {

// strcpy needs the message to fit the record's buffer, which holds for the short literals used
// here.
qor_exception record(int code, char const* message) {
  qor_exception error;
  error.code = code;
  std::strcpy(error.message, message);
  return error;
}

// Code 1 maps to Exception, 5 to JsonException and 4 to logic_error. Codes 2 and 3 give a plain
// runtime_error that is not an Exception, and codes 0, -1 and 6 throw nothing.
TEST(HandleExceptionTest, EachCodeHasItsException) {
  EXPECT_THROW(zentak::common::handle_exception(record(1, "m")), zentak::common::Exception);
  EXPECT_THROW(zentak::common::handle_exception(record(5, "{}")), zentak::common::JsonException);
  EXPECT_THROW(zentak::common::handle_exception(record(4, "m")), std::logic_error);
  for (int code : {2, 3}) {
    try {
      zentak::common::handle_exception(record(code, "plugin message"));
      FAIL() << code;
    } catch (zentak::common::Exception const&) {
      FAIL() << code << " is no zentak::common::Exception";
    } catch (std::runtime_error const& error) {
      EXPECT_STREQ(error.what(), "plugin message");
    }
  }
  for (int code : {0, -1, 6}) {
    EXPECT_NO_THROW(zentak::common::handle_exception(record(code, "m"))) << code;
  }

  qor_exception unterminated = record(1, "");
  // The message buffer has no terminator, yet what() holds exactly sizeof message characters, so
  // the copy stops at the end of the buffer.
  std::memset(unterminated.message, 'x', sizeof unterminated.message);
  try {
    zentak::common::handle_exception(unterminated);
    FAIL();
  } catch (zentak::common::Exception const& error) {
    EXPECT_EQ(std::string(error.what()), std::string(sizeof unterminated.message, 'x'));
  }
}

TEST(ReleaseDocumentTest, EveryPluginButThePythonAliasInNameOrder) {
  zentak_test::TestEngine engine;
  auto const a = std::make_shared<zentak_test::TestPlugin>();
  auto const b = std::make_shared<zentak_test::TestPlugin>();
  auto const c = std::make_shared<zentak_test::TestPlugin>();
  // "python" is an alias of c, and c is released only once.
  engine.plugins->plugins = {{"a", a}, {"b", b}, {"c", c}, {"python", c}};
  qor::plugins::release_document(engine);
  EXPECT_EQ(a->releases, 1);
  EXPECT_EQ(b->releases, 1);
  EXPECT_EQ(c->releases, 1);

  b->error_code = 4;
  b->error_message = "cannot release";
  // In key order a, b, c: a and b are released, b's code 4 throws logic_error, and c is never
  // reached.
  EXPECT_THROW(qor::plugins::release_document(engine), std::logic_error);
  EXPECT_EQ(a->releases, 2);
  EXPECT_EQ(b->releases, 2);
  EXPECT_EQ(c->releases, 1);  // the round ends at the first error
}

}  // namespace
