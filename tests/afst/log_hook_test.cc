/*
 * Checks the toolkit's own fst/log.h, which the #error guard makes sure is the header included.
 * LOG(FATAL) throws an AFSTException, which is a std::runtime_error whose text is "FATAL: " plus
 * the message and a newline; every other message type is dropped. A fatal message raised during
 * stack unwinding goes to standard error instead of being thrown. OpenFst's own errors reach
 * callers by the same throw, and the library flags are already set when the tests start.
 */
#include <fst/log.h>

#include <stdexcept>
#include <string>

#include <fst/concat.h>
#include <fst/string-weight.h>
#include <fst/symbol-table.h>
#include <fst/union.h>
#include <fst/util.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/afst_exception.h"

#ifndef ZENTAK_OPENFST_LOG_HOOK
#error "the tests must see the toolkit's fst/log.h"
#endif

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(LogHookTest, FatalMessageThrowsItsWholeText) {
  try {
    LOG(FATAL);
    FAIL() << "no exception";
  } catch (const AFSTException& e) {
    EXPECT_STREQ(e.what(), "FATAL: \n");
  }
  try {
    LOG(FATAL) << "bad " << 42;
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "FATAL: bad 42\n");
  }
}

TEST(LogHookTest, OtherTypesAreDroppedSilently) {
  // Only the exact type "FATAL" throws. Lower case, a trailing space and an empty type are all
  // dropped with no output on either stream.
  for (char const* type : {"INFO", "WARNING", "ERROR", "fatal", "FATAL ", ""}) {
    CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(LogMessage(type).stream() << "text") << type;
    EXPECT_EQ(GetCapturedStderr(), "") << type;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << type;
  }
}

// A fatal message logged while another exception unwinds the stack (here
// from a destructor) must not end the process through std::terminate.
struct LogsFatalWhenDestroyed {
  ~LogsFatalWhenDestroyed() { LOG(FATAL) << "during unwinding"; }
};

TEST(LogHookTest, FatalDuringUnwindingGoesToStandardError) {
  CaptureStderr();
  try {
    LogsFatalWhenDestroyed logs;
    throw std::logic_error("first");
  } catch (const std::logic_error& e) {
    // The first exception arrives unchanged, so the destructor's fatal message neither replaced it
    // nor ended the process.
    EXPECT_STREQ(e.what(), "first");
  }
  EXPECT_EQ(GetCapturedStderr(), "FATAL: during unwinding\n");
}

TEST(LogHookTest, LibraryIsConfiguredAtLoad) {
  // With fst_error_fatal set, OpenFst reports its errors at FATAL level, where the hook turns them
  // into exceptions.
  EXPECT_TRUE(FLAGS_fst_error_fatal);
  // With fst_compat_symbols off, OpenFst does not compare symbol tables;
  // DifferingSymbolTablesCombine relies on this.
  EXPECT_FALSE(FLAGS_fst_compat_symbols);
}

// OpenFst's own template code reports through the hook: adding two string
// weights that differ is the error a non-functional transducer's
// determinisation runs into.
TEST(LogHookTest, LibraryErrorReachesTheCaller) {
  using Weight = fst::StringWeight<int, fst::STRING_RESTRICT>;
  try {
    fst::Plus(Weight(2), Weight(3));
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(dynamic_cast<const AFSTException*>(&e), nullptr);
    EXPECT_THAT(e.what(), testing::StartsWith("FATAL: StringWeight::Plus: Unequal arguments"));
  }
}

fst::StdVectorFst one_arc(const std::string& symbol) {
  fst::SymbolTable table;
  table.AddSymbol("eps");
  // Key 0 goes to "eps", so the symbol always gets label 1. Two such networks share labels while
  // their tables disagree.
  int const label = static_cast<int>(table.AddSymbol(symbol));
  fst::StdVectorFst net;
  net.AddState();
  net.AddState();
  net.SetStart(0);
  net.SetFinal(1, fst::StdArc::Weight::One());
  net.AddArc(0, fst::StdArc(label, label, fst::StdArc::Weight::One(), 1));
  net.SetInputSymbols(&table);
  net.SetOutputSymbols(&table);
  return net;
}

// Networks whose symbol tables differ still combine, without a message.
TEST(LogHookTest, DifferingSymbolTablesCombine) {
  fst::StdVectorFst first = one_arc("a");
  fst::StdVectorFst const second = one_arc("b");
  CaptureStderr();
  fst::Concat(&first, second);
  fst::Union(&first, second);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(first.Properties(fst::kError, false), 0u);
  // Concat leaves 2 + 2 = 4 states, and Union adds the second network's two, giving 6.
  EXPECT_EQ(first.NumStates(), 6);
}

}  // namespace
