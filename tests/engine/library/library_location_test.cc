// The installation found from the loaded libzentak.so: this program is not
// linked against the shared library, so the library appears in the loader's
// list only once the test loads it.

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "domain/sdk_paths.h"
#include "foundation/options.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

TEST(LibraryLocationTest, TheLoadedLibrarysFolderGivesTheRoot) {
  zentak_test::ScopedEnv root("ZENTAK_ROOT", nullptr);
  EXPECT_EQ(qor::system::path::this_function(), fs::path());

  void* const library = dlopen(ZENTAK_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  fs::path const folder = fs::path(ZENTAK_SHARED_LIBRARY).parent_path();
  EXPECT_EQ(qor::system::path::this_function(), folder.string() + "/");

  auto const options = std::make_shared<qor::Options>();
  options->add("dapset", "");
  qor::fill_in_sdk_paths(options);
  EXPECT_EQ(options->get("root_path"), fs::canonical(folder).parent_path().string());
  dlclose(library);
}

}  // namespace
