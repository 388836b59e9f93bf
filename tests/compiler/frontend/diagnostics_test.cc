/*
 * Checks the functions that file compiler and application records on the thread's bound
 * blackboard. It covers filtering by code mask, replacement of invalid UTF-8, strict warnings, the
 * separate "app" sink, console echo for console output, and the fallback to standard error when no
 * blackboard is bound. records() looks up one source's sink, and summary() renders a record as
 * type, code and stream form. The last test covers the Diagnostics registry of parser messages.
 */
#include "compiler/frontend/diagnostics.h"

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/parser_messages.h"
#include "compiler/frontend/results.h"
#include "foundation/exception.h"
#include "support/compiler_blackboard.h"

namespace {

using qor::compiler::DiagnosticsInfo;
using zentak_test::BoundBlackboard;
using zentak_test::StreamCapture;

// All 64 bits set, so the mask lets every code through.
constexpr std::uint64_t kAllCodes = ~std::uint64_t{0};

std::vector<DiagnosticsInfo> const& records(BoundBlackboard const& bound,
                                            std::string const& source = "a.zek") {
  // A static empty vector, so the reference returned for an absent source stays valid.
  static std::vector<DiagnosticsInfo> const none;
  auto const& sinks = bound->error_info->sinks;
  auto const found = sinks.find(source);
  return found == sinks.end() ? none : found->second;
}

std::string summary(DiagnosticsInfo const& record) {
  std::ostringstream out;
  out << qor::compiler::diagnostic_type_to_string(record) << ' ' << record.code << ' ' << record;
  return out.str();
}

std::vector<std::string> summaries(BoundBlackboard const& bound) {
  std::vector<std::string> result;
  for (DiagnosticsInfo const& record : records(bound)) result.push_back(summary(record));
  return result;
}

// With mask 0, a record with a nonzero code is dropped even if it is an error or a note, and
// compiler_warning answers false. Code 0 always passes. Errors and notes are stored with code 0,
// while warnings keep theirs, as in "warning 64".
TEST(DiagnosticsTest, CodeMask) {
  {
    BoundBlackboard const bound;  // mask 0
    EXPECT_FALSE(qor::compiler::compiler_warning("w", 1, 2, 0x40));
    qor::compiler::compiler_note("n", 1, 2, 0x1);
    qor::compiler::compiler_error("e", 1, 2, "", 0x200);
    EXPECT_TRUE(bound->error_info->sinks.empty());
    EXPECT_TRUE(qor::compiler::compiler_warning("w0", 1, 2, 0));
    qor::compiler::compiler_note("n0", 1, 2, 0);
    qor::compiler::compiler_error("e0", 1, 2, "", 0);
    EXPECT_EQ(summaries(bound), (std::vector<std::string>{"warning 0 (1,2): w0", "note 0 (1,2): n0",
                                                          "error 0 (1,2): e0"}));
  }
  {
    BoundBlackboard const bound;
    bound->code_mask = kAllCodes;
    qor::compiler::compiler_error("e", 3, 4, "", 0x200);
    EXPECT_TRUE(qor::compiler::compiler_warning("w", 3, 4, 0x40));
    // With line -1, the stream form carries no position, only the message.
    qor::compiler::compiler_note("n", -1, 0, 0x8);
    EXPECT_EQ(summaries(bound), (std::vector<std::string>{"error 0 (3,4): e", "warning 64 (3,4): w",
                                                          "note 0 n"}));
  }
  {
    BoundBlackboard const bound;
    bound->code_mask = 0x40;
    // Every bit of the code must be in the mask.
    EXPECT_FALSE(qor::compiler::compiler_warning("w", 1, 1, 0x42));
    EXPECT_TRUE(qor::compiler::compiler_warning("w", 1, 1, 0x40));
    EXPECT_EQ(records(bound).size(), 1u);
  }
}

// Each error joins its message and context. Whichever part is invalid UTF-8 is replaced by the
// fixed message, so two invalid parts give that message twice.
TEST(DiagnosticsTest, InvalidUtf8IsReplaced) {
  BoundBlackboard const bound;
  std::string const invalid = std::string("bad \xFF byte");
  std::string const replaced = qor::compiler::kInvalidUtf8Message;
  EXPECT_EQ(replaced, "Cannot display context, has invalid utf8 characters");
  qor::compiler::compiler_error(invalid, 1, 1, "", 0);
  qor::compiler::compiler_error("m ", 1, 1, invalid, 0);
  qor::compiler::compiler_error("m", 1, 1, " and c", 0);
  qor::compiler::compiler_error(invalid, 1, 1, invalid, 0);
  qor::compiler::compiler_warning(invalid, 1, 1, 0);
  qor::compiler::compiler_note(invalid, 1, 1, 0);
  std::vector<std::string> messages;
  for (DiagnosticsInfo const& record : records(bound)) messages.push_back(record.message);
  EXPECT_EQ(messages, (std::vector<std::string>{replaced, "m " + replaced, "m and c",
                                                 replaced + replaced, replaced, replaced}));
}

// Under strict, a strict warning becomes an error with code 0. Without strict, it stays a warning
// with its code and is subject to the mask, so the first call with mask 0 is dropped.
TEST(DiagnosticsTest, StrictWarningAndApplicationRecords) {
  {
    BoundBlackboard const bound(R"({"strict":"yes"})");
    // An error with code 0, which no mask drops.
    qor::compiler::compiler_strict_warning("s", 2, 3, 0x40);
    EXPECT_EQ(summaries(bound), std::vector<std::string>{"error 0 (2,3): s"});
  }
  {
    BoundBlackboard const bound;
    qor::compiler::compiler_strict_warning("dropped", 2, 3, 0x40);
    bound->code_mask = kAllCodes;
    qor::compiler::compiler_strict_warning("s", 2, 3, 0x40);
    EXPECT_EQ(summaries(bound), std::vector<std::string>{"warning 64 (2,3): s"});
  }
  {
    BoundBlackboard const bound;
    // Application records go to the "app" sink, not to the source's sink, and carry column 0.
    qor::compiler::application_error("no sources");
    qor::compiler::application_note("done");
    EXPECT_TRUE(records(bound).empty());
    auto const& app = records(bound, "app");
    ASSERT_EQ(app.size(), 2u);
    EXPECT_EQ(summary(app[0]), "error 0 no sources");
    EXPECT_EQ(summary(app[1]), "note 0 done");
    EXPECT_EQ(app[1].column, 0);
  }
}

TEST(DiagnosticsTest, ConsoleEcho) {
  BoundBlackboard const bound(R"({"result_type":"console"})");
  bound->code_mask = kAllCodes;
  StreamCapture const out(std::cout);
  qor::compiler::compiler_warning("Try again", 3, 7, 0x40);
  qor::compiler::compiler_error("Bad file", -1, 0, "", 0);
  qor::compiler::application_note("Done");
  qor::compiler::compiler_note("At zero", 0, 0, 0);
  qor::compiler::compiler_warning("Coded", 1, 1, 0xABC);
  qor::compiler::compiler_error("Bad rule", 12, 5, "", 0);
  qor::compiler::compiler_error_marker("... x ...", -1, 5);
  qor::compiler::compiler_error_marker("----^", -1, 5);
  bound->set_source_filename("b.zek");
  qor::compiler::compiler_error_marker("first", 3, 1);
  // Console lines read file:line:col:type:message, with the code in lowercase hex only when it is
  // nonzero and the position left out for line -1. Application records have no file. A marker is
  // indented by the width of the last record's prefix: "a.zek:12:5:error:" is 17 characters. For
  // b.zek no record exists yet, so "b.zek:3:1:unknown:" gives 18.
  EXPECT_EQ(out.text(),
            "a.zek:3:7:warning:(0x40) Try again\n"
            "a.zek:error:Bad file\n"
            ":note:Done\n"
            "a.zek:0:0:note:At zero\n"
            "a.zek:1:1:warning:(0xabc) Coded\n"
            "a.zek:12:5:error:Bad rule\n" +
                std::string(17, ' ') + "... x ...\n" + std::string(17, ' ') + "----^\n" +
                // No earlier record: the marker's own position and "unknown".
                std::string(5 + 4 + 9, ' ') + "first\n");
  // Markers are stored as records as well: five records and two markers for a.zek. The application
  // note goes to "app", and "first" goes to b.zek.
  EXPECT_EQ(records(bound).size(), 7u);
}

TEST(DiagnosticsTest, JsonOutputPrintsNothing) {
  BoundBlackboard const bound;
  StreamCapture const out(std::cout);
  qor::compiler::compiler_error("e", 1, 1, "", 0);
  qor::compiler::compiler_error_marker("m", 1, 1);
  qor::compiler::application_error("a");
  EXPECT_EQ(out.text(), "");
  // Json output still stores the error and the marker; the application error goes to "app".
  EXPECT_EQ(records(bound).size(), 2u);
}

// With no blackboard bound, each record is written in stream form, plus any context, to standard
// error and is not kept. The result queries therefore find no errors, and the sink accessors throw
// qor::Exception.
TEST(DiagnosticsTest, WithoutBlackboardRecordsGoToStandardError) {
  StreamCapture const err(std::cerr);
  StreamCapture const out(std::cout);
  qor::compiler::compiler_error("e", 3, 7, " ctx", 0);
  EXPECT_TRUE(qor::compiler::compiler_warning("w", -1, 0, 0x40));
  qor::compiler::compiler_strict_warning("s", 1, 2, 0);
  qor::compiler::compiler_error_marker("----^", 3, 7);
  qor::compiler::application_note("n");
  EXPECT_EQ(err.text(), "(3,7): e ctx\nw\n(1,2): s\n(3,7): ----^\nn\n");
  EXPECT_EQ(out.text(), "");
  EXPECT_FALSE(qor::compiler::results::has_errors());
  EXPECT_EQ(qor::compiler::results::count_errors(), 0u);
  EXPECT_THROW(qor::compiler::results::sinks(), qor::Exception);
  EXPECT_THROW(qor::compiler::results::sink("a.zek"), qor::Exception);
}

TEST(DiagnosticsTest, StoreAccess) {
  BoundBlackboard const bound;
  EXPECT_EQ(&qor::compiler::results::sinks(), &bound->error_info->sinks);
  // sink() creates an empty entry for an unknown source, as the count below shows.
  EXPECT_TRUE(qor::compiler::results::sink("x.zek").empty());
  // Created empty: an empty source still appears in the result.
  EXPECT_EQ(bound->error_info->sinks.count("x.zek"), 1u);
}

TEST(DiagnosticsTest, StreamFormAndTypeNames) {
  struct Case {
    DiagnosticsInfo record;
    char const* stream;
    char const* type;
  } const cases[] = {
      {{DiagnosticsInfo::error, 3, 7, "m", 0}, "(3,7): m", "error"},
      {{DiagnosticsInfo::warning, -1, 0, "m", 64}, "m", "warning"},
      {{DiagnosticsInfo::note, 0, 0, "m", 0}, "(0,0): m", "note"},
      {{DiagnosticsInfo::error_marker, 1, 2, "", 0}, "(1,2): ", "error_marker"},
      {{static_cast<DiagnosticsInfo::MessageType>(7), -1, 0, "m", 0}, "m", "note"},
  };
  for (Case const& c : cases) {
    std::ostringstream out;
    out << c.record;
    EXPECT_EQ(out.str(), c.stream);
    EXPECT_EQ(qor::compiler::diagnostic_type_to_string(c.record), c.type);
  }
}

// The first add for a name wins. check_entry answers true when the name is absent or holds the
// same text. When the text differs, it answers false and writes a message to standard error
// without replacing the entry. A null name or text throws std::logic_error.
TEST(ParserMessagesTest, FirstRegistrationWins) {
  qor::compiler::Diagnostics messages;
  EXPECT_EQ(messages["n"], nullptr);
  messages.add("n", "A");
  messages.add("n", "B");
  EXPECT_STREQ(messages["n"], "A");

  StreamCapture const err(std::cerr);
  EXPECT_TRUE(qor::compiler::check_entry(messages, "n", "A"));
  EXPECT_TRUE(qor::compiler::check_entry(messages, "other", "B"));
  EXPECT_EQ(err.text(), "");
  EXPECT_FALSE(qor::compiler::check_entry(messages, "n", "B"));
  EXPECT_EQ(err.text(),
            "grammar error: [n] already in the error messages with another message: [B] and [A]");
  EXPECT_STREQ(messages["n"], "A");

  EXPECT_THROW(messages.add(nullptr, "A"), std::logic_error);
  EXPECT_THROW(messages.add("n", nullptr), std::logic_error);
  EXPECT_THROW(messages[nullptr], std::logic_error);
}

}  // namespace
