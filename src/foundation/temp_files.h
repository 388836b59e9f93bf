// Names and removal of the builder's temporary files: the work copies of
// incremental builds, the sources of a request that carries them as text,
// the bucket files of lexicon builds.

#ifndef ZENTAK_FOUNDATION_TEMP_FILES_H_
#define ZENTAK_FOUNDATION_TEMP_FILES_H_

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qor {
namespace compiler {

// `prefix` + a random version-4 UUID in its 36-character text form (lower-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12, joined by "-") +
// `suffix`, so that concurrent and repeated compilations never share a name.
// Draws from the operating system's entropy on every call; safe to call from
// several threads.
std::string generate_uniq_name(std::string const& prefix, std::string const& suffix);

// The length of the UUID in a generate_uniq_name() name.
inline constexpr std::size_t kUniqNameUuidLength = 36;

// Whether `text` is a UUID as generate_uniq_name() writes it: the groups
// above, version 4 and the variant of RFC 4122 ("8", "9", "a" or "b" opening
// the fourth group).
bool is_uniq_name_uuid(std::string_view text);

// Removes the regular file at `path` when there is one (regular_file.h):
// anything else at the name (a FIFO, socket, device, folder or link) stays,
// and so does a file that cannot be removed, with a warning in the
// compiler's log: cleanup runs in destructors, which must not throw.
void remove_temp_file(std::filesystem::path const& path) noexcept;

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_TEMP_FILES_H_
