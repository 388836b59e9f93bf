/*
 * Builds lookup chains from descriptors and answers lookups through them. make_inner picks the
 * concrete transducer lookup for a descriptor's type. LookupProxy wraps it to append the
 * descriptor's properties and to share the document's lookup cache through the blackboard.
 * first_answer walks a chain range, asking each proxy through a member pointer, so the cached and
 * uncached paths share one loop. MorphData splits its main chain at the second lookup for first
 * and others.
 */
#include "language/lookup_chain.h"

#include <nlohmann/json.hpp>

#include "afst/cleaner_lookup.h"
#include "afst/compound_lookup.h"
#include "afst/endings_lookup.h"
#include "afst/guesser_lookup.h"
#include "afst/icu_lookup.h"
#include "afst/lookup.h"
#include "afst/tag_lookup.h"
#include "afst/word_lookup.h"
#include "document/blackboard.h"
#include "document/lookup_cache.h"
#include "foundation/exception.h"

namespace qor {
namespace core {

namespace {

using Ask = std::vector<std::string> (ILookup::*)(std::string const&) const;

// The first non-empty answer of the lookups in [first, last).
std::vector<std::string> first_answer(LookupChain::const_iterator first,
                                      LookupChain::const_iterator last, std::string const& text,
                                      Ask ask) {
  // `<` needs random-access iterators, and an empty range returns an empty vector.
  for (; first < last; ++first) {
    // `ask` is &ILookup::lookup or &ILookup::lookup_no_cache, as the caller chooses.
    std::vector<std::string> results = ((**first).*ask)(text);
    if (!results.empty()) return results;
  }
  return {};
}

// The name of a type code in the type table, or the code in decimal.
std::string type_name(std::uint64_t type) {
  // A linear scan of the type table's name and code rows, reached only while building the error
  // message below.
  for (auto const& row : lookup_types()) {
    if (row.second == type) return row.first;
  }
  return std::to_string(type);
}

// The concrete lookup that `descriptor` describes.
std::shared_ptr<afst::LookupInterface> make_inner(MorphDataDescriptor const& d) {
  // The compound lookups read their further parameters from the chain entry.
  static nlohmann::json const kNoEntry;
  // kNoEntry is a null JSON value for descriptors without an entry; only the V3 and numbers
  // compound lookups take it.
  nlohmann::json const& entry = d.entry != nullptr ? *d.entry : kNoEntry;
  switch (d.type) {
    // An unset type builds the plain word lookup.
    case kLookupNotSet:
    case kLookupPlain:
      return std::make_shared<afst::WordLookup>(d.lexicon, d.converter);
    case kLookupCompoundV2:
      return std::make_shared<afst::CompoundLookupV2>(d.lexicon, d.converter);
    case kLookupCompoundV3:
      return std::make_shared<afst::CompoundLookupV3>(d.lexicon, d.converter, entry);
    case kLookupCompoundNumbers:
      return std::make_shared<afst::CompoundLookupNumbers>(d.lexicon, d.converter, entry);
    case kLookupCleaner:
      return std::make_shared<afst::CleanerLookup>(d.lexicon, d.converter);
    case kLookupGuesser:
      // A guesser lookup needs the guesser transducer as well as the lexicon; without it the chain
      // is not built.
      if (d.guesser == nullptr) {
        throw Exception("Missing 'guesser' morph file in the language config file");
      }
      return std::make_shared<afst::GuesserLookup>(d.guesser, d.lexicon, d.converter);
    case kLookupEndings:
      return std::make_shared<afst::EndingsLookup>(d.lexicon, d.converter);
    case kLookupTag:
      return std::make_shared<afst::TagLookup>(d.lexicon, d.converter);
    case kLookupIcu:
      // The character-class lookup takes only the converter, no lexicon.
      return std::make_shared<afst::ICULookup>(d.converter);
    default:
      // Descriptors of the language loader never carry these; one made
      // otherwise must not become a chain with a hole in it.
      throw Exception(
          "invalid config file format, unknown lookup type. supported types are "
          "[plain,compound,compound_v2,compound_v3,compound_numbers,reverse] and not:" +
          type_name(d.type));
  }
}

}  // namespace

LookupProxy::LookupProxy(std::shared_ptr<afst::LookupInterface> inner, Blackboard* blackboard,
                         std::string properties)
    : properties_(std::move(properties)), inner_(std::move(inner)), blackboard_(blackboard) {}

std::vector<std::string> LookupProxy::lookup(std::string const& text) const {
  // Without a blackboard, or with a blackboard that has no cache, every call goes to inner.
  ILookupCache* const cache = blackboard_ != nullptr ? blackboard_->lookup_cache.get() : nullptr;
  if (cache != nullptr) {
    // Returns a copy of the cached vector, which already carries the properties of whichever proxy
    // stored it.
    if (std::vector<std::string> const* cached = cache->lookup(text)) return *cached;
  }
  std::vector<std::string> results = lookup_no_cache(text);
  // Empty results are not stored, so a word that nothing finds is asked again each time.
  if (cache != nullptr && !results.empty()) cache->add(text, results);
  return results;
}

std::vector<std::string> LookupProxy::lookup_no_cache(std::string const& text) const {
  std::vector<std::string> results = inner_->up(text);
  // Every result gets the same suffix: with properties "+nf", a result "run+V" becomes "run+V+nf".
  if (!properties_.empty()) {
    for (std::string& result : results) result += properties_;
  }
  return results;
}

std::shared_ptr<ILookup> MorphData::create(MorphDataDescriptor const& descriptor,
                                           Blackboard* blackboard) {
  return std::make_shared<LookupProxy>(make_inner(descriptor), blackboard,
                                       descriptor.properties);
}

std::vector<std::string> MorphData::first(std::string const& text) const {
  // The range [begin, begin + 1) holds only the first lookup, or nothing when the chain is empty.
  return first_answer(lookups.begin(), second_lookup(), text, &ILookup::lookup);
}

std::vector<std::string> MorphData::others(std::string const& text) const {
  return first_answer(second_lookup(), lookups.end(), text, &ILookup::lookup);
}

LookupChain::const_iterator MorphData::second_lookup() const {
  // An empty chain returns end, so both ranges are empty rather than starting past the end.
  return lookups.empty() ? lookups.end() : lookups.begin() + 1;
}

std::vector<std::string> MorphData::lookup(std::string const& text) const {
  return lookup_chain(lookups, text);
}

std::vector<std::string> MorphData::guess(std::string const& text) const {
  return lookup_chain(guessers, text);
}

void MorphData::add(std::shared_ptr<ILookup> lookup) { lookups.push_back(std::move(lookup)); }

std::vector<std::string> lookup_chain(LookupChain const& chain, std::string const& text) {
  return first_answer(chain.begin(), chain.end(), text, &ILookup::lookup);
}

std::vector<std::string> lookup_chain_no_cache(LookupChain const& chain,
                                               std::string const& text) {
  return first_answer(chain.begin(), chain.end(), text, &ILookup::lookup_no_cache);
}

}  // namespace core

core::LookupChain create_lookup_chain_from_descriptors(
    std::vector<core::MorphDataDescriptor> const& descriptors, Blackboard* blackboard) {
  core::LookupChain chain;
  // reserve sizes the chain exactly. A throw from create discards the partly built chain.
  chain.reserve(descriptors.size());
  for (auto const& descriptor : descriptors) {
    chain.push_back(core::MorphData::create(descriptor, blackboard));
  }
  return chain;
}

std::map<std::string, core::LookupChain> create_named_lookup_from_descriptors(
    std::map<std::string, std::vector<core::MorphDataDescriptor>> const& descriptors,
    Blackboard* blackboard) {
  std::map<std::string, core::LookupChain> chains;
  for (auto const& entry : descriptors) {
    // Each name gets its own chain, all bound to the same blackboard and so to the same cache.
    chains.emplace(entry.first, create_lookup_chain_from_descriptors(entry.second, blackboard));
  }
  return chains;
}

}  // namespace qor
