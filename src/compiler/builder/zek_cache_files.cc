#include "compiler/builder/zek_cache_files.h"

#include <filesystem>

#include "foundation/base64.h"
#include "foundation/regular_file.h"
#include "foundation/temp_files.h"

namespace qor {
namespace compiler {

ZekCachFiles::~ZekCachFiles() {
  for (std::string const& file : files_) remove_temp_file(file);
}

std::string ZekCachFiles::add_zek(std::string const& text) {
  std::string const path =
      (std::filesystem::temp_directory_path() / generate_uniq_name("tmp-zek-", ".zek")).string();
  // A new file: nothing that someone else put at the name is written.
  if (!file::write_new(path.c_str(), text + '\n')) files_.insert(path);
  return path;
}

std::string ZekCachFiles::add_base64(std::string const& text) {
  return add_zek(qor::string::base64::decode(text));
}

}  // namespace compiler
}  // namespace qor
