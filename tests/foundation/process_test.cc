/*
 * Covers small system helpers: the exception types, reading string and integer environment
 * variables, JSON string escaping, and expanding a home-folder prefix in a path. ScopedEnv sets or
 * clears one variable for a scope and puts back the earlier state in its destructor. The tests
 * that change HOME or their own test variables thus leave the process environment as they found
 * it.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "foundation/environment.h"
#include "foundation/exception.h"
#include "foundation/home_path.h"
#include "foundation/json_escape.h"

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(char const* name, char const* value) : name_(name) {
    // The old value is copied at once, since the pointer from getenv need not stay valid once the
    // environment changes.
    if (char const* old = std::getenv(name)) old_ = old, had_old_ = true;
    // A null value means the variable must be absent for the scope.
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    // Restores the earlier value, or removes the variable if it did not exist before.
    if (had_old_) setenv(name_.c_str(), old_.c_str(), 1); else unsetenv(name_.c_str());
  }
 private:
  std::string name_, old_;
  bool had_old_ = false;
};

TEST(ExceptionTest, MessageIsTheStreamText) {
  std::ostringstream stream;
  stream << "abc";
  EXPECT_STREQ(qor::Exception(stream).what(), "abc");
  // A stream holding no text gives an empty message.
  EXPECT_STREQ(qor::Exception(std::ostringstream()).what(), "");
  qor::FatalException fatal("boom");
  EXPECT_STREQ(fatal.what(), "boom");
  // Callers that recover from qor::Exception must not catch a fatal failure.
  std::runtime_error const& runtime_error = fatal;
  // FatalException derives from std::runtime_error but not from qor::Exception, so the cast yields
  // null.
  EXPECT_EQ(dynamic_cast<qor::Exception const*>(&runtime_error), nullptr);
}

TEST(EnvironmentTest, StringValues) {
  ScopedEnv set("ZENTAK_TEST_VALUE", "");
  // A variable set to the empty string still counts as set; the default applies only when it is
  // unset.
  EXPECT_EQ(qor::system::get_environment("ZENTAK_TEST_VALUE", "dflt"), "");
  ScopedEnv unset("ZENTAK_TEST_UNSET", nullptr);
  EXPECT_EQ(qor::system::get_environment("ZENTAK_TEST_UNSET", "dflt"), "dflt");
}

TEST(EnvironmentTest, IntegerValues) {
  struct Case { char const* value; int expected; } const cases[] = {
      {"12abc", 12}, {"  -7", -7}, {"+3", 3}, {"abc", 42}, {"", 42}, {nullptr, 42},
      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  for (auto const& c : cases) {
    ScopedEnv env("ZENTAK_TEST_INT", c.value);
    EXPECT_EQ(qor::system::get_environment_int("ZENTAK_TEST_INT", 42), c.expected)
        << (c.value ? c.value : "(unset)");
  }
}

TEST(JsonEscapeTest, Table) {
  struct Case { std::string in, out; } const cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"\t", "\\t"},
      {"\b\f\n\r", "\\b\\f\\n\\r"},
      {"\x1b", "\\u001b"},
      {std::string(1, '\0'), "\\u0000"},
      {"\x01\x1f", "\\u0001\\u001f"},
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"/\x7f", "/\x7f"},
      // Well-formed UTF-8 passes; each maximal ill-formed part is one U+FFFD.
      {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf",
       "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf"},
      {"\xc3\xa9\xff", "\xc3\xa9\xef\xbf\xbd"},
      {"\x80x", "\xef\xbf\xbdx"},
      {"a\xc3", "a\xef\xbf\xbd"},
      {"\xe2\x82\"", "\xef\xbf\xbd\\\""},
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xf0\x9f\x98\n", "\xef\xbf\xbd\\n"},
  };
  for (auto const& c : cases) EXPECT_EQ(qor::json::escape_string(c.in), c.out) << c.out;
}

TEST(HomePathTest, ExpandsKnownPrefixes) {
  ScopedEnv home("HOME", "/home/u");
  // Expansion happens only at the very start: "~/", $HOME, ${HOME} or $(HOME) followed by a slash
  // or backslash, with a backslash written out as '/'. A bare "~", "~/" with nothing after,
  // "~user", a longer variable name and a later "~" are left unchanged.
  struct Case { char const* in; char const* out; } const cases[] = {
      {"~/docs", "/home/u/docs"},
      {"$HOME/a/b", "/home/u/a/b"},
      {"${HOME}\\name", "/home/u/name"},
      {"$(HOME)\\name", "/home/u/name"},
      {"~", "~"},
      {"~/", "~/"},
      {"~user/x", "~user/x"},
      {"$HOMEDIR/x", "$HOMEDIR/x"},
      {"/abs/~/x", "/abs/~/x"},
      // A rest that is itself absolute replaces the home folder, as a path join does.
      {"~//etc", "/etc"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(std::filesystem::resolve_home(c.in).string(), c.out) << c.in;
  }
}

TEST(HomePathTest, UnsetHomeLeavesPath) {
  // With HOME unset, the path comes back as given rather than with an empty prefix.
  ScopedEnv home("HOME", nullptr);
  EXPECT_EQ(std::filesystem::resolve_home("~/docs").string(), "~/docs");
}

}  // namespace
