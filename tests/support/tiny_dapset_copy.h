// Copies the generated tiny installation, the build tree's dapset folder
// (tests/data/CMakeLists.txt), for the tests, the fuzz targets and the
// benchmarks. An engine run over the build tree leaves tokenizer caches
// there ("<rules>_cache", and "<rules>_cache-<uuid>.saving" when it was
// killed while writing one); the copy leaves them out, so that what a
// program sees is what the build made, whatever ran over the tree before.
//
// The program must be built with ZENTAK_TINY_DAPSET, the generated folder.

#ifndef ZENTAK_TESTS_SUPPORT_TINY_DAPSET_COPY_H_
#define ZENTAK_TESTS_SUPPORT_TINY_DAPSET_COPY_H_

#include <filesystem>
#include <string>

#ifndef ZENTAK_TINY_DAPSET
#error "tiny_dapset_copy.h needs ZENTAK_TINY_DAPSET, the generated dapset folder"
#endif

namespace zentak_test {

namespace tiny_dapset_detail {

inline bool ends_with(std::string const& text, std::string const& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

inline bool is_tokenizer_cache(std::string const& name) {
  return ends_with(name, "_cache") ||
         (name.find("_cache-") != std::string::npos && ends_with(name, ".saving"));
}

}  // namespace tiny_dapset_detail

// Copies the installation's files and folders into `to` (made when
// missing), tokenizer caches left out. Throws std::filesystem::filesystem_error.
inline void copy_tiny_dapset(std::filesystem::path const& to) {
  namespace fs = std::filesystem;
  fs::path const from = ZENTAK_TINY_DAPSET;
  fs::create_directories(to);
  for (fs::recursive_directory_iterator entry(from), end; entry != end; ++entry) {
    fs::path const target = to / entry->path().lexically_relative(from);
    if (entry->is_directory()) {
      fs::create_directories(target);
    } else if (!tiny_dapset_detail::is_tokenizer_cache(entry->path().filename().string())) {
      fs::copy_file(entry->path(), target);
    }
  }
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_TINY_DAPSET_COPY_H_
