// Captures what the process writes to its standard output, at the level of
// file descriptor 1, while the object lives: writes through std::cout,
// stdio and write(2) alike.
//
//   StdoutCapture capture;
//   ... code under test ...
//   EXPECT_EQ(capture.finish(), "");

#ifndef ZENTAK_TESTS_SUPPORT_STDOUT_CAPTURE_H_
#define ZENTAK_TESTS_SUPPORT_STDOUT_CAPTURE_H_

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace zentak_test {

class StdoutCapture {
 public:
  StdoutCapture() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("no temporary file for standard output");
    flush();
    saved_ = dup(STDOUT_FILENO);
    if (saved_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0) {
      std::fclose(file_);
      throw std::runtime_error("standard output cannot be redirected");
    }
  }
  ~StdoutCapture() { finish(); }
  StdoutCapture(StdoutCapture const&) = delete;
  StdoutCapture& operator=(StdoutCapture const&) = delete;

  // Restores standard output and returns everything written since the
  // capture began; "" on later calls.
  std::string finish() {
    if (file_ == nullptr) return "";
    flush();
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    return text;
  }

 private:
  static void flush() {
    std::cout.flush();
    std::fflush(stdout);
  }

  std::FILE* file_;
  int saved_ = -1;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_STDOUT_CAPTURE_H_
