// The built-in token map: what the tokenizer gives a token from the ICU rule
// status of its last segment. An entry "+X" adds a reading of part of speech
// X, "-X" removes one, anything else is a token property. Each language copies
// the map and appends the entries of its configuration's "tokenizer_mapper".

#ifndef ZENTAK_LANGUAGE_TOKEN_MAP_H_
#define ZENTAK_LANGUAGE_TOKEN_MAP_H_

#include <cstdint>
#include <map>
#include <string>

namespace qor {
namespace icu_detail {

using TokenMap = std::multimap<std::int32_t, std::string>;

// The built-in entries, made once per process (safe from any thread). The
// entries of one status keep their fixed order ("+Num" before "measure"
// before "_not_a_noun_" for 700).
TokenMap const& init_token_map();

}  // namespace icu_detail
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_TOKEN_MAP_H_
