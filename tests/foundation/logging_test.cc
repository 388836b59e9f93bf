/*
 * Checks qor::wlog and its C API: level names and values, per-component loggers that get messages
 * up to their threshold, formatting skipped when nobody listens, refusal of bad loggers, changing
 * a level, the default stdout line, and set_environment_logger reading ZENTAK_LOG_LEVEL. Loggers
 * are process-wide, so each test logs to its own component ids. The environment tests run in
 * forked children, so their runtime loggers never reach the other tests.
 */
#include "foundation/logging.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/regex.h"
#include "zentak/api.h"

namespace {

using ::testing::ElementsAre;

// Ids of components that only these tests log to, so that tests sharing one
// process do not see each other's loggers.
constexpr unsigned short kInfoComponent = 7001;
constexpr unsigned short kWarningComponent = 7002;
constexpr unsigned short kSetComponent = 7003;

using Message = std::pair<unsigned short, std::string>;

// The record callback gets only a level and a text and no user pointer, so messages are gathered
// in this function-local static. Tests clear it before they log.
std::vector<Message>& received() {
  static std::vector<Message> messages;
  return messages;
}

void record(unsigned short level, char const* message) { received().emplace_back(level, message); }

// Logs one message per level, in the order error, info, warning, debug, trace. Each text is 'm'
// plus the numeric level, so the received order shows which levels passed.
void log_every_level(unsigned short id) {
  for (unsigned short level : {qor::wlog::kError, qor::wlog::kInfo, qor::wlog::kWarning,
                               qor::wlog::kDebug, qor::wlog::kTrace}) {
    qor::wlog::log(id, level, [&](std::ostream& out) { out << "m" << level; });
  }
}

TEST(LoggingTest, LevelNamesAndValues) {
  struct Case { char const* name; unsigned short value; } const valid[] = {
      {"trace", 16}, {"debug", 8}, {"info", 2}, {"warning", 4}, {"error", 1},
  };
  // Levels are single bits: error 1, info 2, warning 4, debug 8, trace 16. Info is numerically
  // below warning.
  for (auto const& c : valid) {
    unsigned short value = 0;
    EXPECT_TRUE(qor::wlog::to_value(c.name, value)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  for (char const* name : {"Debug", "fatal", "", " info"}) {
    unsigned short value = 99;
    EXPECT_FALSE(qor::wlog::to_value(name, value)) << name;
    // A failed conversion leaves the output value untouched.
    EXPECT_EQ(value, 99);
  }
  unsigned short value = 99;
  EXPECT_FALSE(qor::wlog::to_value(nullptr, value));

  struct Named { unsigned short level; char const* name; } const names[] = {
      {16, "TRACE"}, {8, "DEBUG"}, {2, "INFO"}, {1, "ERROR"}, {4, "WARNING"},
      {0, ""},       {3, "INFO"},  {5, "ERROR"}, {24, "TRACE"}, {32, ""},
  };
  // The expected names fit a check in the order trace, debug, info, error, warning. Thus 3 gives
  // INFO, 5 gives ERROR and 24 gives TRACE, while 0 and 32 match no bit and give an empty name.
  for (auto const& n : names) {
    EXPECT_STREQ(qor::wlog::level_name(n.level), n.name) << n.level;
    // The C API takes the level by pointer and answers an empty name for null.
    EXPECT_STREQ(qor_api_level_name(&n.level), n.name) << n.level;
  }
  EXPECT_STREQ(qor_api_level_name(nullptr), "");
}

TEST(LoggingTest, LoggersReceiveLevelsUpToTheirThreshold) {
  received().clear();
  ASSERT_TRUE(qor_api_add_logger(kInfoComponent, "info", record));
  ASSERT_TRUE(qor_api_add_logger(kWarningComponent, "warning", record));
  log_every_level(kInfoComponent);
  // The info logger gets values 1 and 2 but not warning's 4: a logger receives every level whose
  // value is at most its own threshold.
  EXPECT_THAT(received(), ElementsAre(Message{1, "m1"}, Message{2, "m2"}));
  received().clear();
  log_every_level(kWarningComponent);
  EXPECT_THAT(received(), ElementsAre(Message{1, "m1"}, Message{2, "m2"},
                                      Message{4, "m4"}));
}

TEST(LoggingTest, MessagesNobodyReceivesAreNotFormatted) {
  int formatted = 0;
  // No logger exists for id 7999, so the formatting lambda never runs. Costly formatting can
  // therefore live inside the lambda.
  qor::wlog::log(7999, qor::wlog::kError, [&](std::ostream&) { ++formatted; });
  EXPECT_EQ(formatted, 0);
}

TEST(LoggingTest, InvalidLoggersAreRefused) {
  constexpr unsigned short kUnused = 7004;
  // Here level names are case-sensitive, unlike the ZENTAK_LOG_LEVEL parsing tested further down.
  EXPECT_FALSE(qor_api_add_logger(kUnused, "Info", record));
  EXPECT_FALSE(qor_api_add_logger(kUnused, nullptr, record));
  EXPECT_FALSE(qor_api_add_logger(kUnused, "info", nullptr));
  EXPECT_FALSE(qor::wlog::add_logger({kUnused, qor::wlog::kInfo, nullptr}));
  EXPECT_FALSE(qor::wlog::has_logger(kUnused));
  // Logging to an id with no logger must simply do nothing.
  qor::wlog::log(kUnused, qor::wlog::kError, [](std::ostream& out) { out << "x"; });
}

TEST(LoggingTest, SetLevelChangesTheFirstLoggerOfAnId) {
  // Setting a level needs an existing logger for the id.
  EXPECT_FALSE(qor_api_set_logger(kSetComponent, "debug"));
  ASSERT_TRUE(qor_api_add_logger(kSetComponent, "error", record));
  ASSERT_TRUE(qor_api_add_logger(kSetComponent, "error", record));
  EXPECT_FALSE(qor_api_set_logger(kSetComponent, "Debug"));
  EXPECT_EQ(qor::wlog::get_logger(kSetComponent)->level, qor::wlog::kError);
  EXPECT_TRUE(qor_api_set_logger(kSetComponent, "debug"));
  EXPECT_EQ(qor::wlog::get_logger(kSetComponent)->level, qor::wlog::kDebug);
  std::vector<unsigned short> levels;
  for (auto const& logger : qor::wlog::loggers()) {
    if (logger.id == kSetComponent) levels.push_back(logger.level);
  }
  // Only the first logger of the id changed. The second one kept error.
  EXPECT_THAT(levels, ElementsAre(qor::wlog::kDebug, qor::wlog::kError));
}

qor::Regex const kInfoLine(R"(\[\d\d:\d\d:\d\d\.\d{9}\]:INFO:msg)", false);

TEST(DefaultLoggerTest, WritesOneLineAndKeepsTheStreamState) {
  // An unusual fill character checks that default_logger leaves the stream's formatting state as
  // it found it.
  std::cout.fill('*');
  testing::internal::CaptureStdout();
  qor::wlog::default_logger(qor::wlog::kInfo, "msg");
  std::string const line = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::cout.fill(), '*');
  // Puts the usual fill back for later output.
  std::cout.fill(' ');
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  // The line must end in exactly one newline, and the text before it must be a bracketed time with
  // a nine-digit fraction, then ':INFO:' and the message.
  EXPECT_TRUE(kInfoLine.regex_match(line.substr(0, line.size() - 1))) << line;
}

// What a fresh process prints when it sets up logging from ZENTAK_LOG_LEVEL
// (twice, as a second engine would), then logs an info "msg" and a debug
// "detail" from the runtime.
struct ChildRun {
  // The child's stdout lines, without their newlines.
  std::vector<std::string> out;
  std::string err;
  // Stays -1 unless the child exits normally. Otherwise it is the child's count of runtime
  // loggers, passed back as its exit status.
  int runtime_loggers = -1;
};

// Reads until end of file or a read error, then closes the descriptor.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

ChildRun run_child(char const* log_level) {
  // Flushing before the fork keeps buffered output from being written twice, once by each process.
  std::cout.flush();
  std::cerr.flush();
  int out[2], err[2];
  // If a pipe cannot be made, a default run is returned, so the checks fail instead of the test
  // hanging.
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  pid_t const pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // Closing all four original descriptors after dup2 leaves stdout and stderr as the child's
    // only write ends. The parent then sees end of file when the child exits.
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (log_level) setenv("ZENTAK_LOG_LEVEL", log_level, 1); else unsetenv("ZENTAK_LOG_LEVEL");
    qor::wlog::set_environment_logger();
    // The second call must add nothing more: the logger counts below match the number of valid
    // items, not twice that.
    qor::wlog::set_environment_logger();
    qor::wlog::log(qor::wlog::kRuntime, qor::wlog::kInfo, [](std::ostream& o) { o << "msg"; });
    qor::wlog::log(qor::wlog::kRuntime, qor::wlog::kDebug, [](std::ostream& o) { o << "detail"; });
    int count = 0;
    for (auto const& logger : qor::wlog::loggers()) count += logger.id == qor::wlog::kRuntime;
    std::cout.flush();
    std::cerr.flush();
    // _exit skips exit handlers and static destructors inherited from the parent and does not
    // flush streams, hence the explicit flushes above. The logger count becomes the exit status.
    _exit(count);
  }
  // The parent must close its write ends, or read_all would never reach end of file.
  close(out[1]);
  close(err[1]);
  ChildRun run;
  std::string const text = read_all(out[0]);
  run.err = read_all(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.runtime_loggers = WEXITSTATUS(status);
  std::size_t start = 0;
  // Splits the output at each newline. Any text after the last newline is dropped.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    run.out.push_back(text.substr(start, end - start));
  }
  return run;
}

int count_matching(std::vector<std::string> const& lines, qor::Regex const& pattern) {
  int count = 0;
  for (auto const& line : lines) count += pattern.regex_match(line);
  return count;
}

qor::Regex const kDebugLine(R"(\[\d\d:\d\d:\d\d\.\d{9}\]:DEBUG:detail)", false);

TEST(EnvironmentLoggerTest, DebugAndInfo) {
  ChildRun const run = run_child("debug|info");
  EXPECT_EQ(run.runtime_loggers, 2);
  // With info and debug loggers, the info message reaches both and gives two INFO lines, while the
  // debug message reaches only the debug logger, for three lines in all.
  EXPECT_EQ(run.out.size(), 3u);
  EXPECT_EQ(count_matching(run.out, kInfoLine), 2);
  EXPECT_EQ(count_matching(run.out, kDebugLine), 1);
  EXPECT_EQ(run.err, "");
}

TEST(EnvironmentLoggerTest, LevelNamesInAnyCase) {
  ChildRun const run = run_child("DEBUG");
  EXPECT_EQ(run.runtime_loggers, 1);
  EXPECT_EQ(count_matching(run.out, kInfoLine), 1);
  EXPECT_EQ(count_matching(run.out, kDebugLine), 1);
}

TEST(EnvironmentLoggerTest, InvalidItemsAreReportedAndSkipped) {
  // Items are split at '|'. The empty item is skipped silently, while 'loud' and ' debug' (with
  // its leading space) are each reported on stderr and skipped.
  ChildRun const run = run_child("info|loud|| debug");
  EXPECT_EQ(run.runtime_loggers, 1);
  EXPECT_EQ(count_matching(run.out, kInfoLine), 1);
  EXPECT_EQ(run.out.size(), 1u);
  EXPECT_EQ(run.err,
            "Warning: Invalid ZENTAK_LOG_LEVEL level [loud], valid values: "
            "trace,debug,info,warning,error,fatal\n"
            "Warning: Invalid ZENTAK_LOG_LEVEL level [ debug], valid values: "
            "trace,debug,info,warning,error,fatal\n");
}

TEST(EnvironmentLoggerTest, AcceptedWithoutEffect) {
  // 'fatal', in any case, and 'plugin' are accepted but add no runtime logger. An empty value, a
  // lone separator and an unset variable do nothing and print nothing.
  for (char const* level : {"fatal", "plugin|FATAL", "", "|", static_cast<char const*>(nullptr)}) {
    ChildRun const run = run_child(level);
    EXPECT_EQ(run.runtime_loggers, 0) << (level ? level : "(unset)");
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err, "");
  }
}

TEST(EnvironmentLoggerTest, MalformedTextIsAnInvalidLevel) {
  // A byte that is not valid UTF-8 is reported like any unknown name, and the valid item after it
  // still takes effect.
  ChildRun const run = run_child("\xff|error");
  EXPECT_EQ(run.runtime_loggers, 1);
  EXPECT_EQ(run.err, "Warning: Invalid ZENTAK_LOG_LEVEL level [\xff], valid values: "
                     "trace,debug,info,warning,error,fatal\n");
}

}  // namespace
