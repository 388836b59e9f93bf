// The runtime objects behind the C API's handles, exported under plain C
// names for the library's C++ clients (the class wrapper, the compiler).
//
// Protected visibility: the library's own calls bind to these definitions
// even when a client program defines a function of the same name.

#ifndef ZENTAK_API_RUNTIME_OBJECTS_H_
#define ZENTAK_API_RUNTIME_OBJECTS_H_

#include "zentak/api.h"

#if defined(__GNUC__)
#define ZENTAK_EXPORT_BOUND __attribute__((visibility("protected")))
#else
#define ZENTAK_EXPORT_BOUND
#endif

namespace qor {
class Blackboard;
class Domain;
class Engine;
}  // namespace qor

extern "C" {

// The engine that the engine handle `handle` shares; null when the handle is
// null or of another kind.
ZENTAK_EXPORT_BOUND qor::Engine* get_engine(qor_object* handle) noexcept;

// The domain of a domain handle; null when the handle is null or of another
// kind.
ZENTAK_EXPORT_BOUND qor::Domain* get_domain(qor_object* handle) noexcept;

// The document of a result handle; null when the handle is null or of
// another kind.
ZENTAK_EXPORT_BOUND qor::Blackboard* get_blackboard(qor_object* handle) noexcept;

}  // extern "C"

#endif  // ZENTAK_API_RUNTIME_OBJECTS_H_
