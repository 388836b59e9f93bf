// Expansion of a home-folder prefix ("~", "$HOME", "${HOME}", "$(HOME)") at
// the start of a path.

#ifndef ZENTAK_FOUNDATION_HOME_PATH_H_
#define ZENTAK_FOUNDATION_HOME_PATH_H_

#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace system {

// The recognised prefixes, in the order they are tried.
std::vector<std::string> const& home_prefixes();

}  // namespace system
}  // namespace qor

// These live beside the standard path type so that call sites read like the
// standard library's own path operations.
namespace std {
namespace filesystem {

// `path` with a leading home-folder prefix followed by "/" or a backslash and
// at least one more character replaced by the value of HOME. Any other path,
// and any path when HOME is not set, is returned unchanged.
path resolve_home(path const& path);

// The path for `text`, already known to start with `prefix` and one separator:
// HOME joined with the rest after the separator, or `text` when HOME is unset.
path __resolve_name_offset(std::string const& text, std::string prefix);

}  // namespace filesystem
}  // namespace std

#endif  // ZENTAK_FOUNDATION_HOME_PATH_H_
