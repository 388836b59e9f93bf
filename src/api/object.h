// The base of every object that the C API hands to its clients as a handle.
//
// A client holds a `qor_object*`, the address of the object's qor_object
// base, and shares it by reference counting: a new object has one
// reference; add_ref adds one, and the release that drops the last one
// destroys the object through its virtual destructor. The C API turns the
// pointer back into its handle class with handle_cast.h, which checks the
// kind recorded here: a client may hand any handle to any function.

#ifndef ZENTAK_API_OBJECT_H_
#define ZENTAK_API_OBJECT_H_

#include <atomic>
#include <cstdint>

namespace qor {
namespace api {

// What a handle stands for; each handle class names its own.
enum class HandleKind : std::uint8_t {
  engine,
  analyzer,
  result,
  domain,
  filter,
  language_identifier,
  language_identification_result,
};

// The name that failures give the kind ("Engine", "Result Object", ...).
char const* kind_name(HandleKind kind);

}  // namespace api
}  // namespace qor

// The C-visible part of a handle (clients see only the incomplete type): its
// reference count, atomic so that clients may share a handle between
// threads, and its kind.
struct qor_object {
  explicit qor_object(qor::api::HandleKind handle_kind) : kind(handle_kind) {}

  std::atomic<int32_t> reference_count{1};
  qor::api::HandleKind const kind;
};

namespace qor {
namespace api {

class Object : public qor_object {
 public:
  explicit Object(HandleKind kind) : qor_object(kind) {}
  virtual ~Object();

  Object(Object const&) = delete;
  Object& operator=(Object const&) = delete;

  // Adds one reference.
  void add_ref();
  // Drops one reference; the call that drops the last one deletes the
  // object, which the caller must not touch afterwards.
  void release();
};

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_API_OBJECT_H_
