// The per-document cache of lookup results: morphological lookups and
// domain lexicons ask it before they walk a transducer, so a text found once
// in a document is not looked up again.

#ifndef ZENTAK_DOCUMENT_LOOKUP_CACHE_H_
#define ZENTAK_DOCUMENT_LOOKUP_CACHE_H_

#include <string>
#include <unordered_map>
#include <vector>

namespace qor {
namespace core {

class ILookupCache {
 public:
  // The cached results of `text`, or null. Valid until the next change.
  virtual std::vector<std::string> const* lookup(std::string const& text) const = 0;
  // Caches `results` under `text` unless `text` is cached already.
  virtual void add(std::string const& text, std::vector<std::string> const& results) = 0;
  virtual void clear() = 0;
  virtual ~ILookupCache();
};

}  // namespace core

class LookupCache : public core::ILookupCache {
 public:
  std::vector<std::string> const* lookup(std::string const& text) const override;
  void add(std::string const& text, std::vector<std::string> const& results) override;
  void clear() override;

 private:
  std::unordered_map<std::string, std::vector<std::string>> results_;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_LOOKUP_CACHE_H_
