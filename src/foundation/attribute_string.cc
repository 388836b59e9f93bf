/*
 * Reads the flat "key=value;key=value" text by splitting at ";" and then at each item's first "=".
 * Finds a value by a linear scan that stops at the first matching key. Writes the same format back
 * with the std-namespace stream operators.
 */
#include "foundation/attribute_string.h"

#include "foundation/split_join.h"

namespace qor {

AttributeList string2attributes(std::string const& text) {
  AttributeList list;
  for (std::string const& item : qor::string::split_vector(text, ";")) {
    std::string::size_type const equals = item.find('=');
    if (equals == std::string::npos) continue;
    // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
    list.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  return list;
}

AttributeList string2attributes(char const* data, int length) {
  if (length <= 0) return {};
  return string2attributes(std::string(data, static_cast<std::string::size_type>(length)));
}

std::string const& get_attribute(AttributeList const& list, std::string const& key) {
  // The empty fallback is allocated once and never freed, so a reference to it stays valid until
  // exit.
  static std::string const* const kMissing = new std::string();
  for (auto const& pair : list) {
    if (pair.first == key) return pair.second;
  }
  return *kMissing;
}

}  // namespace qor

namespace std {

std::ostream& operator<<(std::ostream& out, std::pair<std::string, std::string> const& pair) {
  return out << pair.first << '=' << pair.second;
}

std::ostream& operator<<(std::ostream& out,
                         std::vector<std::pair<std::string, std::string>> const& list) {
  char const* separator = "";
  for (auto const& pair : list) {
    out << separator << pair;
    separator = ";";
  }
  return out;
}

}  // namespace std
