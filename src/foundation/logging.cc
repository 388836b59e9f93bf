/*
 * Keeps all loggers in one file-scope vector: add_logger appends to it, get_logger scans it for
 * the first matching id, and has_logger and set_level go through get_logger. to_value turns a
 * level name into its value for the C interface, set_level and the environment setup.
 * default_logger is the console callback that set_environment_logger_once registers for the
 * runtime component, once per valid name in ZENTAK_LOG_LEVEL.
 */
#include "foundation/logging.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <utility>

#include <utf8cpp/utf8.h>

#include "foundation/environment.h"
#include "foundation/normalize.h"
#include "foundation/split_join.h"

namespace qor {
namespace wlog {
namespace {

std::vector<Logger> _loggers;

}  // namespace

std::vector<Logger>& loggers() { return _loggers; }

bool add_logger(Logger logger) {
  // An empty std::function could not be called later by log(), so it is refused here.
  if (!logger.callback) return false;
  _loggers.push_back(std::move(logger));
  return true;
}

bool has_logger(unsigned short id) { return get_logger(id) != nullptr; }

// The pointer points into the vector, so a later add_logger that reallocates the vector
// invalidates it.
Logger* get_logger(unsigned short id) {
  for (Logger& logger : _loggers) {
    if (logger.id == id) return &logger;
  }
  return nullptr;
}

bool to_value(char const* name, unsigned short& value) {
  static constexpr std::pair<char const*, unsigned short> kLevels[] = {
      {"trace", kTrace},     {"debug", kDebug}, {"info", kInfo},
      {"warning", kWarning}, {"error", kError},
  };
  if (name == nullptr) return false;
  for (auto const& level : kLevels) {
    if (std::strcmp(name, level.first) == 0) {
      value = level.second;
      return true;
    }
  }
  return false;
}

bool set_level(unsigned short id, char const* name) {
  Logger* logger = get_logger(id);
  // to_value writes only on success, so an invalid name leaves the logger's level unchanged.
  return logger != nullptr && to_value(name, logger->level);
}

char const* level_name(unsigned short const& level) {
  // The order of the tests decides values with several bits set: 3 (error and info) gives "INFO",
  // and 5 (error and warning) gives "ERROR".
  if (level & kTrace) return "TRACE";
  if (level & kDebug) return "DEBUG";
  if (level & kInfo) return "INFO";
  if (level & kError) return "ERROR";
  if (level & kWarning) return "WARNING";
  return "";
}

void default_logger(unsigned short level, char const* message) {
  using std::chrono::duration_cast;
  auto const since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto const seconds = duration_cast<std::chrono::seconds>(since_epoch);
  // Only the part below the whole second is kept, 0 to 999999999; setw(9) and setfill('0') then
  // pad it, so 5000 prints as 000005000.
  auto const nanoseconds = duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
  std::time_t const time = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  // localtime_r (POSIX) fills the caller's tm rather than a shared buffer, so concurrent calls do
  // not overwrite each other.
  localtime_r(&time, &local);
  char clock[16];
  // "%T." writes "HH:MM:SS.", nine characters plus the NUL, which fits in 16.
  std::strftime(clock, sizeof clock, "%T.", &local);
  // The line is formatted apart and written in one piece: the caller's
  // stream settings stay untouched and lines of several threads do not mix.
  std::ostringstream line;
  line << '[' << clock << std::setw(9) << std::setfill('0') << nanoseconds.count()
       << "]:" << level_name(level) << ':' << message << '\n';
  std::string const text = line.str();
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
}

void set_environment_logger() {
  static std::once_flag once;
  std::call_once(once, set_environment_logger_once);
}

void set_environment_logger_once() {
  std::string const value = system::get_environment("ZENTAK_LOG_LEVEL", "");
  // Each valid item adds its own logger. With "debug|info", an info message passes both thresholds
  // (8 and 2) and is printed twice.
  for (std::string item : string::split_vector(value, '|')) {
    try {
      // When lower-casing throws on malformed UTF-8, `item` keeps its original text, which then
      // fails to_value.
      item = string::to_lower(item);
    } catch (utf8::exception const&) {
      // Malformed text names no level: reported below as it stands.
    }
    unsigned short level = 0;
    if (to_value(item.c_str(), level)) {
      add_logger({kRuntime, level, default_logger});
    } else if (!item.empty() && item != "fatal" && item != "plugin") {
      std::cerr << "Warning: Invalid ZENTAK_LOG_LEVEL level [" << item
                << "], valid values: trace,debug,info,warning,error,fatal" << std::endl;
    }
  }
}

}  // namespace wlog
}  // namespace qor
