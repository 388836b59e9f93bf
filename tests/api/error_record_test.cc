/*
 * Tests qor::api::guarded, which runs a callable and turns any exception it throws into a code and
 * message in a qor_exception record, and tests qor::api::make_string. Each record starts filled
 * with '#' by fresh_record, so a test can tell which bytes a call wrote. The tests cover the code
 * for each thrown class, a success that leaves the record untouched, a null record, long messages
 * cut on UTF-8 character boundaries, and null texts given to make_string.
 */
#include "api/error_record.h"

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"

namespace {

// A record whose every byte is known, to see what a call wrote.
qor_exception fresh_record(int code) {
  qor_exception error;
  // Filling with '#' rather than zero makes the later NUL-padding check meaningful, because any
  // byte guarded leaves alone stays '#'.
  std::memset(&error, '#', sizeof error);
  error.code = code;
  return error;
}

// guarded catches each throw, returns the fallback -1 and sets the code by class. qor::Exception
// gives 1, std::bad_alloc and a non-standard throw such as an int give 2, FatalException and
// runtime_error give 3, logic_error and invalid_argument give 4, and JSONThrowException gives 5.
TEST(ErrorRecordTest, EachThrownClassGivesItsCode) {
  struct Case {
    char const* name;
    std::function<void()> thrower;
    int code;
    char const* message;
  };
  Case const cases[] = {
      {"JSONThrowException", [] { throw qor::JSONThrowException(R"({"a":1})"); }, 5, R"({"a":1})"},
      {"Exception", [] { throw qor::Exception("plain"); }, 1, "plain"},
      {"FatalException", [] { throw qor::FatalException("fatal"); }, 3, "fatal"},
      {"runtime_error", [] { throw std::runtime_error("runtime"); }, 3, "runtime"},
      {"logic_error", [] { throw std::logic_error("logic"); }, 4, "logic"},
      {"invalid_argument", [] { throw std::invalid_argument("argument"); }, 4, "argument"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, 2, "std::bad_alloc"},
      {"int", [] { throw 42; }, 2, "unknown exception"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    qor_exception error = fresh_record(0);
    // The callable's return 1 is never reached, so guarded's result has to be the fallback.
    EXPECT_EQ(qor::api::guarded(&error, -1, [&] {
                c.thrower();
                return 1;
              }),
              -1);
    EXPECT_EQ(error.code, c.code);
    EXPECT_STREQ(error.message, c.message);
    // strncpy's padding: the whole field after the text is NUL.
    std::size_t const length = std::strlen(c.message);
    // This compares every byte from the end of the text to the end of the field, so a '#' left by
    // fresh_record would fail here.
    EXPECT_EQ(std::string(error.message + length, sizeof error.message - length),
              std::string(sizeof error.message - length, '\0'));
  }
}

// Code 7 and the '#' bytes must survive both overloads. The one with a fallback returns the
// callable's 3, and the one without a fallback runs a void callable.
TEST(ErrorRecordTest, SuccessLeavesTheRecordAsTheCallerSetIt) {
  qor_exception error = fresh_record(7);
  qor_exception const before = error;
  EXPECT_EQ(qor::api::guarded(&error, 0, [] { return 3; }), 3);
  bool ran = false;
  qor::api::guarded(&error, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(std::memcmp(&error, &before, sizeof error), 0);
}

TEST(ErrorRecordTest, NullRecordSwallowsTheFailure) {
  // With no record to write to, guarded still catches the throw and returns the fallback 0.
  EXPECT_EQ(qor::api::guarded(nullptr, 0, []() -> int { throw qor::Exception("lost"); }), 0);
}

// The text is capped at 1023 bytes. A UTF-8 character that would cross the cap is dropped whole,
// which is why 1021 'd' bytes plus the euro sign keep only 1021 bytes.
TEST(ErrorRecordTest, LongMessagesAreCutAtCharacterBoundaries) {
  struct Case {
    char const* name;
    std::string message;
    std::size_t kept;
  };
  std::string const euro = "\xE2\x82\xAC";  // three bytes
  Case const cases[] = {
      {"ascii 2000", std::string(2000, 'a'), 1023},
      {"exactly 1023 fits", std::string(1023, 'b'), 1023},
      {"1024 loses one", std::string(1024, 'c'), 1023},
      // The euro sign takes bytes 1021-1023: all of it goes.
      {"split three-byte character", std::string(1021, 'd') + euro + "tail", 1021},
      // Bytes 1020-1022: it fits completely.
      {"whole three-byte character", std::string(1020, 'e') + euro + "tail", 1023},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    qor_exception error = fresh_record(0);
    qor::api::guarded(&error, [&] { throw qor::Exception(c.message); });
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(std::strlen(error.message), c.kept);
    EXPECT_EQ(std::string(error.message), c.message.substr(0, c.kept));
    EXPECT_EQ(error.message[sizeof error.message - 1], '\0');
  }
}

// With length 0, make_string gives an empty string even from null. With a length it takes that
// many bytes, and without one it reads up to the NUL. A null text with a nonzero length or no
// length throws the standard library's logic_error.
TEST(ErrorRecordTest, StringsFromNullTexts) {
  EXPECT_EQ(qor::api::make_string(nullptr, 0), "");
  EXPECT_EQ(qor::api::make_string("abcdef", 3), "abc");
  EXPECT_EQ(qor::api::make_string("abc"), "abc");
  for (auto const& make : {std::function<void()>([] { qor::api::make_string(nullptr, 3); }),
                           std::function<void()>([] { qor::api::make_string(nullptr); })}) {
    try {
      make();
      ADD_FAILURE() << "a null text was accepted";
    } catch (std::logic_error const& e) {
      EXPECT_STREQ(e.what(), "basic_string::_S_construct null not valid");
    }
  }
}

}  // namespace
