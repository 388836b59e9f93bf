// From a client's handle back to its handle class. A client may pass any
// handle, or null, to any function: the kind recorded in the handle decides.
//
//   auto* engine = api::handle_cast<api::Engine>(handle);
//   if (engine == nullptr) api::throw_not_initialized(api::Engine::kKind);
//   api::Engine& same = api::handle_of<api::Engine>(handle);  // or throws

#ifndef ZENTAK_API_HANDLE_CAST_H_
#define ZENTAK_API_HANDLE_CAST_H_

#include "api/object.h"

namespace qor {
namespace api {

// `handle` as a `Handle` (a class with kKind), or null when it is null or a
// handle of another kind.
template <class Handle>
Handle* handle_cast(qor_object* handle) noexcept {
  if (handle == nullptr || handle->kind != Handle::kKind) return nullptr;
  return static_cast<Handle*>(static_cast<Object*>(handle));
}

// Throws qor::Exception "<kind> has not been initialized.", the failure of a
// missing or wrong handle.
[[noreturn]] void throw_not_initialized(HandleKind kind);

// `handle` as a `Handle`; throws as throw_not_initialized(Handle::kKind)
// when it is null or of another kind.
template <class Handle>
Handle& handle_of(qor_object* handle) {
  Handle* const object = handle_cast<Handle>(handle);
  if (object == nullptr) throw_not_initialized(Handle::kKind);
  return *object;
}

// For a handle that a function may do without: null for null; otherwise
// as handle_of.
template <class Handle>
Handle* optional_handle(qor_object* handle) {
  return handle == nullptr ? nullptr : &handle_of<Handle>(handle);
}

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_API_HANDLE_CAST_H_
