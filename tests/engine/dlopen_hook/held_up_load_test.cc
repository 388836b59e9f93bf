// A plugin load held up in the dynamic loader (a FIFO at a library that the
// plugin needs through "$ORIGIN", which the loader opens and waits on)
// holds up its own call only: an engine on another thread whose plugin file
// is loaded already gets it meanwhile.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/plugins.h"
#include "engine/engine.h"
#include "load_hook.h"
#include "support/plugin_root.h"

namespace {

namespace fs = std::filesystem;
using zentak_test::PluginRoot;

// Whether the thread `id` of this process waits in the system call openat,
// as the kernel shows it; true where it does not show it.
bool waits_in_open(long id) {
  std::ifstream shown("/proc/self/task/" + std::to_string(id) + "/syscall");
  std::string call;
  if (!(shown >> call)) return true;
  return call == std::to_string(SYS_openat);
}

TEST(HeldUpLoadThreadsTest, EnginesWhosePluginIsLoadedDoNotWaitForIt) {
  // A library loaded before serves every later plugin that needs it.
  if (void* const loaded = dlopen("libtesthelper.so", RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << "libtesthelper.so is loaded";
  }
  PluginRoot root;
  auto const& loaded = root.engine->get_plugin("testplug");
  ASSERT_NE(loaded, nullptr);
  fs::path const helper = root.tiny().lib() / "libtesthelper.so";
  fs::remove(helper);
  ASSERT_EQ(::mkfifo(helper.c_str(), 0600), 0);

  std::atomic<long> held_thread{0};
  zentak_test::before_next_load("needs_helper.so", [&](char const*) {
    held_thread = static_cast<long>(::syscall(SYS_gettid));
  });
  std::string held_error;
  std::thread held([&] {
    try {
      std::make_shared<qor::Engine>(root.tiny().options())->get_plugin("needs_helper");
    } catch (std::runtime_error const& error) {
      held_error = error.what();
    }
  });
  while (held_thread == 0 || !waits_in_open(held_thread)) std::this_thread::yield();

  // Checked first so that a lock held over the load fails the test rather
  // than leaving it waiting for ever.
  bool const lookups_go_on = qor::plugins::global_plugin_mutex.try_lock();
  if (lookups_go_on) qor::plugins::global_plugin_mutex.unlock();
  EXPECT_TRUE(lookups_go_on) << "every engine's plugin lookup waits for the held-up load";
  if (lookups_go_on) {
    EXPECT_EQ(std::make_shared<qor::Engine>(root.tiny().options())->get_plugin("testplug"), loaded);
  }

  // A writer lets the loader read the FIFO, which holds no library; it opens
  // once the loader has.
  int writer = -1;
  while ((writer = ::open(helper.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO) {
    std::this_thread::yield();
  }
  EXPECT_GE(writer, 0) << std::strerror(errno);
  if (writer >= 0) ::close(writer);
  held.join();
  EXPECT_THAT(held_error, ::testing::StartsWith(root.plugin_file("needs_helper.so") + ": "));
  EXPECT_THAT(held_error, ::testing::HasSubstr("libtesthelper.so"));
}

}  // namespace
