// The form of a document's lookup chains, which the document holds by name;
// the lookups themselves are the language floor's (language/lookup_chain.h).

#ifndef ZENTAK_DOCUMENT_LOOKUP_CHAIN_TYPE_H_
#define ZENTAK_DOCUMENT_LOOKUP_CHAIN_TYPE_H_

#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace core {

// One lookup of a chain, bound to a document.
class ILookup {
 public:
  // The results for `text`, possibly answered from the document's lookup
  // cache and stored into it.
  virtual std::vector<std::string> lookup(std::string const& text) const = 0;
  // The lookup's own results, never touching the cache.
  virtual std::vector<std::string> lookup_no_cache(std::string const& text) const = 0;
  virtual ~ILookup();
};

using LookupChain = std::vector<std::shared_ptr<ILookup>>;

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_DOCUMENT_LOOKUP_CHAIN_TYPE_H_
