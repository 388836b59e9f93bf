/*
 * Computes MurmurHash64A over a text. Each whole 8-byte block is mixed into the hash, the
 * remaining 1 to 7 bytes are folded in once, and a final mix spreads the bits.
 */
#include "compiler/builder/text_hash.h"

#include <cstddef>

namespace qor {
namespace compiler {
namespace {

constexpr std::uint64_t kSeed = 0xc70f6907;
constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995;
constexpr int kShift = 47;

// The `count` bytes at `bytes` as a little-endian number.
std::uint64_t little_endian(char const* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i > 0; --i) {
    // Walking from the last byte down puts bytes[0] in the low bits on any host; for example, "ab"
    // gives 0x6261.
    value = (value << 8) | static_cast<unsigned char>(bytes[i - 1]);
  }
  return value;
}

}  // namespace

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t hash = kSeed ^ (text.size() * kMultiplier);
  // For example, a 13-byte text gives one whole block, then 5 tail bytes.
  std::size_t const whole = text.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    std::uint64_t block = little_endian(text.data() + at, 8);
    block *= kMultiplier;
    block ^= block >> kShift;
    block *= kMultiplier;
    hash ^= block;
    hash *= kMultiplier;
  }
  if (whole < text.size()) {
    hash ^= little_endian(text.data() + whole, text.size() - whole);
    hash *= kMultiplier;
  }
  hash ^= hash >> kShift;
  hash *= kMultiplier;
  hash ^= hash >> kShift;
  return hash;
}

}  // namespace compiler
}  // namespace qor
