// A plugin that calls the plugin C API links libzentak.so: it loads into a
// program that opened the library with local scope (whose symbols no later
// library sees) and binds to that very copy of the library.

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

TEST(PluginLocalScopeTest, ThePluginBindsToTheLibraryOpenedWithLocalScope) {
  void* const library = dlopen(ZENTAK_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  void* const plugin = dlopen(ZENTAK_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  EXPECT_NE(dlsym(plugin, "plugin"), nullptr);
  // Looked up from the plugin (itself, then its dependencies).
  void* const bound = dlsym(plugin, "zentak_plugin_range_literal");
  EXPECT_NE(bound, nullptr);
  EXPECT_EQ(bound, dlsym(library, "zentak_plugin_range_literal"));
  dlclose(plugin);
  dlclose(library);
}

}  // namespace
