// Flat renderings of a document over which domain lexicons are looked up:
// the literal text of the tokens, their stems, their normalised forms, their
// compound components or heads, or the canonical values of concepts (see
// foundation/text_stream_type.h for the streams).
//
// Every token or concept contributes one piece followed by a separator (a
// space; a space and a comma in the canonical stream), so pieces never
// touch. Beside the text the stream records where each piece begins and
// ends, so that a lexicon match between two stream positions maps back to
// byte offsets of the document:
//
//   "New" [0,3) "York" [4,8) in the literal stream:
//     text       "New York "
//     begin_map  {0 -> 0, 4 -> 4}     document offset -> stream position
//     end_map    {3 -> 3, 8 -> 8}     stream position -> document offset
//
// Pieces enter the stream through the stream's character traits. A code
// point that UTF-8 may not carry (a surrogate, a value above U+10FFFF) is
// reported with the line "Warning utf8::invalid_code_point" on standard
// output and replaced by U+FFFD, so the rest of the piece and the maps stay
// intact; any other malformed UTF-8 raises the UTF-8 library's error.

#ifndef ZENTAK_DOCUMENT_TEXT_STREAM_H_
#define ZENTAK_DOCUMENT_TEXT_STREAM_H_

#include <cstdint>
#include <map>
#include <string>

#include "document/annotation.h"
#include "foundation/text_stream_type.h"

namespace qor {

// One rendered stream; owns no pointer into the document.
struct annotation_stream_info {
  // A text_stream_type value. get_annotation_buffer leaves it 0; the lexicon
  // lookup stores the type of the streams it keeps.
  std::int32_t stream_type = 0;
  // Begin offset of a token or concept -> position of its first byte in
  // `text`. Entries with equal keys keep their insertion order.
  std::multimap<std::int32_t, std::uint64_t> begin_map;
  // Position just past a piece (where its separator starts) -> end offset
  // of its token or concept. The first entry for a position stays.
  std::map<std::uint64_t, std::uint64_t> end_map;
  // UTF-8, no terminating zero.
  std::string text;
};

// Renders `annotations` (normally a document's sentences; any member list
// will do) as the stream `type`. Any value that names no stream gives an
// empty info.
annotation_stream_info get_annotation_buffer(
    zentak::common::RawPtrList<Annotation> const& annotations, text_stream_type const& type);

// Empties `info`. The nodes of its maps stay with the calling thread, for
// the streams get_annotation_buffer builds there next.
void release_stream(annotation_stream_info& info);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_TEXT_STREAM_H_
