#include "api/object.h"

#include <string>

#include "api/handle_cast.h"
#include "foundation/exception.h"

namespace qor {
namespace api {

char const* kind_name(HandleKind kind) {
  switch (kind) {
    case HandleKind::engine:
      return "Engine";
    case HandleKind::analyzer:
      return "Analyzer";
    case HandleKind::result:
      return "Result Object";
    case HandleKind::domain:
      return "Domain";
    case HandleKind::filter:
      return "Filter";
    case HandleKind::language_identifier:
      return "Language identifier";
    case HandleKind::language_identification_result:
      return "Language identification result";
  }
  return "Object";
}

void throw_not_initialized(HandleKind kind) {
  throw Exception(std::string(kind_name(kind)) + " has not been initialized.");
}

Object::~Object() = default;

void Object::add_ref() { reference_count.fetch_add(1, std::memory_order_acq_rel); }

void Object::release() {
  // acq_rel: every use of the object by other holders happens before the
  // deletion, and only the caller whose subtraction reached zero deletes.
  if (reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace api
}  // namespace qor
