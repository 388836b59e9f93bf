// Objects that processing steps keep with a document under a name, such as
// the text streams of the domain lexicon lookup ("asi"), so that later steps
// and the writers find them.

#ifndef ZENTAK_DOCUMENT_NAMED_OBJECTS_H_
#define ZENTAK_DOCUMENT_NAMED_OBJECTS_H_

#include <any>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace qor {

// An object is read back with the type it was stored with; asking with
// another type finds nothing rather than reinterpreting it.
class NamedObjects {
 public:
  // The object stored under `name` as a T, or null.
  template <typename T>
  std::shared_ptr<T> get(std::string const& name) const {
    auto const found = objects_.find(name);
    if (found == objects_.end()) return nullptr;
    auto const* object = std::any_cast<std::shared_ptr<T>>(&found->second);
    return object != nullptr ? *object : nullptr;
  }

  // Stores `object` under `name`, in place of what was there.
  template <typename T>
  void set(std::string const& name, std::shared_ptr<T> object) {
    objects_[name] = std::move(object);
  }

 private:
  std::map<std::string, std::any> objects_;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_NAMED_OBJECTS_H_
