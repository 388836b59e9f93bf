// The reading texts that the compound and tag lookups return for a chosen
// decomposition of a word.
//
//   Haustür, parts haus+Nn (bytes 0-4) and tür+Nn (bytes 4-8):
//     construct_stem_v3 -> "#$Haustür#haus+Nn#tür+Nn"
//     construct_stem_v2 -> "#haus+Nn#tür+Nn"
//
// In both forms each part adds "#" and its analysis; a part whose analysis
// is empty (a prefix or affix component) adds nothing, and one whose
// analysis already begins with "#" adds it without a further "#".

#ifndef ZENTAK_AFST_COMPOUND_READING_H_
#define ZENTAK_AFST_COMPOUND_READING_H_

#include <string>

#include "afst/compound_part.h"

namespace qor {
namespace afst {

// "#$", the literal form of the compound, then the parts' analyses. The
// literal form is the bytes of `word` before the last part (every component
// but the last as written, linking characters included) followed by the head
// stem: the last analysis up to its first "+", its first letter lower-cased.
// The part offsets are byte offsets into `word`; one beyond its end counts
// as its end. A word that holds "#" (a tag) gets construct_stem_v2 instead.
std::string construct_stem_v3(const std::string& word, const Decomposition& parts);

// The parts' analyses alone.
std::string construct_stem_v2(const Decomposition& parts);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_COMPOUND_READING_H_
