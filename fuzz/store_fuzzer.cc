// Network-store files: a store of any content is opened, its rows listed and
// each row read as a transducer.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <fst/vector-fst.h>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "fuzz/fuzz_input.h"

namespace serialization = qor::afst::serialization;

namespace {

// A store file of this process, with the side files SQLite may leave.
class ScratchStore {
 public:
  ScratchStore() : path_("/tmp/zentak_fuzz_store_" + std::to_string(getpid()) + ".dom") {}
  ~ScratchStore() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::remove((path_ + suffix).c_str());
    }
  }
  const std::string& write(std::string_view bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path_;
  }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchStore store;
  std::string const& path = store.write(zentak_fuzz::as_text(data, size));
  zentak_fuzz::refused_or_done([&] {
    std::shared_ptr<sqlite3> const db = serialization::open_shared_db_read(path);
    std::vector<std::string> keys;
    serialization::foreach_rule(
        db,
        [&keys](const std::tuple<std::string, std::string>& row) {
          keys.push_back(std::get<0>(row));
          return true;
        },
        "%");
    for (std::string const& key : keys) {
      zentak_fuzz::refused_or_done([&] { serialization::get_fsm_attr(db, key); });
    }
  });
  return 0;
}
