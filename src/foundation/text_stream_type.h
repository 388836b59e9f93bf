// The text streams a document can be rendered as (literal text, stems,
// normalised forms, compound components, heads, canonical forms), their
// numbers and their names. Domain lexicons are compiled for one stream and
// looked up over it, and the results writer lists streams by name.

#ifndef ZENTAK_FOUNDATION_TEXT_STREAM_TYPE_H_
#define ZENTAK_FOUNDATION_TEXT_STREAM_TYPE_H_

#include <cstdint>
#include <map>
#include <string>

namespace qor {

// The numbers are stored in compiled domains: never renumber.
enum text_stream_type : std::uint32_t {
  literal = 0,
  stem = 1,
  normalized_literal = 2,
  normalized_stem = 3,
  component = 4,
  head = 5,
  canonical = 6,
  // No such stream; never a value of `stream_types`.
  no_stream = 7,
};

// Every accepted name with its stream. "lemma" and "normalized_lemma" are
// synonyms of "stem" and "normalized_stem". Filled by static initialisation,
// read-only afterwards.
extern std::map<std::string, text_stream_type> const stream_types;

// The stream that `name` names, exactly and case-sensitively, or `no_stream`.
// A name longer than two characters that begins with a double quote loses its
// first and its last character first, whatever the last one is.
text_stream_type get_stream_type(std::string const& name);

// The first name of `type` in byte order of the names, so "lemma" rather than
// "stem" and "normalized_lemma" rather than "normalized_stem". Any value
// without a name gives "literal".
std::string const& get_stream_name(text_stream_type const& type);

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_TEXT_STREAM_TYPE_H_
