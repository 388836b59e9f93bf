// Block votes: words that the identification model does not know vote by the
// Unicode blocks of their characters, for scripts that belong to one language
// or a small group. Latin, Cyrillic and other widely shared scripts have no
// block row and never vote this way.

#ifndef ZENTAK_LANGUAGE_LID_BLOCKS_H_
#define ZENTAK_LANGUAGE_LID_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "language/lid_result.h"

namespace qor {
namespace lid {

// (first code point, last code point inclusive, language code, block name).
// The ranges do not overlap. An empty code is a real entry: its votes go to
// the empty code, which ranking never names. The block name is descriptive.
using LanguageBlock = std::tuple<uint64_t, uint64_t, std::string, std::string>;

// The 75 block rows, read-only after start-up.
extern std::vector<LanguageBlock> const language_blocks;

// Votes of every code point of `length` bytes of UTF-8 text: `word_count`
// counts the code points, `hits` those inside a block, and each block's code
// gets 5 on its score and 1 on its count per code point. `language`,
// `detected` and `probability` stay unset. Malformed UTF-8 raises the UTF-8
// library's error.
SectionDetectionResult character_range_detection(char const* text, std::size_t length);

// Adds the block votes of one word [begin, end) to `tallies`: every code its
// code points fall in gets 5 on its score per such code point and 1 on its
// count for the word. Allocates only when a code gets its first tally.
void add_word_block_votes(char const* begin, char const* end, LanguageTallies& tallies);

}  // namespace lid
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LID_BLOCKS_H_
