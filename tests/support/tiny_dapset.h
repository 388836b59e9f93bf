// A fresh copy of the tiny installation for one test: the build-tree dapset
// (tests/data/CMakeLists.txt; its language is "tiny") copied into a new
// temporary folder without tokenizer caches (tiny_dapset_copy.h), so that
// tests may change, touch or delete files and the engine may write caches
// beside them. Layout:
//
//   <tmp>/root/              root()        the installation root
//   <tmp>/root/dapset/       dapset()      the resource folder
//   <tmp>/root/dapset/zentak/              its "zentak" subfolder
//   <tmp>/root/lib/          lib()         the plugin folder, with the test
//                                          plugins (tests/plugins/)
//   <tmp>/other/             other()       a second, empty resource folder
//
// The program must be built with ZENTAK_TINY_DAPSET, the generated folder
// relative to the tests' working folder (the CMake file above adds it to the
// test programs that use the installation). Everything goes when the object
// does.

#ifndef ZENTAK_TESTS_SUPPORT_TINY_DAPSET_H_
#define ZENTAK_TESTS_SUPPORT_TINY_DAPSET_H_

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/options.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset_copy.h"

#ifndef ZENTAK_TINY_DAPSET
#error "tiny_dapset.h needs ZENTAK_TINY_DAPSET, the generated dapset folder"
#endif

namespace zentak_test {

class TinyDapset {
 public:
  TinyDapset() {
    namespace fs = std::filesystem;
    copy_tiny_dapset(dapset());
    fs::create_directories(dapset() / "zentak");
    fs::create_directories(lib());
    // The test plugins, built beside the generated dapset.
    fs::path const plugins = fs::path(ZENTAK_TINY_DAPSET) / ".." / "lib";
    if (fs::exists(plugins)) fs::copy(plugins, lib(), fs::copy_options::recursive);
    fs::create_directories(other());
  }

  std::filesystem::path root() const { return tmp_.path() / "root"; }
  std::filesystem::path dapset() const { return root() / "dapset"; }
  std::filesystem::path lib() const { return root() / "lib"; }
  std::filesystem::path other() const { return tmp_.path() / "other"; }
  // The temporary folder that holds root() and other().
  std::filesystem::path const& tmp() const { return tmp_.path(); }

  // The path of `name` in the resource folder, as a string.
  std::string file(std::string const& name) const { return (dapset() / name).string(); }

  // Engine options naming the root, so that nothing depends on where the
  // library lies or on the environment's ZENTAK_ROOT.
  std::shared_ptr<qor::IOptions> options() const {
    auto options = std::make_shared<qor::Options>();
    options->add("root_path", root().string());
    return options;
  }

 private:
  TempDir tmp_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_TINY_DAPSET_H_
