// Versions of pipeline components and resource files: "name@1.2.3" names a
// component, "name@1.2.3.language" a versioned file. A version is "latest",
// "dev" or one to three decimal numbers separated by full stops.

#ifndef ZENTAK_FOUNDATION_VERSION_H_
#define ZENTAK_FOUNDATION_VERSION_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/regex.h"

namespace qor {
namespace version {

// The version syntax, compiled once; always matched against a whole text.
extern Regex const version_regex_pattern;

// True when all of `text` is a version: "latest", "dev", "3", "3.1", "3.1.2".
bool is_valid_version_format(std::string const& text);

// The three numbers of a version, missing ones 0 ("3.1" gives 3, 1, 0;
// "latest" and "dev" give 0, 0, 0), or an empty list for an invalid text.
std::vector<unsigned int> parse_version_format(std::string const& text);

class Version {
 public:
  explicit Version(std::string const& text);

  // Compares the numbers position by position; a proper prefix is smaller.
  // An invalid version (no numbers) is smaller than every valid one.
  bool operator<(Version const& other) const;
  // "Not smaller": true for equal versions as well.
  bool operator>(Version const& other) const;

  std::vector<unsigned int> const& numbers() const { return numbers_; }

 private:
  std::vector<unsigned int> numbers_;
};

// The numbers separated by "."; nothing for an invalid version.
std::ostream& operator<<(std::ostream& out, Version const& version);

// The text between the first "@" of `name` and `suffix` when `name` ends with
// it, or the end of `name` otherwise: extract_version("x@1.2.3.language",
// ".language") == "1.2.3". Empty when `name` has no "@", or when the suffix
// reaches back over the "@" or the version's first character.
std::string extract_version(std::string const& name, std::string const& suffix);

}  // namespace version
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_VERSION_H_
