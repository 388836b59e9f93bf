// This program defines dlopen, which the engine's plugin loading calls, so
// that a test can act at the moment the dynamic loader is asked for a
// plugin: after the file at the plugin's name was checked, before the
// loader opens the name itself. The loader's own dlopen is called next.

#ifndef ZENTAK_TESTS_ENGINE_DLOPEN_HOOK_LOAD_HOOK_H_
#define ZENTAK_TESTS_ENGINE_DLOPEN_HOOK_LOAD_HOOK_H_

#include <functional>

namespace zentak_test {

// `act` (which must not throw) is called with the name of the next dlopen call of any thread
// whose name holds `part`, once, in that thread, before the loader is.
void before_next_load(char const* part, std::function<void(char const* name)> act);

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_ENGINE_DLOPEN_HOOK_LOAD_HOOK_H_
