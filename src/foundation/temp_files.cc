#include "foundation/temp_files.h"

#include <ostream>
#include <system_error>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "foundation/logging.h"

namespace qor {
namespace compiler {

std::string generate_uniq_name(std::string const& prefix, std::string const& suffix) {
  // A generator per call: nothing shared between threads.
  boost::uuids::random_generator generator;
  return prefix + boost::uuids::to_string(generator()) + suffix;
}

void remove_temp_file(std::filesystem::path const& path) noexcept {
  std::error_code error;
  std::filesystem::remove(path, error);
  if (!error) return;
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
