#include "compiler/builder/zek_cache_files.h"

#include <filesystem>
#include <fstream>

#include "foundation/base64.h"
#include "foundation/temp_files.h"

namespace qor {
namespace compiler {

ZekCachFiles::~ZekCachFiles() {
  for (std::string const& file : files_) remove_temp_file(file);
}

std::string ZekCachFiles::add_zek(std::string const& text) {
  std::string const path =
      (std::filesystem::temp_directory_path() / generate_uniq_name("tmp-zek-", ".zek")).string();
  files_.insert(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text << '\n';
  return path;
}

std::string ZekCachFiles::add_base64(std::string const& text) {
  return add_zek(qor::string::base64::decode(text));
}

}  // namespace compiler
}  // namespace qor
