// Small key and value lists carried as one flat text, "key=value;key=value".
//
// The text has no quoting and no escaping: a key must not contain "=" or ";"
// and a value must not contain ";" (a value may contain "=", which reads back
// intact). The list keeps the order in which pairs were written or read, keys
// need not be unique, and nothing sorts it.

#ifndef ZENTAK_FOUNDATION_ATTRIBUTE_STRING_H_
#define ZENTAK_FOUNDATION_ATTRIBUTE_STRING_H_

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qor {

using AttributeList = std::vector<std::pair<std::string, std::string>>;

// Reads the pairs of `text` in order. Items are separated by ";"; an item is
// split at its first "=", and an item without "=" (an empty one included) is
// dropped without a report. Nothing is trimmed and case is kept, so reading
// never fails.
AttributeList string2attributes(std::string const& text);

// The same over exactly `length` bytes at `data` (zero bytes included). A
// length of 0 gives an empty list without reading `data`.
AttributeList string2attributes(char const* data, int length);

// The value of the first pair whose key equals `key` byte for byte, or an
// empty string that lives until exit. The reference to a found value stays
// valid while `list` is unchanged.
std::string const& get_attribute(AttributeList const& list, std::string const& key);

}  // namespace qor

// The writers live in namespace std so that argument-dependent lookup finds
// them for the standard pair and vector types.
namespace std {

// Writes first, "=", second.
std::ostream& operator<<(std::ostream& out, std::pair<std::string, std::string> const& pair);

// Writes the pairs with ";" between them; an empty list writes nothing.
std::ostream& operator<<(std::ostream& out,
                         std::vector<std::pair<std::string, std::string>> const& list);

}  // namespace std

#endif  // ZENTAK_FOUNDATION_ATTRIBUTE_STRING_H_
