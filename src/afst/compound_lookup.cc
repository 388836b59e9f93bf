/*
 * Turns a token into compound readings. The token is converted when a converter is set, then split
 * into ranked decompositions by preferred_decompositions and narrowed by
 * get_most_likely_components. Each remaining decomposition becomes a reading through
 * construct_stem_v3. CompoundLookupV2 and CompoundLookupV3 each own a WordLookup that holds the
 * lexicon and converter; they differ in the component limit, the genitive filter and which
 * spelling the selection tests. CompoundLookupNumbers forwards to a private V3 with the filter
 * off. Converted text lives in a local string of each call; V3's limit changes only through
 * set_configuration_parameters.
 */
#include "afst/compound_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "afst/compound_ranking.h"
#include "afst/compound_reading.h"
#include "afst/compound_search.h"
#include "afst/compound_selection.h"
#include "afst/converted_offsets.h"
#include "foundation/exception.h"

namespace qor {
namespace afst {

namespace {

// The word as the lexicon is to see it: `word` itself, or its conversion,
// kept in `storage`.
const std::string& convert(const std::string& word,
                           const std::shared_ptr<ILookupConverter>& converter,
                           std::string& storage) {
  // With no converter the caller's own string comes back, so `searched` and `word` are the same
  // object; build_readings relies on that address identity to skip offset mapping.
  if (!converter) return word;
  // The converted text lives in the caller's `storage`, so the returned reference is valid only
  // while that string lives and is not reassigned.
  storage = (*converter)(word);
  return storage;
}

ResultsMementoV2 search_word(const WordLookup& lexicon, const std::string& searched,
                             int max_components) {
  ResultsMementoV2 memento;
  const char* const begin = searched.data();
  // The whole string is one section, both start pointers at its beginning; every route is recorded
  // into the memento without ranking or selection.
  utf8_iterator::match_section(memento, *lexicon.afst(), begin, begin, begin + searched.size(),
                               max_components);
  return memento;
}

// The reading of each chosen decomposition of `searched` (`word` as
// converted), its literal part taken from `word` wherever the offsets can
// be carried over (see compound_lookup.h).
std::vector<std::string> build_readings(const std::string& word, const std::string& searched,
                                        std::vector<Decomposition>& decompositions) {
  const std::string* literal_source = &word;
  // Compared by address, not content: only the no-converter case of convert skips mapping, while a
  // converted copy equal to the word still goes through ConvertedOffsets.
  if (&searched != &word) {
    ConvertedOffsets const offsets(word, searched);
    // When the texts correspond, offsets found in the converted text are rewritten in place into
    // offsets into `word`, so each literal part is cut from the token as written.
    if (offsets.corresponds()) {
      for (Decomposition& parts : decompositions) {
        for (EndOffsetResultPartV2& part : parts) {
          part.begin = offsets(part.begin);
          part.end = offsets(part.end);
        }
      }
    } else {
      // Offsets cannot be carried over, so the parts keep offsets into the converted text and the
      // literal part is cut from that text instead.
      literal_source = &searched;
    }
  }
  std::vector<std::string> readings;
  readings.reserve(decompositions.size());
  for (Decomposition const& parts : decompositions) {
    readings.push_back(construct_stem_v3(*literal_source, parts));
  }
  return readings;
}

// The readings of `word`, searched as `searched`: those of the decompositions
// that the selection keeps, the prefix tests of the selection made on
// `selected_word`.
std::vector<std::string> compound_readings(const WordLookup& lexicon, const std::string& word,
                                           const std::string& searched,
                                           const std::string& selected_word, int max_components,
                                           InnerGenitives inner_genitives) {
  std::vector<Decomposition> decompositions =
      preferred_decompositions(*lexicon.afst(), searched, max_components, inner_genitives);
  // A negative result from the selection means no decomposition is kept, and the word gets no
  // readings at all.
  if (get_most_likely_components(selected_word, decompositions) < 0) return {};
  return build_readings(word, searched, decompositions);
}

// Turns a JSON floating value into an int limit: NaN throws, values at or beyond int's bounds
// saturate, and the rest truncate, e.g. 1e12 gives INT_MAX and -3.7 gives -3.
int clamp_to_int(double value) {
  if (std::isnan(value)) {
    throw qor::Exception("compound lookup configuration: \"max_components\" is not a number");
  }
  // INT_MAX converts exactly to double, so 2147483647.5 also saturates here instead of overflowing
  // the cast below.
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);  // towards zero
}

}  // namespace

// ---- CompoundLookupV2 --------------------------------------------------------

CompoundLookupV2::CompoundLookupV2(std::shared_ptr<AFst> lexicon,
                                   std::shared_ptr<ILookupConverter> converter)
    : lexicon_(std::move(lexicon), std::move(converter)) {}

CompoundLookupV2::CompoundLookupV2(std::shared_ptr<fst::StdVectorFst> lexicon,
                                   std::shared_ptr<ILookupConverter> converter)
    : lexicon_(std::move(lexicon), std::move(converter)) {}

int CompoundLookupV2::type() const { return 3; }

std::vector<std::string> CompoundLookupV2::up(const std::string& word) {
  std::string storage;
  // V2 passes the converted text as both the searched and the selected word, so its prefix tests
  // see the converted spelling; the limit is always the default and genitives are kept.
  const std::string& searched = convert(word, lexicon_.converter(), storage);
  return compound_readings(lexicon_, word, searched, searched, kDefaultMaxComponents,
                           InnerGenitives::kKept);
}

// ---- CompoundLookupV3 --------------------------------------------------------

CompoundLookupV3::CompoundLookupV3(std::shared_ptr<AFst> lexicon,
                                   std::shared_ptr<ILookupConverter> converter,
                                   const nlohmann::json& configuration)
    : lexicon_(std::move(lexicon), std::move(converter)) {
  set_configuration_parameters(configuration);
}

CompoundLookupV3::CompoundLookupV3(std::shared_ptr<fst::StdVectorFst> lexicon,
                                   std::shared_ptr<ILookupConverter> converter,
                                   const nlohmann::json& configuration)
    : lexicon_(std::move(lexicon), std::move(converter)) {
  set_configuration_parameters(configuration);
}

int CompoundLookupV3::type() const { return 4; }

std::vector<std::string> CompoundLookupV3::up(const std::string& word) {
  // Genitive filter on: a decomposition with a genitive or definite component before its last is
  // dropped.
  return readings(word, true);
}

ResultsMementoV2 CompoundLookupV3::get_candidates(const std::string& word) const {
  std::string storage;
  // The converted text dies at return, which the memento survives because its parts hold offsets
  // and their own analysis strings, not views of that text.
  return search_word(lexicon_, convert(word, lexicon_.converter(), storage), max_components_);
}

std::vector<std::string> CompoundLookupV3::readings(const std::string& word,
                                                    bool filter_genitives) const {
  std::string storage;
  const std::string& searched = convert(word, lexicon_.converter(), storage);
  // Unlike V2, the selection tests prefixes on `word` as written, while the search and its offsets
  // use the converted text.
  return compound_readings(lexicon_, word, searched, word, max_components_,
                           filter_genitives ? InnerGenitives::kDropped : InnerGenitives::kKept);
}

void CompoundLookupV3::set_configuration_parameters(const nlohmann::json& configuration) {
  // A non-object or a missing key leaves kDefaultMaxComponents, or whatever an earlier call set.
  if (!configuration.is_object()) return;
  auto const value = configuration.find("max_components");
  if (value == configuration.end()) return;
  // Booleans are tested apart from numbers: true gives 1, false gives 0.
  if (value->is_boolean()) {
    max_components_ = value->get<bool>() ? 1 : 0;
  } else if (value->is_number_unsigned()) {
    uint64_t const limit = value->get<uint64_t>();
    max_components_ = limit > static_cast<uint64_t>(std::numeric_limits<int>::max())
                          ? std::numeric_limits<int>::max()
                          : static_cast<int>(limit);
  } else if (value->is_number_integer()) {
    // Signed values are clamped into int, e.g. -5000000000 becomes INT_MIN; RankedSearch gives
    // every limit of zero or less the same depth as 0.
    max_components_ = static_cast<int>(std::clamp<int64_t>(
        value->get<int64_t>(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  } else {
    // Throws the type error for anything but a number.
    max_components_ = clamp_to_int(value->get<double>());
  }
}

// ---- CompoundLookupNumbers ---------------------------------------------------

CompoundLookupNumbers::CompoundLookupNumbers(std::shared_ptr<AFst> lexicon,
                                             std::shared_ptr<ILookupConverter> converter,
                                             const nlohmann::json& configuration)
    : lookup_(std::move(lexicon), std::move(converter), configuration) {}

CompoundLookupNumbers::CompoundLookupNumbers(std::shared_ptr<fst::StdVectorFst> lexicon,
                                             std::shared_ptr<ILookupConverter> converter,
                                             const nlohmann::json& configuration)
    : lookup_(std::move(lexicon), std::move(converter), configuration) {}

int CompoundLookupNumbers::type() const { return 5; }

std::vector<std::string> CompoundLookupNumbers::up(const std::string& word) {
  // Same readings as V3::up except with the genitive filter off, so inner genitive and definite
  // components are kept.
  return lookup_.readings(word, false);
}

}  // namespace afst
}  // namespace qor
