#include "afst/afst_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include <fst/vector-fst.h>

#include "afst/afst.h"
#include "afst/vector_fst_format.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"

namespace qor {
namespace {

[[noreturn]] void throw_file_error(char const* what, std::string const& file_name) {
  std::ostringstream message;
  message << what << file_name << "]";
  throw Exception(message);
}

}  // namespace

std::int64_t file_time_seconds(std::string const& path) {
  // stat gives the whole seconds directly, with no clock conversion that
  // could round a time set to a whole second down to the one before.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return -1;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

std::shared_ptr<afst::AFst> load_afst(std::string const& file_name, FileVersion* version) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file_name, ignored)) {
    throw_file_error("morph file not found :(get_afst)[", file_name);
  }
  wlog::log(wlog::kRuntime, wlog::kTrace,
            [&](std::ostream& out) { out << "[afst] load" << file_name; });
  // A file the reader refuses is an error here, never an empty transducer
  // that the first lookup would dereference.
  FileVersion read;
  std::shared_ptr<fst::StdVectorFst> network =
      afst::read_vector_fst(file::load(file_name.c_str(), &read), file_name);
  if (network == nullptr || network->InputSymbols() == nullptr ||
      network->OutputSymbols() == nullptr) {
    throw_file_error("Invalid/Corrupt morph file:(get_fst)[", file_name);
  }
  std::shared_ptr<afst::AFst> loaded;
  try {
    loaded = std::make_shared<afst::AFst>(std::move(network));
  } catch (std::runtime_error const& error) {
    wlog::log(wlog::kRuntime, wlog::kError,
              [&](std::ostream& out) { out << "[afst] " << file_name << ": " << error.what(); });
    throw_file_error("Invalid/Corrupt morph file:(get_fst)[", file_name);
  }
  loaded->set_file_time_stamp(read.seconds);
  if (version != nullptr) *version = read;
  return loaded;
}

std::shared_ptr<afst::AFst> read_afst(std::string const& file_name) {
  std::shared_ptr<fst::StdVectorFst> network =
      afst::read_vector_fst(file::load(file_name.c_str()), file_name);
  if (network == nullptr) return nullptr;
  return std::make_shared<afst::AFst>(std::move(network));
}

}  // namespace qor
