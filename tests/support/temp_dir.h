// A fresh folder for one test's files, removed with everything in it when the
// object goes out of scope.

#ifndef ZENTAK_TESTS_SUPPORT_TEMP_DIR_H_
#define ZENTAK_TESTS_SUPPORT_TEMP_DIR_H_

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace zentak_test {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zentak_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(TempDir const&) = delete;
  TempDir& operator=(TempDir const&) = delete;

  std::filesystem::path const& path() const { return path_; }

  // The path of `name` inside the folder, as a string.
  std::string file(std::string const& name) const { return (path_ / name).string(); }

  // Writes `content` to `name` and returns its path.
  std::string write(std::string const& name, std::string const& content) const {
    std::string const p = file(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_TEMP_DIR_H_
