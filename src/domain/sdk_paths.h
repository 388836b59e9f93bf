// Where the installation and its resource folders are: the options
// "root_path" (the installation root) and "dapset" (resource folders joined
// with ":"), completed from the environment and from where the library and
// the program lie when the client did not give them.

#ifndef ZENTAK_DOMAIN_SDK_PATHS_H_
#define ZENTAK_DOMAIN_SDK_PATHS_H_

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/domain_collection.h"

namespace qor {

class IOptions;

// Completes and checks "root_path" and "dapset" in `options` (shared with
// the caller, who sees what is added):
// - "root_path", when missing or empty: ZENTAK_ROOT when set; else the
//   folder above the one holding libzentak.so, when that exists; else the
//   root derived from the running program (system::path::sdk("./zek")).
// - "dapset", when missing (an empty value counts as given): ZENTAK_DAPSET
//   when set; else <root>/dapset, else <root>/../dapset (after a warning
//   "Could not find dapset in default location [<root>/dapset]"), else
//   nothing.
// Throws qor::Exception "kvo root path option is not valid path [<root>]"
// when the root does not exist, and "dapset data path is not valid
// [<entry>]" for the first entry of "dapset" that does not exist.
void fill_in_sdk_paths(std::shared_ptr<IOptions> const& options);

// The first resource folder of a default installation (fill_in_sdk_paths on
// empty options); empty when there is none. Path errors propagate.
std::string get_default_dapset();

// Replaces every entry by its canonical form; a missing path throws the
// file-system error.
void normalize_paths(std::vector<std::string>& paths);

// The name of the ".language" file `file` relative to the first folder that
// holds it, without the extension ("/d/en/english.language" over "/d" gives
// "en/english"); `file` unchanged when no folder does. A folder holds the
// files below it only: "/d" does not hold "/dx/tiny.language".
std::string relative_to_paths(std::string const& file,
                              std::vector<std::filesystem::path> const& folders);

// True when some entry of `domains` is named `name`.
bool is_already_loaded(std::string const& name, DomainCollection const& domains);

namespace system {
namespace path {

// The folder, with a trailing separator, of the loaded object whose file
// name contains "libzentak.so", searching the loader's list from the object
// that holds this function on; empty when there is none.
std::filesystem::path this_function();

// The installation root derived from the running program: the parent of its
// folder, one level higher when that parent's name starts with "debug" or
// "release". When the program's path cannot be read, the parent of the
// canonical folder of `relative`.
std::filesystem::path sdk(std::string const& relative);

}  // namespace path
}  // namespace system
}  // namespace qor

#endif  // ZENTAK_DOMAIN_SDK_PATHS_H_
