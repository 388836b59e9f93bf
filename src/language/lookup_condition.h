// Lookup conditions: which tokens of a document that arrives already
// analysed are looked up again, and how their new readings are taken. A
// language's conditions are built once when it loads and shared read-only by
// its documents.

#ifndef ZENTAK_LANGUAGE_LOOKUP_CONDITION_H_
#define ZENTAK_LANGUAGE_LOOKUP_CONDITION_H_

namespace qor {

class LookupConditionInterface {
 public:
  virtual ~LookupConditionInterface() = default;
};

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LOOKUP_CONDITION_H_
