/*
 * Writes transducers into binary rows of the network store and reads them back. A builder's
 * network is serialised by the builder itself into a string stream. A ready network goes through
 * OpenFst's Write into a string that StringSink appends to, with the string's room reserved from
 * the states and arcs beforehand. Reading passes the row's payload to read_vector_fst and throws
 * when the payload does not parse.
 */
#include "afst/fsm_store.h"

#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>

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

// Appends what is written to a string: a network of a large lexicon is then
// held once, not in a string stream and again in the copy it hands out.
class StringSink : public std::streambuf {
 public:
  explicit StringSink(std::string* out) : out_(out) {}

 protected:
  // No put area is ever set, so blocks arrive here and single characters through overflow(); both
  // append directly to the string.
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    out_->append(bytes, static_cast<size_t>(count));
    return count;
  }
  int_type overflow(int_type byte) override {
    if (!traits_type::eq_int_type(byte, traits_type::eof())) {
      out_->push_back(traits_type::to_char_type(byte));
    }
    // Reports success for every byte, so the stream never sees a write failure from the sink.
    return traits_type::not_eof(byte);
  }

 private:
  std::string* out_;
};

// The serialised size of the states and arcs, without header and tables:
// room reserved at once rather than doubled while writing.
size_t state_and_arc_bytes(const fst::StdVectorFst& network) {
  size_t bytes = 0;
  for (int state = 0, n = network.NumStates(); state < n; ++state) {
    // Per state, the final weight's float and a 64-bit arc count, plus the arcs: with a 16-byte
    // StdArc, a state with three arcs counts 4 + 8 + 48 = 60 bytes.
    bytes += sizeof(float) + sizeof(int64_t) + network.NumArcs(state) * sizeof(fst::StdArc);
  }
  return bytes;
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
  std::string bytes;
  // 64 KiB more for the header and symbol tables; larger tables make the string grow as usual.
  bytes.reserve(state_and_arc_bytes(network) + (64 << 10));
  StringSink sink(&bytes);
  std::ostream out(&sink);
  // On a failed write nothing is stored.
  if (!network.Write(out, fst::FstWriteOptions())) {
    throw std::runtime_error("Could not save to stream.");
  }
  store_bytes(db.get(), uri, attributes, bytes);
}

std::pair<std::string, std::shared_ptr<fst::StdVectorFst>> get_fsm_attr(
    std::shared_ptr<sqlite3> db, const std::string& key) {
  std::pair<std::string, std::shared_ptr<fst::StdVectorFst>> row;
  // The attributes are copied before the payload is checked, so a row with an empty payload still
  // returns them.
  read_binary_data(db.get(), key, [&](std::string_view attributes, std::string_view data) {
    row.first.assign(attributes);
    if (data.empty()) return;
    // "string input" is the source name passed to read_vector_fst.
    row.second = read_vector_fst(data, "string input");
    if (!row.second) {
      throw FileFormatException("Damaged transducer in row " + key + " of the network store.");
    }
  });
  return row;
}

std::shared_ptr<fst::StdVectorFst> get_fsm(std::shared_ptr<sqlite3> db, const std::string& key) {
  // The payload is still parsed, so a damaged row throws here too.
  return get_fsm_attr(std::move(db), key).second;
}

}  // namespace serialization
}  // namespace afst
}  // namespace qor
