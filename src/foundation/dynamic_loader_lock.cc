#include "foundation/dynamic_loader_lock.h"

namespace qor {

std::recursive_mutex& dynamic_loader_mutex() {
  // Never destroyed: libraries are closed by the destructors of objects
  // that static destruction may reach after this lock's would have run.
  static std::recursive_mutex* const made = new std::recursive_mutex;
  return *made;
}

}  // namespace qor
