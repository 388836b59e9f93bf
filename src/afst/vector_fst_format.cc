#include "afst/vector_fst_format.h"

#include <cstdint>
#include <cstring>
#include <istream>

#include <fst/vector-fst.h>

#include "afst/view_stream_buffer.h"

namespace qor {
namespace afst {

namespace {

// Constants of OpenFst's binary format.
constexpr int32_t kFstMagicNumber = 2125659606;
constexpr int32_t kSymbolTableMagicNumber = 2125658996;
constexpr uint32_t kHasInputSymbols = 0x1;
constexpr uint32_t kHasOutputSymbols = 0x2;
// An arc: input label, output label, weight, target state.
constexpr size_t kArcBytes = 4 + 4 + 4 + 4;
// The least a state takes: its final weight and its arc count.
constexpr size_t kStateBytes = 4 + 8;
// The least a symbol takes: its length and its key.
constexpr size_t kSymbolBytes = 4 + 8;

// Reads the little-endian fixed-size fields of the format in order, failing
// once a field would run past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }

  template <typename T>
  bool read(T& value) {
    if (remaining() < sizeof(T)) return false;
    std::memcpy(&value, bytes_.data() + position_, sizeof(T));
    position_ += sizeof(T);
    return true;
  }

  // A string: its int32 length, then its bytes.
  bool read_string(std::string_view& text) {
    int32_t length = 0;
    if (!read(length) || length < 0 || remaining() < static_cast<size_t>(length)) return false;
    text = bytes_.substr(position_, static_cast<size_t>(length));
    position_ += static_cast<size_t>(length);
    return true;
  }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

bool skip_symbol_table(Reader& in) {
  int32_t magic = 0;
  std::string_view name;
  int64_t available_key = 0;
  int64_t size = 0;
  if (!in.read(magic) || magic != kSymbolTableMagicNumber || !in.read_string(name) ||
      !in.read(available_key) || !in.read(size)) {
    return false;
  }
  if (size < 0 || static_cast<uint64_t>(size) > in.remaining() / kSymbolBytes) return false;
  for (int64_t i = 0; i < size; ++i) {
    std::string_view symbol;
    int64_t key = 0;
    if (!in.read_string(symbol) || !in.read(key)) return false;
  }
  return true;
}

}  // namespace

bool is_well_formed_vector_fst(std::string_view bytes) {
  Reader in(bytes);
  int32_t magic = 0;
  std::string_view fst_type;
  std::string_view arc_type;
  int32_t version = 0;
  uint32_t flags = 0;
  uint64_t properties = 0;
  int64_t start = 0;
  int64_t state_count = 0;
  int64_t arc_count = 0;
  if (!in.read(magic) || magic != kFstMagicNumber || !in.read_string(fst_type) ||
      fst_type != "vector" || !in.read_string(arc_type) || arc_type != "standard" ||
      !in.read(version) || !in.read(flags) || !in.read(properties) || !in.read(start) ||
      !in.read(state_count) || !in.read(arc_count)) {
    return false;
  }
  // The "aligned" flag moves nothing: the vector format has no padding, and
  // OpenFst's vector reader skips none whatever the flag says.
  if ((flags & kHasInputSymbols) && !skip_symbol_table(in)) return false;
  if ((flags & kHasOutputSymbols) && !skip_symbol_table(in)) return false;
  // A count of -1 means "unknown": the states then run to the end.
  if (state_count < -1 ||
      (state_count >= 0 && static_cast<uint64_t>(state_count) > in.remaining() / kStateBytes)) {
    return false;
  }

  int64_t states = 0;
  int64_t highest_target = -1;
  while (state_count >= 0 ? states < state_count : in.remaining() > 0) {
    float final_weight = 0;
    int64_t arcs = 0;
    if (!in.read(final_weight) || !in.read(arcs) || arcs < 0 ||
        static_cast<uint64_t>(arcs) > in.remaining() / kArcBytes) {
      return false;
    }
    for (int64_t i = 0; i < arcs; ++i) {
      int32_t labels[2];
      float weight = 0;
      int32_t target = 0;
      if (!in.read(labels) || !in.read(weight) || !in.read(target) || target < 0) return false;
      if (target > highest_target) highest_target = target;
    }
    ++states;
  }
  return highest_target < states && start >= -1 && start < states;
}

std::unique_ptr<fst::StdVectorFst> read_vector_fst(std::string_view bytes,
                                                   const std::string& source) {
  if (!is_well_formed_vector_fst(bytes)) return nullptr;
  serialization::ViewStreamBuffer buffer(bytes);
  std::istream stream(&buffer);
  return std::unique_ptr<fst::StdVectorFst>(
      fst::StdVectorFst::Read(stream, fst::FstReadOptions(source)));
}

}  // namespace afst
}  // namespace qor
