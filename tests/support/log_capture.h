// Records the log lines of every level of one component (the runtime's by
// default, or the compiler's) while the object lives. Loggers cannot be
// removed, so one recording logger per component is installed on first use
// and stays; it records nothing while no LogCapture of its component exists.
// Captures may nest: every live capture of the component records each line.

#ifndef ZENTAK_TESTS_SUPPORT_LOG_CAPTURE_H_
#define ZENTAK_TESTS_SUPPORT_LOG_CAPTURE_H_

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/logging.h"

namespace zentak_test {

class LogCapture {
 public:
  struct Line {
    unsigned short level;
    std::string text;
    std::thread::id thread;  // the thread that logged it
  };

  explicit LogCapture(unsigned short component = qor::wlog::kRuntime) : component_(component) {
    install(component);
    std::lock_guard<std::mutex> const lock(registry_mutex());
    active().insert(this);
  }
  ~LogCapture() {
    std::lock_guard<std::mutex> const lock(registry_mutex());
    active().erase(this);
  }
  LogCapture(LogCapture const&) = delete;
  LogCapture& operator=(LogCapture const&) = delete;

  // The texts of the lines of `level`, in order.
  std::vector<std::string> texts(unsigned short level) const {
    std::lock_guard<std::mutex> const lock(mutex_);
    std::vector<std::string> texts;
    for (Line const& line : lines_) {
      if (line.level == level) texts.push_back(line.text);
    }
    return texts;
  }
  // Every line recorded so far, in order.
  std::vector<Line> lines() const {
    std::lock_guard<std::mutex> const lock(mutex_);
    return lines_;
  }
  // How many lines of `level` have exactly the text `text`.
  long count(unsigned short level, std::string const& text) const {
    std::vector<std::string> const all = texts(level);
    return std::count(all.begin(), all.end(), text);
  }

 private:
  static void install(unsigned short component) {
    static std::mutex mutex;
    static std::set<unsigned short> installed;
    std::lock_guard<std::mutex> const lock(mutex);
    if (!installed.insert(component).second) return;
    qor::wlog::add_logger(
        {component, qor::wlog::kTrace, [component](unsigned short level, char const* text) {
           std::lock_guard<std::mutex> const lock(registry_mutex());
           for (LogCapture* capture : active()) {
             if (capture->component_ != component) continue;
             std::lock_guard<std::mutex> const lines_lock(capture->mutex_);
             capture->lines_.push_back({level, text, std::this_thread::get_id()});
           }
         }});
  }

  static std::mutex& registry_mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::set<LogCapture*>& active() {
    static std::set<LogCapture*> captures;
    return captures;
  }

  unsigned short const component_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_LOG_CAPTURE_H_
