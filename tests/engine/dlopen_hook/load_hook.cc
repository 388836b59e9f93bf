/*
 * Replaces dlopen for the whole program so a test can act just before a chosen load.
 * before_next_load arms one act and a name part under a mutex. Each dlopen call takes that act if
 * its name contains the part, then forwards to the next dlopen.
 */
#include "load_hook.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex hook_mutex;
std::string hook_part;
std::function<void(char const*)> hook_act;

// The act armed for `name`, taken so that it runs once.
std::function<void(char const*)> take_act(char const* name) {
  std::lock_guard<std::mutex> const lock(hook_mutex);
  if (!hook_act || name == nullptr || std::strstr(name, hook_part.c_str()) == nullptr) return {};
  // std::exchange empties the armed act, so a later load with the same name finds none.
  return std::exchange(hook_act, nullptr);
}

}  // namespace

namespace zentak_test {

void before_next_load(char const* part, std::function<void(char const* name)> act) {
  std::lock_guard<std::mutex> const lock(hook_mutex);
  hook_part = part;
  hook_act = std::move(act);
}

}  // namespace zentak_test

extern "C" void* dlopen(char const* name, int mode) noexcept {
  using Open = void* (*)(char const*, int);
  static Open const loader = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  // The act runs after take_act has released hook_mutex, so it may call before_next_load to re-arm
  // itself without blocking.
  if (std::function<void(char const*)> const act = take_act(name)) act(name);
  return loader(name, mode);
}
