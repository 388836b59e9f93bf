// The base of every object that the C API hands to its clients as a handle.
//
// A client holds a `qor_object*`, the address of the object's qor_object
// base, and shares it by reference counting: a new object has one
// reference; add_ref adds one, and the release that drops the last one
// destroys the object through its virtual destructor. Each C API function
// turns the pointer back into its handle class by the ordinary
// base-to-derived conversion.

#ifndef ZENTAK_API_OBJECT_H_
#define ZENTAK_API_OBJECT_H_

#include <atomic>
#include <cstdint>

// The C-visible part of a handle: its reference count. Clients see only the
// incomplete type. The count is atomic so that clients may share a handle
// between threads.
struct qor_object {
  std::atomic<int32_t> reference_count{1};
};

namespace qor {
namespace api {

class Object : public qor_object {
 public:
  Object() = default;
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
