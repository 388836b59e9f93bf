// The logger registry: the one channel of the library's diagnostic output.
//
// Each logger pairs a component id and a level threshold with a callback. A
// log site formats its message only when some logger of its component
// accepts the message's level:
//
//   qor::wlog::log(qor::wlog::kRuntime, qor::wlog::kDebug,
//                  [&](std::ostream& out) { out << "[Language] loaded " << name; });
//
// Level values are compared as numbers (warning, 4, ranks above info, 2), so
// a logger at info receives errors and infos but no warnings.
//
// The registry takes no lock: loggers are added and adjusted before the
// library is used from several threads, and are never removed.

#ifndef ZENTAK_FOUNDATION_LOGGING_H_
#define ZENTAK_FOUNDATION_LOGGING_H_

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace wlog {

// Component ids.
constexpr unsigned short kRuntime = 256;
constexpr unsigned short kCompiler = 4096;

// Level values.
constexpr unsigned short kError = 1;
constexpr unsigned short kInfo = 2;
constexpr unsigned short kWarning = 4;
constexpr unsigned short kDebug = 8;
constexpr unsigned short kTrace = 16;

struct Logger {
  unsigned short id;
  // The logger receives messages whose level value is at most this.
  unsigned short level;
  // Called with the message's own level value and its text.
  std::function<void(unsigned short level, char const* message)> callback;
};

// The registry, in the order the loggers were added.
std::vector<Logger>& loggers();

// Appends a copy of `logger`. A logger without callback is refused: returns
// false and adds nothing.
bool add_logger(Logger logger);

bool has_logger(unsigned short id);

// The first logger added with `id`, or null.
Logger* get_logger(unsigned short id);

// Stores the value of the lower-case level name ("trace", "debug", "info",
// "warning", "error") in `value` and returns true; any other name, null
// included, returns false and leaves `value` alone.
bool to_value(char const* name, unsigned short& value);

// Sets the level of the first logger with `id` from a level name; false when
// there is no such logger or the name is not valid.
bool set_level(unsigned short id, char const* name);

// "TRACE", "DEBUG", "INFO", "ERROR" or "WARNING" for the first of the bits
// 16, 8, 2, 1, 4 set in `level`; "" when none is.
char const* level_name(unsigned short const& level);

// The console callback: writes one line to standard output and flushes it,
//   [HH:MM:SS.nnnnnnnnn]:LEVEL:message
// with the local time and the nanoseconds of the system clock. The stream's
// formatting state is left as it was.
void default_logger(unsigned short level, char const* message);

// Installs console loggers from ZENTAK_LOG_LEVEL, at most once per process.
void set_environment_logger();

// Reads ZENTAK_LOG_LEVEL, a "|"-separated list of level names in any case,
// and adds one runtime console logger per valid name. "fatal", "plugin" and
// empty items are accepted without effect; any other item is reported on
// standard error and skipped. Does nothing when the variable is not set.
void set_environment_logger_once();

// Hands the message that `write` formats onto a std::ostream to every logger
// of component `id` that accepts `level`. `write` runs only when one does,
// and at most once.
template <typename Write>
void log(unsigned short id, unsigned short level, Write&& write) {
  std::string message;
  bool formatted = false;
  for (Logger const& logger : loggers()) {
    if (logger.id != id || logger.level < level) continue;
    if (!formatted) {
      std::ostringstream stream;
      write(static_cast<std::ostream&>(stream));
      message = stream.str();
      formatted = true;
    }
    logger.callback(level, message.c_str());
  }
}

// log() for the runtime component, the one most of the library writes to.
template <typename Write>
void log_runtime(unsigned short level, Write&& write) {
  log(kRuntime, level, std::forward<Write>(write));
}

}  // namespace wlog
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_LOGGING_H_
