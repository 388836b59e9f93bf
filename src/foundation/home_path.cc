/*
 * Expands a leading home prefix: resolve_home tries each prefix in order and, at the first one
 * followed by a separator, hands the text to __resolve_name_offset, which joins HOME with the
 * rest.
 */
#include "foundation/home_path.h"

#include <cstdlib>

namespace qor {
namespace system {

std::vector<std::string> const& home_prefixes() {
  static std::vector<std::string> const prefixes = {"~", "$HOME", "${HOME}", "$(HOME)"};
  return prefixes;
}

}  // namespace system
}  // namespace qor

namespace std {
namespace filesystem {

path __resolve_name_offset(std::string const& text, std::string prefix) {
  char const* home = std::getenv("HOME");
  if (home == nullptr) return path(text);
  // Adding 1 skips the separator as well: "~/notes" with HOME "/h" gives "/h/notes".
  return path(home) / text.substr(prefix.size() + 1);
}

path resolve_home(path const& p) {
  std::string const text = p.string();
  for (std::string const& prefix : qor::system::home_prefixes()) {
    // A separator and at least one character after it are required, so "~/" alone is returned
    // unchanged.
    if (text.size() < prefix.size() + 2 || text.compare(0, prefix.size(), prefix) != 0) continue;
    char const separator = text[prefix.size()];
    if (separator == '/' || separator == '\\') return __resolve_name_offset(text, prefix);
  }
  return p;
}

}  // namespace filesystem
}  // namespace std
