// Languages by code and by name. A language is named either by a code (two
// letters in any case, such as "en"; a few script variants such as "ZH-HANS")
// or by its English name in lower case ("english", "chinese-simplified").
// The tables are fixed and read-only, so every operation is safe from any
// thread.

#ifndef ZENTAK_FOUNDATION_LANGUAGE_TABLE_H_
#define ZENTAK_FOUNDATION_LANGUAGE_TABLE_H_

#include <map>
#include <set>
#include <string>

namespace qor {
namespace detail {

// The map from each value to its key; of several keys with one value, the
// first in the map's order wins.
template <typename Map>
std::map<typename Map::mapped_type, typename Map::key_type> make_reverse_map(Map const& map) {
  std::map<typename Map::mapped_type, typename Map::key_type> reverse;
  for (auto const& entry : map) reverse.emplace(entry.second, entry.first);
  return reverse;
}

}  // namespace detail

namespace language {

// Code (upper case) -> English name (lower case), 186 entries. Several codes
// share a name ("DA" and "DK" are both danish).
std::map<std::string, std::string> const& get_language_map();
std::map<std::string, std::string> const& language_map();

// All codes.
std::set<std::string> get_language_codes();

// The English name that `text` stands for:
// - a two-letter code in any case gives its name, or "not-supported";
// - the path of an existing regular file is returned as it stands (a
//   language description given by file);
// - anything else is lower-cased (ASCII); when `known_only` is set, a result
//   that is no language name gives "not-supported".
std::string longname(std::string const& text, bool known_only);

// The code of a language name ("danish" -> "DA", the first code in code
// order), or "not-supported". Names are matched exactly.
std::string const& get_code(std::string const& name);

// True when `name` is a language name; codes are not.
bool is_known_language(std::string const& name);

// The suffix that forms the genitive of a language name where documents
// need it ("german" -> "s"), or "".
std::string const& get_genitive_form(std::string const& name);

}  // namespace language
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_LANGUAGE_TABLE_H_
