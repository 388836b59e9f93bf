#include "engine/plugin_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/shared_object_check.h"
#include "foundation/regular_file.h"

namespace qor {
namespace {

// A file, as the loader tells libraries apart.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(FileId const& other) const {
    return device == other.device && inode == other.inode;
  }
};

// `file` spelled for the `version`th file loaded from it: "./" and "/"
// steps that spell version + 1 in binary (lowest bit first, "./" for a one)
// before the file name, so that no two versions, and no plain path that a
// program may have handed the loader itself, share a name.
std::string spelling(std::string const& file, std::size_t version) {
  std::size_t const name_at = file.rfind('/') + 1;  // 0 when there is no folder
  std::string spelled = name_at == 0 ? "./" : file.substr(0, name_at);
  for (std::size_t count = version + 1; count != 0; count >>= 1) {
    spelled += (count & 1) != 0 ? "./" : "/";
  }
  return spelled + file.substr(name_at);
}

// The files loaded from each path, in the order they were first loaded: a
// file's place is its version there. Shared by the engines of every thread.
class LoadedFiles {
 public:
  // The version of `id` at `file`, which becomes the next one when new.
  std::size_t version(std::string const& file, FileId const& id) {
    std::lock_guard<std::mutex> const lock(mutex_);
    std::vector<FileId>& versions = files_[file];
    std::size_t found = 0;
    while (found < versions.size() && !(versions[found] == id)) ++found;
    if (found == versions.size()) versions.push_back(id);
    return found;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<FileId>> files_;
};

LoadedFiles& loaded_files() {
  static LoadedFiles* const made = new LoadedFiles;  // used until the process ends
  return *made;
}

// The loader's last message, naming `file` where it says `loaded`, and
// always naming `file` (the loader names only the library that failed, which
// may be one the plugin needs).
std::string loader_error(std::string const& loaded, std::string const& file) {
  char const* const text = dlerror();
  std::string message = text != nullptr ? text : "cannot load shared object file";
  for (std::size_t at = message.find(loaded); at != std::string::npos;
       at = message.find(loaded, at + file.size())) {
    message.replace(at, loaded.size(), file);
  }
  if (message.compare(0, file.size(), file) != 0) message = file + ": " + message;
  return message;
}

}  // namespace

std::shared_ptr<void> load_plugin_library(std::string const& file) {
  std::error_code error;
  file::RegularFile const checked = file::RegularFile::open(file.c_str(), file::RegularFile::kRead, error);
  if (!checked.is_open()) {
    throw std::runtime_error(file + ": cannot open shared object file: " + error.message());
  }
  check_shared_object(checked, file);
  FileId const id{checked.status().st_dev, checked.status().st_ino};
  std::string const loaded = spelling(file, loaded_files().version(file, id));
  // Whoever replaces the file between the check and the load chooses the
  // code loaded, as they could by writing it; a FIFO put there in between
  // would hold the load up.
  void* const handle = dlopen(loaded.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) throw std::runtime_error(loader_error(loaded, file));
  return std::shared_ptr<void>(handle, [](void* library) { dlclose(library); });
}

}  // namespace qor
