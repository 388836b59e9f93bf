// Records the runtime's log lines of every level while the object lives.
// Loggers cannot be removed, so one recording logger is installed on first
// use and stays; it records nothing while no LogCapture exists. One capture
// at a time.

#ifndef ZENTAK_TESTS_SUPPORT_LOG_CAPTURE_H_
#define ZENTAK_TESTS_SUPPORT_LOG_CAPTURE_H_

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/logging.h"

namespace zentak_test {

class LogCapture {
 public:
  struct Line {
    unsigned short level;
    std::string text;
  };

  LogCapture() {
    static bool const installed = qor::wlog::add_logger(
        {qor::wlog::kRuntime, qor::wlog::kTrace, [](unsigned short level, char const* text) {
           LogCapture* const capture = active().load();
           if (capture == nullptr) return;
           std::lock_guard<std::mutex> const lock(capture->mutex_);
           capture->lines_.push_back({level, text});
         }});
    (void)installed;
    active().store(this);
  }
  ~LogCapture() { active().store(nullptr); }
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
  // How many lines of `level` have exactly the text `text`.
  long count(unsigned short level, std::string const& text) const {
    std::vector<std::string> const all = texts(level);
    return std::count(all.begin(), all.end(), text);
  }

 private:
  static std::atomic<LogCapture*>& active() {
    static std::atomic<LogCapture*> capture{nullptr};
    return capture;
  }

  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_LOG_CAPTURE_H_
