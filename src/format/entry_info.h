// A lexicon entry prepared for building (one text of a lexicon statement
// with the concept it stands for) and the cache of one lexicon table. The
// result store collects entries into caches, one per input stream, and the
// lexicon build turns each cache into one transducer. Its JSON form is in
// table_json.h.

#ifndef ZENTAK_FORMAT_ENTRY_INFO_H_
#define ZENTAK_FORMAT_ENTRY_INFO_H_

#include <cstdint>
#include <map>
#include <string>

#include "format/assign_capture_group.h"
#include "foundation/attribute_string.h"

namespace qor {
namespace compiler {

struct EntryInfo {
  // The entry text as the lexicon pass left it; the lexicon build may append
  // an end marker.
  std::string text;
  // The lexicon's concept uri and attributes.
  ast::node::AssignCaptureGroup target;
  // The value written after ":" in the entry, empty when none.
  std::string canonical;
  // Set once the entry has passed the build's uniqueness step.
  bool added = false;
  // The entry's source line and column, for diagnostics.
  std::int32_t line = 0;
  std::int32_t column = 0;
};

struct EntryCache {
  // By the text as collected (never rewritten), byte-wise; equal texts in
  // insertion order.
  std::multimap<std::string, EntryInfo> entries;
  // The attributes of the lexicon statement last collected into the table,
  // such as ("input", "stem").
  AttributeList attributes;
};

// Lexicon table name ("entities_" + input type) to its cache.
using LexiconCache = std::map<std::string, EntryCache>;

// The input type under which lexicons of the input `name` are collected,
// rebuilt and counted: "lemma" and "normalized_lemma" share the tables of
// "stem" and "normalized_stem", the streams they name, because the runtime
// loads one table per stream. Any other name is its own type.
inline std::string lexicon_input_type(std::string const& name) {
  if (name == "lemma") return "stem";
  if (name == "normalized_lemma") return "normalized_stem";
  return name;
}

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_FORMAT_ENTRY_INFO_H_
