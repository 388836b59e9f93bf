/*
 * Unique names come from a fresh Boost random generator per call. is_uniq_name_uuid checks a
 * string against the exact form those names carry. remove_temp_file wraps
 * file::remove_regular_file so that a failure becomes a log warning instead of an exception.
 */
#include "foundation/temp_files.h"

#include <ostream>
#include <system_error>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "foundation/logging.h"
#include "foundation/regular_file.h"

namespace qor {
namespace compiler {

std::string generate_uniq_name(std::string const& prefix, std::string const& suffix) {
  // A generator per call: nothing shared between threads.
  boost::uuids::random_generator generator;
  return prefix + boost::uuids::to_string(generator()) + suffix;
}

bool is_uniq_name_uuid(std::string_view text) {
  // Checking the length first keeps the fixed indices below in range.
  if (text.size() != kUniqNameUuidLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char const c = text[i];
    bool const hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    bool const digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (hyphen ? c != '-' : !digit) return false;
  }
  // Index 14 opens the third group and holds the version; index 19 opens the fourth and holds the
  // variant.
  char const variant = text[19];
  return text[14] == '4' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

void remove_temp_file(std::filesystem::path const& path) noexcept {
  std::error_code const error = file::remove_regular_file(path.c_str());
  // A name that is already gone counts as removed.
  if (!error || error == std::errc::no_such_file_or_directory) return;
  // Logging may allocate and throw, which in a noexcept function would end the program.
  try {
    wlog::log(wlog::kCompiler, wlog::kWarning, [&](std::ostream& out) {
      out << "Can not remove temporary file " << path << ": " << error.message();
    });
  } catch (...) {
    // Out of memory while reporting: the file stays unreported.
  }
}

}  // namespace compiler
}  // namespace qor
