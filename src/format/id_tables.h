// The small tables that a domain build keeps beside its transducers (the
// ids of tokens, concepts and captures, the concept definitions, the source
// files of the rules), and their stored text form: one compact JSON value
// per table, which the runtime reads back when it loads or profiles a
// domain. The text forms are a file format: writers produce them byte for
// byte, with object members in ascending byte order and no white space.

#ifndef ZENTAK_FORMAT_ID_TABLES_H_
#define ZENTAK_FORMAT_ID_TABLES_H_

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "format/assign_capture_group.h"
#include "foundation/attribute_string.h"

namespace qor {
namespace compiler {

// Text to text, such as the source files of a domain's rules by source id.
// Stored as a JSON object of strings; "null" when empty.
using StringStringMap = std::map<std::string, std::string>;

// The number given to a name (a token pattern, a concept, a capture).
struct IdInfo {
  std::uint64_t id = 0;

  bool operator==(IdInfo const& other) const { return id == other.id; }
};

// Name to number, such as {"City": 4, "Person": 3}. Stored as a JSON object
// of unsigned integers, {"City":4,"Person":3}; "{}" when empty.
using Id2Info = std::map<std::string, IdInfo>;

// An input type name (or "on") to the 64-bit hash of a source's lexicons of
// that type, such as {"literal":4487623281815593561}: what an incremental
// build compares to find the lexicons that changed. Stored as a JSON object
// of unsigned integers; "{}" when empty. A type of its own, not an alias,
// so that its text form (operator<<) is found wherever it is streamed.
struct HashInfoType : std::map<std::string, std::uint64_t> {
  using std::map<std::string, std::uint64_t>::map;
};

// The text form: "type:hash;" for every entry in key order, the hash in
// decimal, nothing else ("literal:4487623281815593561;").
std::ostream& operator<<(std::ostream& out, HashInfoType const& table);

// One value of a concept definition, by the position of its alternative:
// 0 a text, 1 one function target, 2 a list of them, 3 a list of pairs.
using DefinitionValue = std::variant<std::string, ast::node::AssignCaptureGroup,
                                     std::vector<ast::node::AssignCaptureGroup>, AttributeList>;

// Concept name to the (property, value) pairs of its definition, in the
// order they were added; a property may occur more than once. Stored as a
// JSON object with one member per concept, whose value is an array of
// [property, value form] arrays (null for an empty list); "null" when the
// table is empty. Value forms:
//   text               "entities"
//   one target         {"attributes":[["k","v"]],"function":"uri","type":"AssignCaptureGroup"}
//                      ("attributes" left out when it has none)
//   list of targets    {"array":[<one target>...],"type":"vector<AssignCaptureGroup>"}
//                      ("array" left out when empty)
//   list of pairs      {"array":[["k","v"]...],"type":"AttributeCollection"}
using AttributeCollectionMap =
    std::map<std::string, std::vector<std::pair<std::string, DefinitionValue>>>;

// The concept definitions as a build reads them back to extend them: the
// table and stored form above, but a list of targets reads back as the one
// value it was written as, where AttributeCollectionMap's reading gives each
// of its targets a pair of its own (which the runtime applies alike). So a
// stored definition compares equal to the statement parsed again, and the
// build's merge finds it known.
struct ConceptDefinitionsToExtend : AttributeCollectionMap {};

// Ids in the order they were added, with a text beside them. Stored as a
// JSON array of unsigned integers, [3,1] ("[]" when empty); `text` is not
// stored and reads back empty.
struct IDCollection {
  std::vector<std::uint32_t> ids;
  std::string text;
};

// One word stored as text, such as the builder's version "3.1.2".
template <typename T>
struct StreamObjectInfo;

template <>
struct StreamObjectInfo<std::string> {
  std::string value;
};

// Write the stored form; the stream's field width, when not 0, indents it
// as the JSON library does. Text that is not UTF-8 raises the JSON
// library's error.
void ostream(StringStringMap const& table, std::ostream& out);
void ostream(Id2Info const& table, std::ostream& out);
void ostream(AttributeCollectionMap const& table, std::ostream& out);
void ostream(IDCollection const& table, std::ostream& out);
void ostream(HashInfoType const& table, std::ostream& out);

// Replace the table by the one stored in the whole of `in`. Text that is
// not JSON, a number too large for a double ("1e400") among it, raises the
// JSON library's parse error and changes nothing. JSON
// of another form (a conversion error) leaves the table as it was; except
// for Id2Info and HashInfoType, which are silent, that writes "Invalid json
// stream <table type>" and the JSON library's message as one line on
// standard output. Of two members with one name in the outer object the
// first counts.
//
// Id2Info and HashInfoType: numbers of 64 bits, IDCollection: of 32 bits,
// unsigned; a floating number counts when it is whole ("7.0", "1e3"). A
// number that does not fit, a negative one among them, is a conversion error
// that names it ("number out of range: -1"), and so is one with a fraction
// ("number must be whole, but is 1.5"), a boolean and null for all three,
// while null reads as an empty StringStringMap or AttributeCollectionMap.
// AttributeCollectionMap: a list of targets reads back as one pair per
// target under the list's property name, at the list's place (so a stored
// empty list adds nothing); an object of a type not listed above adds
// nothing; other values that are no value form (numbers, booleans, null)
// add nothing. An object without "type", a target without "function", a
// list of pairs without "array", a list of targets whose "array" is no
// array and a pair of fewer than two strings are conversion errors.
// ConceptDefinitionsToExtend reads alike, and fails alike, but for the list
// of targets that it keeps whole when all its elements are targets.
void istream(StringStringMap& table, std::istream& in);
void istream(Id2Info& table, std::istream& in);
void istream(AttributeCollectionMap& table, std::istream& in);
void istream(IDCollection& table, std::istream& in);
void istream(HashInfoType& table, std::istream& in);

// Like istream, but a conversion error is thrown (the JSON library's
// exception, derived from nlohmann::json::exception like its parse error)
// rather than written out, so that a damaged table is not taken for an
// empty one. The table is unchanged when anything is thrown.
void istream_strict(StringStringMap& table, std::istream& in);
void istream_strict(Id2Info& table, std::istream& in);
void istream_strict(AttributeCollectionMap& table, std::istream& in);
void istream_strict(ConceptDefinitionsToExtend& table, std::istream& in);
void istream_strict(IDCollection& table, std::istream& in);
void istream_strict(HashInfoType& table, std::istream& in);

// The first word of `in`, leading white space skipped; "" when there is
// none.
void istream(StreamObjectInfo<std::string>& word, std::istream& in);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_FORMAT_ID_TABLES_H_
