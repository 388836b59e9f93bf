// Reading transducer files for the engine's transducer cache.

#ifndef ZENTAK_AFST_AFST_FILE_H_
#define ZENTAK_AFST_AFST_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/file_version.h"

namespace qor {

namespace afst {
class AFst;
}  // namespace afst

// The modification time of the file at `path` in whole seconds since the
// Unix epoch; -1 when there is no file-system entry at `path`.
std::int64_t file_time_seconds(std::string const& path);

// The transducer of the file `file_name`, stamped with the file's
// modification time; never cached. When `version` is given, it receives the
// version of the very file the transducer was read from (left alone when
// loading fails). Throws qor::Exception
// "morph file not found :(get_afst)[<name>]" when there is no regular file
// at the name, and "Invalid/Corrupt morph file:(get_fst)[<name>]" when the
// file is not a well-formed transducer with input and output symbol tables.
std::shared_ptr<afst::AFst> load_afst(std::string const& file_name,
                                      FileVersion* version = nullptr);

// The transducer of the file `file_name` with whatever symbol tables it has,
// or null when the file's bytes are not a well-formed transducer; never
// cached or stamped. Throws std::runtime_error when the file cannot be read
// or the network cannot be wrapped.
std::shared_ptr<afst::AFst> read_afst(std::string const& file_name);

}  // namespace qor

#endif  // ZENTAK_AFST_AFST_FILE_H_
