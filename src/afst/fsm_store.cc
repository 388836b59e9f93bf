#include "afst/fsm_store.h"

#include <sstream>

#include <fst/vector-fst.h>

#include "afst/builder.h"
#include "afst/vector_fst_format.h"
#include "foundation/attribute_string.h"

namespace qor {
namespace afst {
namespace serialization {

namespace {

void store_bytes(sqlite3* db, const std::string& uri, const std::string& attributes,
                 const std::string& bytes) {
  store_binary_data(db, uri, attributes, bytes.data(), bytes.size());
}

}  // namespace

void store_fsm(std::shared_ptr<qor::afst::Builder> builder, std::shared_ptr<sqlite3> db,
               const std::string& uri, const std::string& attributes) {
  std::ostringstream bytes;
  builder->write(bytes);
  store_bytes(db.get(), uri, attributes, bytes.str());
}

void store_fsm(std::shared_ptr<qor::afst::Builder> builder, std::shared_ptr<sqlite3> db,
               const std::string& uri,
               const std::vector<std::pair<std::string, std::string>>& attributes) {
  std::ostringstream text;
  text << attributes;
  store_fsm(std::move(builder), std::move(db), uri, text.str());
}

void store_fsm(const fst::StdVectorFst& network, std::shared_ptr<sqlite3> db,
               const std::string& uri, const std::string& attributes) {
  std::ostringstream bytes;
  if (!network.Write(bytes, fst::FstWriteOptions())) {
    throw std::runtime_error("Could not save to stream.");
  }
  store_bytes(db.get(), uri, attributes, bytes.str());
}

std::pair<std::string, std::shared_ptr<fst::StdVectorFst>> get_fsm_attr(
    std::shared_ptr<sqlite3> db, const std::string& key) {
  std::pair<std::string, std::shared_ptr<fst::StdVectorFst>> row;
  read_binary_data(db.get(), key, [&](std::string_view attributes, std::string_view data) {
    row.first.assign(attributes);
    if (data.empty()) return;
    row.second = read_vector_fst(data, "string input");
    if (!row.second) {
      throw FileFormatException("Damaged transducer in row " + key + " of the network store.");
    }
  });
  return row;
}

std::shared_ptr<fst::StdVectorFst> get_fsm(std::shared_ptr<sqlite3> db, const std::string& key) {
  return get_fsm_attr(std::move(db), key).second;
}

}  // namespace serialization
}  // namespace afst
}  // namespace qor
