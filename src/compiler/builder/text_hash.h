// The 64-bit hash with which an incremental build fingerprints the lexicon
// statements of a source (lexicon_change_detector.h). The hashes are stored
// in domain side files, so the function and its seed are a file format.

#ifndef ZENTAK_COMPILER_BUILDER_TEXT_HASH_H_
#define ZENTAK_COMPILER_BUILDER_TEXT_HASH_H_

#include <cstdint>
#include <string_view>

namespace qor {
namespace compiler {

// MurmurHash64A of the bytes of `text` with the seed 0xc70f6907, blocks read
// little-endian whatever the machine's byte order.
std::uint64_t text_hash(std::string_view text);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_TEXT_HASH_H_
