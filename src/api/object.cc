#include "api/object.h"

namespace qor {
namespace api {

Object::~Object() = default;

void Object::add_ref() { reference_count.fetch_add(1, std::memory_order_relaxed); }

void Object::release() {
  // acq_rel: every use of the object by other holders happens before the
  // deletion.
  if (reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace api
}  // namespace qor
