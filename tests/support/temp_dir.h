// A fresh folder for one test's files, removed with everything in it when the
// object goes out of scope; and the listing of a folder.

#ifndef ZENTAK_TESTS_SUPPORT_TEMP_DIR_H_
#define ZENTAK_TESTS_SUPPORT_TEMP_DIR_H_

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The names of the entries of `folder`, in byte order.
inline std::vector<std::string> file_names(std::filesystem::path const& folder) {
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_TEMP_DIR_H_
