// The lock under which each call of this library into the dynamic loader
// runs: loads, unloads, symbol and address lookups, and every read of the
// loader's records of the libraries it holds.
//
// The loader orders these calls with a lock of its own, which tools that
// check threads cannot see: to them, a library's records written by one
// thread's load or unload and read by another thread's call are a race.
// Taking this lock around each call shows them the order that is there
// anyway; it adds no wait beyond the loader's own, which every such call
// takes too.
//
// A library's constructors and destructors run inside the call that loads
// or unloads it, with the lock held. It is recursive, as the loader's own
// lock is, so that what they do on their own thread may call into the
// loader through this library again (a plugin whose destructor ends an
// engine that holds another plugin, or one whose constructor makes an
// engine, which looks for the library's own file): the thread that holds
// the lock takes it again instead of waiting for itself. A constructor or
// destructor that waits for another thread's call into the loader waits for
// the loader's lock already, with or without this one.
//
//   std::lock_guard<std::recursive_mutex> const lock(dynamic_loader_mutex());
//   void* const handle = dlopen(...);

#ifndef ZENTAK_FOUNDATION_DYNAMIC_LOADER_LOCK_H_
#define ZENTAK_FOUNDATION_DYNAMIC_LOADER_LOCK_H_

#include <mutex>

namespace qor {

// The process's one lock for calls into the dynamic loader (see above); it
// lives until the process ends.
std::recursive_mutex& dynamic_loader_mutex();

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_DYNAMIC_LOADER_LOCK_H_
