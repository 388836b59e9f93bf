/*
 * Turns version texts into lists of numbers, orders those lists and takes the version out of an
 * "@"-tagged name. Every parse goes through one compiled pattern and gives either three numbers or
 * none, so two Version values compare lists of equal length unless one of them is invalid.
 */
#include "foundation/version.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "foundation/string_utils.h"

namespace qor {
namespace version {

Regex const version_regex_pattern =
    zek_regex("(?:latest|dev|([0-9]+)(?:\\.([0-9]+)(?:\\.([0-9]+))?)?)");

bool is_valid_version_format(std::string const& text) {
  return version_regex_pattern.regex_match(text);
}

std::vector<unsigned int> parse_version_format(std::string const& text) {
  SMatch match;
  std::vector<unsigned int> numbers;
  if (!version_regex_pattern.regex_match(text, match)) return numbers;
  for (size_t group = 1; group <= 3; ++group) {
    // A group that took no part in the match ("latest", or groups 2 and 3 of "3") has an empty
    // string, which strtol reads as 0.
    numbers.push_back(static_cast<unsigned int>(std::strtol(match[group].str.c_str(), nullptr, 10)));
  }
  return numbers;
}

Version::Version(std::string const& text) : numbers_(parse_version_format(text)) {}

bool Version::operator<(Version const& other) const { return numbers_ < other.numbers_; }

bool Version::operator>(Version const& other) const {
  size_t const common = std::min(numbers_.size(), other.numbers_.size());
  for (size_t i = 0; i < common; ++i) {
    if (numbers_[i] != other.numbers_[i]) return numbers_[i] > other.numbers_[i];
  }
  // When the shared prefix is equal, the result is true unless other is longer: an empty version
  // against 1.0.0 gives false, and the reverse gives true.
  return other.numbers_.size() <= common;
}

std::ostream& operator<<(std::ostream& out, Version const& version) {
  char const* separator = "";
  for (unsigned int number : version.numbers()) {
    out << separator << number;
    separator = ".";
  }
  return out;
}

std::string extract_version(std::string const& name, std::string const& suffix) {
  size_t const at = name.find('@');
  if (at == std::string::npos) return std::string();
  size_t const begin = at + 1;
  size_t end = name.size();
  if (string::ends_with(name, suffix)) end -= suffix.size();
  // A suffix that overlaps the "@" or the version leaves no version.
  if (end <= begin) return std::string();
  return name.substr(begin, end - begin);
}

}  // namespace version
}  // namespace qor
