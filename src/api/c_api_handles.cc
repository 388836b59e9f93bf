// Reference counting of handles and the runtime objects behind them.

#include "zentak/api.h"

#include "api/handle_cast.h"
#include "api/handles.h"
#include "api/runtime_objects.h"

extern "C" {

// Returns the handle unchanged and never writes the error record.
qor_object* qor_api_construct(qor_object* handle, qor_exception*) { return handle; }

// A null handle is ignored. Any other handle is treated as an Object without checking its kind.
void qor_api_add_ref(qor_object* handle, qor_exception*) {
  if (handle != nullptr) static_cast<qor::api::Object*>(handle)->add_ref();
}

// Null is ignored, as in add_ref.
void qor_api_dec_ref(qor_object* handle, qor_exception*) {
  if (handle != nullptr) static_cast<qor::api::Object*>(handle)->release();
}

// Returns null for a null handle or one of another kind. engine_of and get_lid_engine rely on that
// null.
qor::Engine* get_engine(qor_object* handle) noexcept {
  auto const* engine = qor::api::handle_cast<qor::api::Engine>(handle);
  return engine != nullptr ? engine->get().get() : nullptr;
}

qor::Domain* get_domain(qor_object* handle) noexcept {
  auto const* domain = qor::api::handle_cast<qor::api::Domain>(handle);
  return domain != nullptr ? domain->get().get() : nullptr;
}

qor::Blackboard* get_blackboard(qor_object* handle) noexcept {
  auto const* result = qor::api::handle_cast<qor::api::Blackboard>(handle);
  return result != nullptr ? result->get().get() : nullptr;
}

}  // extern "C"
