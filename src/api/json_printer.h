// The record printer of the results writers: positional JSON arrays for
// tokens, readings and concepts, and the offset mappers that turn the
// document's byte offsets into the offsets a client asked for.
//
//   token    [3,begin,end,"literal",["property",...],[reading,...]]
//   reading  ["stem", "pos","feature",...,[component reading,...]]
//   concept  [2,begin,end,"uri",{"key":["value",...],...}]
//            with one more element, the flag object
//            {"deleted":["true"],"import":["true"]}, in the internal results.

#ifndef ZENTAK_API_JSON_PRINTER_H_
#define ZENTAK_API_JSON_PRINTER_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "api/json_stream.h"
#include "document/concept_attributes.h"

namespace qor {

class Annotation;
class Blackboard;
class Concept;
class FilterConceptInterface;
class Sentence;
class Token;
struct MorphData;

namespace v2 {

using OffsetMapper = std::function<std::uint32_t(std::uint32_t)>;

// Byte offsets into the UTF-8 text, unchanged.
struct Utf8Mapper {
  std::uint32_t operator()(std::uint32_t offset) const { return offset; }
};

// Code-point offsets, from the offset table's byte-to-code-point vector
// (which must outlive the mapper); an offset past the vector's end gives the
// text's code-point count.
class UnicodeMapper {
 public:
  explicit UnicodeMapper(std::vector<std::uint32_t> const* byte_to_code_point)
      : byte_to_code_point_(byte_to_code_point) {}
  std::uint32_t operator()(std::uint32_t offset) const;

 private:
  std::vector<std::uint32_t> const* byte_to_code_point_;
};

// The mapper the document's options ask for: code-point offsets when
// "unicode_offset" is on, "input_type" is "" or "text" and the document has
// an offset table; byte offsets otherwise.
OffsetMapper get_offset_mapper(Blackboard const& blackboard);

class json_object_printer {
 public:
  // `attribute_filter` selects the concept attribute keys written,
  // `flag_filter` the flag names of the flag object, which concept records
  // carry when `write_flags` is on. Holds references to the document and
  // the stream.
  json_object_printer(Blackboard& blackboard, std::ostream& out, OffsetMapper mapper,
                      AttributeKeyFilter attribute_filter, AttributeKeyFilter flag_filter,
                      bool write_flags);

  // The concept record. First adds to the concept, in the document, the
  // attributes of the entity instance that it mentions, when the document's
  // instance store knows one.
  void operator()(Concept& concept);
  void operator()(Token const& token);
  void reading(MorphData const& reading);

  // `[kind,begin,end,[` and the records of the sentence's tokens and
  // concepts, leaving out the concepts that `skip` names (none when null);
  // the sentence record is left open after the members' closing bracket.
  void sentence_members(Sentence const& sentence, FilterConceptInterface const* skip);

  JsonStream& json() { return json_; }

 private:
  // `[kind,begin,end` with mapped offsets.
  void open_record(Annotation const& annotation);
  void merge_instance(Concept& concept);
  void flag_object(Concept const& concept);

  Blackboard& blackboard_;
  JsonStream json_;
  OffsetMapper mapper_;
  AttributeKeyFilter attribute_filter_;
  AttributeKeyFilter flag_filter_;
  bool write_flags_;
};

}  // namespace v2
}  // namespace qor

#endif  // ZENTAK_API_JSON_PRINTER_H_
