// The compound lookups of a language's lookup chains: the readings of a token
// as a compound of lexicon words, or none when it is not one.
//
//   CompoundLookupV3 lookup(lexicon, get_lowercase_converter(), config);
//   lookup.up("Haustür");   // {"#$Haustür#haus+Nn#tür+Nn"}
//
// The token is searched as the converter makes it (lower-cased, say), split
// by the compound search (afst/compound_search.h, run as
// preferred_decompositions in afst/compound_ranking.h, which remembers what
// each position gave), the most likely decompositions are chosen
// (afst/compound_selection.h) and each gives a reading (construct_stem_v3,
// afst/compound_reading.h) whose literal part is taken from the token as
// written. A token gives at most kMaxCompoundDecompositions (64) readings:
// when the selection would keep more, the first 64 in its order. The
// variants:
//
//   class                   type  component limit           genitive filter
//   CompoundLookupV2          3   12                        no
//   CompoundLookupV3          4   "max_components" or 12    yes
//   CompoundLookupNumbers     5   that of its V3            no
//
// V2 tests the stems against the converted token when it chooses between
// decompositions, the others against the token as written.
//
// A converter that changes byte lengths (lower-casing U+0130, U+212A or
// U+1E9E does) is allowed: offsets found in the converted token are mapped
// back to the token as written through its code points (ConvertedOffsets).
// A converter that changes the number of code points leaves nothing to map
// offsets through; the literal part of the reading is then taken from the
// converted token.
//
// up() keeps its state in the call: one lookup may serve several threads.
// Errors of the converter, malformed UTF-8 and the matcher's errors reach the
// caller.

#ifndef ZENTAK_AFST_COMPOUND_LOOKUP_H_
#define ZENTAK_AFST_COMPOUND_LOOKUP_H_

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "afst/compound_part.h"
#include "afst/fst_fwd.h"
#include "afst/lookup.h"
#include "afst/word_lookup.h"

namespace qor {
namespace afst {

class AFst;

// The component limit of the lookups that have no other.
constexpr int kDefaultMaxComponents = 12;

class CompoundLookupV2 : public LookupInterface {
 public:
  // `converter` may be empty. The network form wraps the network in a new
  // AFst.
  CompoundLookupV2(std::shared_ptr<AFst> lexicon, std::shared_ptr<ILookupConverter> converter);
  CompoundLookupV2(std::shared_ptr<fst::StdVectorFst> lexicon,
                   std::shared_ptr<ILookupConverter> converter);

  int type() const override;  // 3
  std::vector<std::string> up(const std::string& word) override;

 private:
  // Holds the lexicon and the converter; its own lookup is not used.
  WordLookup lexicon_;
};

class CompoundLookupV3 : public LookupInterface {
 public:
  // Reads `configuration` with set_configuration_parameters.
  CompoundLookupV3(std::shared_ptr<AFst> lexicon, std::shared_ptr<ILookupConverter> converter,
                   const nlohmann::json& configuration);
  CompoundLookupV3(std::shared_ptr<fst::StdVectorFst> lexicon,
                   std::shared_ptr<ILookupConverter> converter,
                   const nlohmann::json& configuration);

  int type() const override;  // 4
  std::vector<std::string> up(const std::string& word) override;

  // The search result of the word, before any selection; the part offsets
  // count in the word as converted. This runs match_section itself, every
  // route of the word: its work grows exponentially with the length of a
  // word of many decompositions (up() does not run it).
  ResultsMementoV2 get_candidates(const std::string& word) const;

  // Reads the key "max_components" of a JSON object: a number, truncated
  // towards zero and held within the range of int, or a boolean (0 or 1).
  // Anything but an object, or an object without the key, leaves the limit
  // as it is. A value of another type throws nlohmann::json::type_error
  // (302, "type must be number, but is ...").
  void set_configuration_parameters(const nlohmann::json& configuration);

  int max_components() const { return max_components_; }

 private:
  friend class CompoundLookupNumbers;

  // The readings of `word`; with `filter_genitives`, a decomposition with a
  // genitive or definite component before its last is ruled out.
  std::vector<std::string> readings(const std::string& word, bool filter_genitives) const;

  WordLookup lexicon_;
  int max_components_ = kDefaultMaxComponents;
};

// A V3 lookup that keeps genitive and definite components in the middle of a
// compound.
class CompoundLookupNumbers : public LookupInterface {
 public:
  CompoundLookupNumbers(std::shared_ptr<AFst> lexicon,
                        std::shared_ptr<ILookupConverter> converter,
                        const nlohmann::json& configuration);
  CompoundLookupNumbers(std::shared_ptr<fst::StdVectorFst> lexicon,
                        std::shared_ptr<ILookupConverter> converter,
                        const nlohmann::json& configuration);

  int type() const override;  // 5
  std::vector<std::string> up(const std::string& word) override;

 private:
  CompoundLookupV3 lookup_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_COMPOUND_LOOKUP_H_
