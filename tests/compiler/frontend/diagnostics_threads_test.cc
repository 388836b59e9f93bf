// Several threads of one build file into one blackboard at once.

#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/diagnostics.h"
#include "support/compiler_blackboard.h"

namespace {

using qor::compiler::DiagnosticsInfo;

// The console line of `record`, with `indent` blanks for a marker.
std::string console_line(DiagnosticsInfo const& record, std::size_t indent) {
  std::ostringstream line;
  // Records of type error_marker print only the message after `indent` blanks, so they line up
  // under the record before them; every other record gets the "a.zek:line:column:type:" prefix,
  // plus "(0x<code>) " when the code is nonzero.
  if (record.type == DiagnosticsInfo::error_marker) {
    line << std::string(indent, ' ') << record.message;
  } else {
    line << "a.zek:" << record.line << ':' << record.column << ':'
         << qor::compiler::diagnostic_type_to_string(record) << ':';
    if (record.code != 0) line << "(0x" << std::hex << record.code << ") ";
    line << record.message;
  }
  return line.str();
}

// Eight threads each file 200 rounds of error, marker and warning into one shared blackboard at
// the same time, and the captured console text must equal the lines rebuilt from the stored
// records in their stored order; this holds only if printing and storing each record happen in the
// same order.
TEST(DiagnosticsThreadsTest, ConsoleLinesFollowTheStoredOrder) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  zentak_test::BoundBlackboard const bound(R"({"result_type":"console"})");
  // With every bit of the mask set, the warning's code 0x10 passes the mask and is printed.
  bound->code_mask = ~std::uint64_t{0};
  zentak_test::StreamCapture const out(std::cout);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&bound, t] {
      qor::compiler::get_ctx().set_blackboard(bound.blackboard.get());
      for (int round = 0; round < kRounds; ++round) {
        // Positions of different widths, so a marker aligned under the wrong
        // record shows.
        std::int32_t const line = (t + 1) * (round % 3 == 0 ? 1000 : 1);
        // The line is (t + 1) × 1000 every third round and t + 1 otherwise; for example t = 2,
        // round 3 gives 3000, and round 4 gives 3.
        qor::compiler::compiler_error("error " + std::to_string(t), line, round, "", 0);
        qor::compiler::compiler_error_marker("marker " + std::to_string(t), line, round);
        qor::compiler::compiler_warning("warning " + std::to_string(t), line, 1, 0x10);
      }
      qor::compiler::get_ctx().set_blackboard(nullptr);
    });
  }
  for (std::thread& thread : threads) thread.join();

  // 8 threads × 200 rounds × 3 records make 4800 records.
  auto const& records = bound->error_info->sinks.at("a.zek");
  ASSERT_EQ(records.size(), std::size_t{kThreads * kRounds * 3});
  std::ostringstream expected;
  std::size_t indent = 0;
  for (DiagnosticsInfo const& record : records) {
    expected << console_line(record, indent) << '\n';
    if (record.type != DiagnosticsInfo::error_marker) {
      indent = 5 + 4 + std::to_string(record.line).size() + std::to_string(record.column).size() +
               qor::compiler::diagnostic_type_to_string(record).size();
    }
  }
  EXPECT_EQ(out.text(), expected.str());
}

}  // namespace
