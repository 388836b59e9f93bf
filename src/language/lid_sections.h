// Language sections: a text cut at blank lines into pieces, each piece
// identified, neighbouring pieces of one language joined, and the sections
// returned as JSON, for example
//
//   [{"begin_offset":0,"end_offset":38,"language":"english"},
//    {"begin_offset":38,"end_offset":76,"language":"german"}]
//
// (one line, no white space; with "section_data" each object ends with
// "text", the section's text). Offsets are bytes from the start of the text;
// a section ends where the next begins, its trailing line breaks included.
//
// Cuts: scanning bytes, a byte that is not a line break (0x0A, 0x0D) is a
// cut point when at least two line-break bytes came since the last cut ("\r\n"
// counts two) and it lies at least 19 bytes past the start of the current
// section. A piece that is not valid_condition (undetected, or at most two
// scored words) joins the section before it. Afterwards a section whose
// probability is below 0.5, or whose language is that of the section kept
// before it, is merged into that section; the first section always stays.
//
// The scan is implemented by LIDStore::identify_language_sections
// (language/lid_store.h) with the helpers below.

#ifndef ZENTAK_LANGUAGE_LID_SECTIONS_H_
#define ZENTAK_LANGUAGE_LID_SECTIONS_H_

#include <cstdint>
#include <iosfwd>
#include <string>

#include "language/lid_result.h"

namespace qor {
namespace lid {

// A recorded section: its language as identification reported it, its bytes
// [begin, end), and the figures of its accumulated identification result.
struct LidSection {
  std::string language;
  char const* begin = nullptr;
  char const* end = nullptr;
  int32_t word_count = 0;
  int32_t hits = 0;
  double probability = 0;
};

// True when the result was detected from more than two scored words.
bool valid_condition(SectionDetectionResult const& result);

// Joins `source` into `target`: the probability becomes the mean of both
// when the source's is above 0.5 and stays otherwise; the word count and
// hits become the source's.
void update_probability(SectionDetectionResult& target, SectionDetectionResult const& source);

// Called with standard output for every section recorded; writes nothing.
// A hook for builds that trace sections.
void add_section(std::ostream& out, std::string const& language, char const* text,
                 char const* begin, char const* end, bool section_data);

}  // namespace lid
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LID_SECTIONS_H_
