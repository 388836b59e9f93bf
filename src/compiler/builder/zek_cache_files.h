// The temporary source files of one compile call whose request carries its
// rule sources as text: each becomes a file that the input pool can read,
// and all of them are removed when the call ends.

#ifndef ZENTAK_COMPILER_BUILDER_ZEK_CACHE_FILES_H_
#define ZENTAK_COMPILER_BUILDER_ZEK_CACHE_FILES_H_

#include <set>
#include <string>

namespace qor {
namespace compiler {

class ZekCachFiles {
 public:
  ZekCachFiles() = default;
  // Removes every file made here that still exists. One that cannot be
  // removed stays, with a warning in the compiler's log.
  ~ZekCachFiles();
  ZekCachFiles(ZekCachFiles const&) = delete;
  ZekCachFiles& operator=(ZekCachFiles const&) = delete;

  // Writes `text` and a line feed into a new file "tmp-zek-" + a random UUID
  // + ".zek" in the temporary folder and returns its path. A file that
  // cannot be written is not reported here: reading the path fails later.
  std::string add_zek(std::string const& text);
  // add_zek of the bytes that the base64 `text` encodes. Throws the
  // decoder's error for a character outside the base64 alphabet.
  std::string add_base64(std::string const& text);

 private:
  std::set<std::string> files_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_ZEK_CACHE_FILES_H_
