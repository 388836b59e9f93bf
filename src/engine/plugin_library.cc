#include "engine/plugin_library.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "engine/mapped_file.h"
#include "engine/shared_object_check.h"
#include "foundation/dynamic_loader_lock.h"
#include "foundation/regular_file.h"

namespace qor {
namespace {

// How often the file at the name is checked and loaded before a call that
// keeps finding another file mapped than the one it checked gives up.
constexpr int kLoadRounds = 3;

// A file, as the loader tells libraries apart.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(FileId const& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator<(FileId const& other) const {
    return std::tie(device, inode) < std::tie(other.device, other.inode);
  }
};

// `file` spelled for the `version`th spelling made from it: "./" and "/"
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

// How many libraries the loader has unloaded since the process began; none
// where the loader does not count them.
std::optional<unsigned long long> libraries_unloaded() {
  std::optional<unsigned long long> count;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t size, void* data) {
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs) {
          *static_cast<std::optional<unsigned long long>*>(data) = info->dlpi_subs;
        }
        return 1;  // one library tells
      },
      &count);
  return count;
}

// The spellings handed to the loader and the libraries loaded under them,
// shared by the engines of every thread.
class LoadedFiles {
 public:
  // How to get the object of the file `id` at `file`.
  struct Plan {
    // The object, when a caller still holds it.
    std::shared_ptr<void> held;
    // Otherwise the spelling to load the file under, and the count of
    // libraries unloaded when the loader was last seen to have mapped the
    // file under it: while that count stays, the loader holds the library
    // under the spelling and hands it out without opening the name.
    std::string spelling;
    std::optional<unsigned long long> mapped_at;
  };

  Plan plan(std::string const& file, FileId const& id) {
    std::lock_guard<std::mutex> const lock(mutex_);
    Entry& entry = entries_[{file, id}];
    if (std::shared_ptr<void> held = entry.object.lock()) return {std::move(held), {}, {}};
    for (std::size_t version = 0; entry.spelling.empty(); ++version) {
      auto const taken = owners_.emplace(spelling(file, version), id);
      if (taken.second || taken.first->second == id) entry.spelling = taken.first->first;
    }
    return {nullptr, entry.spelling, entry.mapped_at};
  }

  // `object` is of the library the loader mapped from the file `id` under
  // `spelling`, `unloaded` libraries after the process began.
  void keep(std::string const& file, FileId const& id, std::string const& spelling,
            std::shared_ptr<void> const& object, std::optional<unsigned long long> unloaded) {
    std::lock_guard<std::mutex> const lock(mutex_);
    Entry& entry = entries_[{file, id}];
    if (entry.spelling != spelling) return;
    entry.object = object;
    entry.mapped_at = unloaded;
  }

  // The loader mapped another file than `id` under `spelling`, and holds it
  // under that name: the spelling stands for no file checked from now on.
  void retire(std::string const& file, FileId const& id, std::string const& spelling) {
    std::lock_guard<std::mutex> const lock(mutex_);
    owners_[spelling] = std::nullopt;
    Entry& entry = entries_[{file, id}];
    if (entry.spelling == spelling) entry = Entry();
  }

 private:
  struct Entry {
    std::string spelling;
    std::weak_ptr<void> object;
    std::optional<unsigned long long> mapped_at;
  };

  std::mutex mutex_;
  // Every spelling handed out, and the file it stands for.
  std::map<std::string, std::optional<FileId>> owners_;
  // By path as given and file.
  std::map<std::pair<std::string, FileId>, Entry> entries_;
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

// Unloads a library that load_plugin_library() loaded, when the last copy
// of its object goes (an engine's end, mostly).
void close_library(void* library) {
  std::lock_guard<std::recursive_mutex> const lock(dynamic_loader_mutex());
  dlclose(library);
}

// Whether the loader mapped `library` from the file `checked`: the library's
// dynamic section and a view of `checked` are mapped from one file. A
// process that cannot list its mappings (no /proc, as some sandboxes run)
// cannot tell: the library is then taken for the file checked, which stood
// at the name just before the loader opened it.
bool maps_checked_file(void* library, file::RegularFile const& checked, std::string const& file) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_ld == nullptr) {
    throw std::runtime_error(file + ": cannot tell which file the loader mapped");
  }
  void* const view = ::mmap(nullptr, 1, PROT_READ, MAP_PRIVATE, checked.descriptor(), 0);
  if (view == MAP_FAILED) {
    throw std::runtime_error(file + ": cannot map shared object file: " +
                             std::generic_category().message(errno));
  }
  std::error_code unlisted;
  bool const same = mapped_from_one_file(map->l_ld, view, unlisted);
  ::munmap(view, 1);
  return same || unlisted;
}

}  // namespace

std::shared_ptr<void> load_plugin_library(std::string const& file, char const* symbol) {
  for (int round = 0; round < kLoadRounds; ++round) {
    std::error_code error;
    file::RegularFile const checked = file::RegularFile::open(file.c_str(), file::RegularFile::kRead, error);
    if (!checked.is_open()) {
      throw std::runtime_error(file + ": cannot open shared object file: " + error.message());
    }
    FileId const id{checked.status().st_dev, checked.status().st_ino};
    LoadedFiles::Plan const plan = loaded_files().plan(file, id);
    if (plan.held != nullptr) return plan.held;
    check_shared_object(checked, file);
    // Held to the last look at what the loader mapped; a library let go
    // on the way closes under it again, which this thread may.
    std::lock_guard<std::recursive_mutex> const loading(dynamic_loader_mutex());
    // Whoever replaces the file between the check and the load makes the
    // loader map another file, which the comparison below catches; a FIFO
    // put there in between would hold the load up.
    void* const handle = dlopen(plan.spelling.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) throw std::runtime_error(loader_error(plan.spelling, file));
    std::shared_ptr<void> const library(handle, close_library);
    std::optional<unsigned long long> const unloaded = libraries_unloaded();
    bool const known = unloaded.has_value() && unloaded == plan.mapped_at;
    if (!known && !maps_checked_file(handle, checked, file)) {
      loaded_files().retire(file, id, plan.spelling);
      continue;
    }
    void* const object = dlsym(handle, symbol);
    if (object == nullptr) throw std::runtime_error(file + ": undefined symbol: " + symbol);
    std::shared_ptr<void> result(library, object);
    loaded_files().keep(file, id, plan.spelling, result, unloaded);
    return result;
  }
  throw std::runtime_error(file + ": cannot load shared object file: replaced while it was loaded, " +
                           std::to_string(kLoadRounds) + " times in a row");
}

}  // namespace qor
