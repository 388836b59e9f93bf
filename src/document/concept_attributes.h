// The attribute store of a concept: its own list and, once the concept is a
// mention of an entity, a list shared with the other mentions, so that an
// attribute learnt on one mention shows on all of them. Keys beginning with
// "_" are the concept's own bookkeeping and never enter a shared list.

#ifndef ZENTAK_DOCUMENT_CONCEPT_ATTRIBUTES_H_
#define ZENTAK_DOCUMENT_CONCEPT_ATTRIBUTES_H_

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "document/attributes.h"

namespace qor {

// Where an addition goes: kOwnList forces the concept's own list; any other
// value (callers pass kSharedIfAny) means the shared list when the concept
// has one and the key does not begin with "_", else the own list.
enum ConceptAttributeStoreType : unsigned {
  kSharedIfAny = 0,
  kOwnList = 1,
};

// A filter on attribute keys: true when the key is taken.
using AttributeKeyFilter = std::function<bool(std::string const& key)>;

class ConceptAttributes {
 public:
  // The filter that takes every key.
  static bool CAFT_None(std::string const& key);

  // The own list's answers first, then the shared list's.
  bool has_attribute(std::string const& key) const;
  std::string const& get_attribute(std::string const& key) const;

  // Add to the list that `store` selects; see ConceptAttributeStoreType.
  bool add(Attributes::value_type const& pair, ConceptAttributeStoreType store);
  bool add(std::string const& key, std::string const& value, ConceptAttributeStoreType store);
  unsigned add(Attributes const& list, ConceptAttributeStoreType store);

  // Removes the pairs of `key` whose value passes removal_test(value) from
  // the own list and from the shared list, for every mention sharing it.
  void remove_attribute(std::string const& key, std::string const& value);

  // Moves every pair of `source` whose key does not begin with "_" into this
  // store's shared list (created when missing); `source` keeps only its
  // internal keys.
  void share_from_this(Attributes& source);
  // Makes `other` a mention of this store's entity: the pairs of other's
  // shared list and other's own pairs without "_" whose key `filter` takes
  // move into this shared list (created when missing), those keys leave
  // other's own list, and other then shares this list. Pairs of other's
  // previous shared list that the filter refuses are not carried over.
  void share_from_this(ConceptAttributes& other, AttributeKeyFilter const& filter);
  // The same without a filter, where a key already present in this shared
  // list keeps its values and only the first value of a new key is taken.
  void share_from_this_uniq(ConceptAttributes& other);

  Attributes attributes;
  std::shared_ptr<Attributes> shared_attributes;

 private:
  template <typename Take>
  void absorb(ConceptAttributes& other, Take const& take);
};

// A store created for an entity instance: own list empty, shared list new.
class SharedAttributes : public ConceptAttributes {
 public:
  SharedAttributes();
};

// Writes key=value; for the own pairs, then the shared pairs.
std::ostream& operator<<(std::ostream& out, ConceptAttributes const& store);

// Wraps a store for the debug form: l:key:value; for each own pair, then
// s:key:value; for each shared pair.
struct print_verbose {
  explicit print_verbose(ConceptAttributes const& store) : store(store) {}
  ConceptAttributes const& store;
};
std::ostream& operator<<(std::ostream& out, print_verbose const& verbose);

// Writes the store as one JSON object from each key the filter takes to the
// array of its value texts: {"canonical":["North Lake"],"gender":["female","unknown"]}.
// Keys of the own list come first in their order, then the keys found only
// in the shared list. A key held by both lists is written once: its own
// values, then the shared values that differ from them. An empty filter
// throws std::bad_function_call once there is a pair to test.
void to_json(std::ostream& out, ConceptAttributes const& store, AttributeKeyFilter const& filter);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_CONCEPT_ATTRIBUTES_H_
