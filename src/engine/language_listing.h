// The languages that resource folders offer, with the facilities each
// language configuration provides: the listing behind Engine::languages.

#ifndef ZENTAK_ENGINE_LANGUAGE_LISTING_H_
#define ZENTAK_ENGINE_LANGUAGE_LISTING_H_

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qor {

// Fills `value` with the support of the language configuration at `path`:
// "support" gets "tokenizer" (or, without it, "tokenizer_locale") and
// "morphology" for the configuration's top-level keys "tokenizer",
// "tokenizer_locale" and "morph_chain". A file that is not JSON sets
// "error": "Invalid json language file."; a missing path or a configuration
// that is no object changes nothing. Read errors propagate.
void add_support_level(nlohmann::json& value, std::string const& path);

// Lists the regular files of `folder` whose extension (from the last ".")
// is `extension` (any when empty), in file-name order, into `result` as
// result[<language>][<version>] = support (add_support_level), where the
// file's stem "<language>[@<version>[@...]]" gives the version "none" when
// it has no "@". The first file of a language wins. Subfolders are listed
// too when `recursive`. Returns the number of matching files seen.
//
// A folder that does not exist lists nothing; one that cannot be read
// throws std::filesystem::filesystem_error.
std::size_t collect_language_files(std::string const& folder, std::string const& extension,
                                   nlohmann::json& result, bool recursive);

}  // namespace qor

#endif  // ZENTAK_ENGINE_LANGUAGE_LISTING_H_
