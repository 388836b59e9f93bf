#include "language/hmm_resource.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>

#include "afst/regular_files_vfs.h"
#include "afst/store.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/pos_table.h"
#include "foundation/regular_file.h"

namespace qor {
namespace core {
namespace hmm {
namespace {

namespace store = afst::serialization;

// strtod needs a terminated text; fields are short, so a local copy is cheap
// and happens once per line at load time only.
float read_number(std::string_view text) {
  std::string const copy(text);
  return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

// Calls `line` with (text before the first TAB, text after it) for every
// line of `data` that has a TAB.
template <class Line>
void for_each_line(std::string_view data, Line&& line) {
  while (!data.empty()) {
    std::size_t const end = data.find('\n');
    std::string_view const current = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    std::size_t const tab = current.find('\t');
    if (tab == std::string_view::npos) continue;
    line(current.substr(0, tab), current.substr(tab + 1));
  }
}

// Reads row `key` with `fill`; an absent or empty row throws `missing`.
template <class Fill>
void read_row(sqlite3* db, char const* key, char const* missing, Fill&& fill) {
  bool filled = false;
  store::read_binary_data(db, key, [&](std::string_view, std::string_view data) {
    if (data.empty()) return;
    filled = true;
    fill(data);
  });
  if (!filled) throw Exception(missing);
}

Resource read_tables(sqlite3* db) {
  Resource resource;
  read_row(db, "start-hmm", "Cannot find start resource in hmm file.", [&](std::string_view data) {
    for_each_line(data, [&](std::string_view pos, std::string_view number) {
      resource.start.emplace(language::pos_table::id(std::string(pos)), read_number(number));
    });
  });
  read_row(db, "emission-hmm", "Cannot find emission resource in hmm file.",
           [&](std::string_view data) {
             for_each_line(data, [&](std::string_view key, std::string_view number) {
               resource.emission.emplace(std::string(key), read_number(number));
             });
           });
  read_row(db, "transmission-hmm", "Cannot find transmission resource in hmm file.",
           [&](std::string_view data) {
             for_each_line(data, [&](std::string_view first, std::string_view rest) {
               std::size_t const tab = rest.find('\t');
               if (tab == std::string_view::npos) return;
               resource.transition.emplace(
                   detail::make_transition_id(language::pos_table::id(std::string(first)),
                                              language::pos_table::id(std::string(rest.substr(0, tab)))),
                   read_number(rest.substr(tab + 1)));
             });
           });
  return resource;
}

// Whether something other than a regular file is at `path` (links
// followed).
bool non_regular_file(std::string const& path) {
  std::error_code error;
  file::RegularFile::open(path.c_str(), file::RegularFile::kRead, error);
  return error == file::not_regular_file();
}

}  // namespace

Resource load(std::string const& path) {
  std::shared_ptr<sqlite3> db;
  try {
    db = store::open_shared_db_read(path);
    return read_tables(db.get());
  } catch (store::FileFormatException const& error) {
    // A FIFO, socket, device or folder at the name, or at a name SQLite
    // opens beside it, is an error as at every name the library reads;
    // only a file that is no store turns tagging off.
    if (non_regular_file(path) || !store::special_companion_file(path).empty()) {
      throw Exception("Cannot read the hmm file " + path + ": " + error.what());
    }
    wlog::log_runtime(wlog::kWarning, [&](std::ostream& out) {
      out << "[Language] Cannot read the hmm file " << path << ", tagging is off: "
          << error.what();
    });
    return Resource();
  }
}

}  // namespace hmm
}  // namespace core
}  // namespace qor
