// The lookup chains of a document: ordered lists of morphological lookups
// whose answer for a word is the first non-empty list of result labels.
// Each document builds its own chains from its language's descriptors when
// it is attached to the language:
//
//   main chain ("morph_chain")  MorphData::lookups, asked by first, others,
//                               lookup
//   guess chain ("not_found")   MorphData::guessers, asked by guess
//   named chains                Blackboard::named_lookups, asked by
//                               lookup_chain and lookup_chain_no_cache
//
// Every lookup of a document shares the document's lookup cache, keyed by
// the text alone: once any lookup has found a text, `lookup` of that text
// through any lookup of the document answers from the cache. A chain's
// walk stops at the first lookup that answers; results of later lookups are
// never merged in. A document is used by one thread at a time, so nothing
// here locks; the transducers behind the lookups are shared read-only.

#ifndef ZENTAK_LANGUAGE_LOOKUP_CHAIN_H_
#define ZENTAK_LANGUAGE_LOOKUP_CHAIN_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/lookup_chain_type.h"
#include "language/lookup_descriptor.h"

namespace qor {

class Blackboard;

namespace afst {
class AFst;
class LookupInterface;
}  // namespace afst

namespace core {

// A transducer lookup bound to a document: appends its properties to every
// result and keeps non-empty results in the document's lookup cache. Words
// that nothing finds are not cached and are asked again each time.
class LookupProxy : public ILookup {
 public:
  // `blackboard` may be null: nothing is cached then. `properties` (such as
  // "+nf") is appended to every result of `inner`.
  LookupProxy(std::shared_ptr<afst::LookupInterface> inner, Blackboard* blackboard,
              std::string properties);

  // A cached vector when the document has one for `text` (whichever lookup
  // stored it); otherwise inner's results, suffixed and cached when there
  // are any. Errors of inner propagate.
  std::vector<std::string> lookup(std::string const& text) const override;
  // Inner's results, suffixed.
  std::vector<std::string> lookup_no_cache(std::string const& text) const override;

  std::string const& properties() const { return properties_; }
  std::shared_ptr<afst::LookupInterface> const& inner() const { return inner_; }

 private:
  std::string properties_;
  std::shared_ptr<afst::LookupInterface> inner_;
  Blackboard* blackboard_;
};

// The chains of one document and its part-of-speech disambiguator. Not to be
// confused with qor::MorphData, a reading of a token.
//
// `first` followed by `others` asks exactly the lookups that `lookup` asks,
// in the same order. Each operation returns the first non-empty result of
// the lookups it asks, or an empty vector.
struct MorphData {
  // The descriptor of the chain entry `entry`, whose "file" and "guesser"
  // are full paths; its transducers come from the engine's cache (caller
  // holds the engine's mutex). `entry` must outlive the descriptor. Throws
  // qor::Exception for the type "compound", a guesser without "guesser", an
  // unknown "transform" or malformed "properties", the JSON type error for a
  // value that is not a string, and the errors of the transducer cache.
  static MorphDataDescriptor create_descriptor(Engine const& engine,
                                               nlohmann::json const& entry);

  // The proxy over the lookup that `descriptor` describes (by its type:
  // 0 and 1 plain word lookup, 3 and 4 compound lookups, 5 compound numbers,
  // 6 cleaner, 7 guesser, 8 endings, 9 tag, 10 the character-class lookup),
  // bound to `blackboard`. Throws qor::Exception "Missing 'guesser' morph
  // file in the language config file" for a guesser without its guesser
  // transducer, and the descriptors' unknown-lookup-type error for type 2
  // or above 10.
  static std::shared_ptr<ILookup> create(MorphDataDescriptor const& descriptor,
                                         Blackboard* blackboard);

  // The first lookup of the main chain.
  std::vector<std::string> first(std::string const& text) const;
  // The main chain from its second lookup on.
  std::vector<std::string> others(std::string const& text) const;
  // The whole main chain.
  std::vector<std::string> lookup(std::string const& text) const;
  // The guess chain.
  std::vector<std::string> guess(std::string const& text) const;

  // Appends to the main chain.
  void add(std::shared_ptr<ILookup> lookup);
  LookupChain::const_iterator begin() const { return lookups.begin(); }
  LookupChain::const_iterator end() const { return lookups.end(); }

  // Empty when the language has none.
  std::shared_ptr<afst::AFst> postagger;
  // The main chain and the guess chain.
  LookupChain lookups;
  LookupChain guessers;

 private:
  // Where `others` begins.
  LookupChain::const_iterator second_lookup() const;
};

// The first non-empty `lookup` result in chain order.
std::vector<std::string> lookup_chain(LookupChain const& chain, std::string const& text);
// The first non-empty `lookup_no_cache` result in chain order.
std::vector<std::string> lookup_chain_no_cache(LookupChain const& chain, std::string const& text);

}  // namespace core

// The chain of the descriptors, in their order, bound to `blackboard`. The
// first lookup that cannot be built ends the chain with its error.
core::LookupChain create_lookup_chain_from_descriptors(
    std::vector<core::MorphDataDescriptor> const& descriptors, Blackboard* blackboard);

// The chain of each name's descriptors, by name.
std::map<std::string, core::LookupChain> create_named_lookup_from_descriptors(
    std::map<std::string, std::vector<core::MorphDataDescriptor>> const& descriptors,
    Blackboard* blackboard);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LOOKUP_CHAIN_H_
