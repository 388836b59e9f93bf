// JSON conversions of the id tables (id_tables.h) and of the values they
// hold, as hooks of the JSON library (to_json, from_json) and as visitors
// over a DefinitionValue. The stored forms are documented in id_tables.h.
//
// The library finds the hooks by argument-dependent lookup only for the
// types declared in this project's namespaces: IdInfo, IDCollection,
// EntryInfo, and AssignCaptureGroup in its compact form (the hooks in
// ast::node). For the others (the table maps, a pair list, a
// DefinitionValue, the value form of one target) call the hook by its
// qualified name: `json j = table` would use the library's own conversion of
// the standard container.
//
// Every from_json fills its result only when the whole value converts; a
// conversion error is the JSON library's exception (type_error,
// out_of_range), with its message.

#ifndef ZENTAK_FORMAT_TABLE_JSON_H_
#define ZENTAK_FORMAT_TABLE_JSON_H_

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "format/assign_capture_group.h"
#include "format/entry_info.h"
#include "format/id_tables.h"
#include "foundation/attribute_string.h"

namespace qor {
namespace compiler {

// The stored forms of the tables.
void to_json(nlohmann::json& stored, StringStringMap const& table);
void from_json(nlohmann::json const& stored, StringStringMap& table);
void to_json(nlohmann::json& stored, Id2Info const& table);
void from_json(nlohmann::json const& stored, Id2Info& table);
void to_json(nlohmann::json& stored, AttributeCollectionMap const& table);
void from_json(nlohmann::json const& stored, AttributeCollectionMap& table);
void from_json(nlohmann::json const& stored, ConceptDefinitionsToExtend& table);
void to_json(nlohmann::json& stored, IDCollection const& table);
void from_json(nlohmann::json const& stored, IDCollection& table);
void to_json(nlohmann::json& stored, HashInfoType const& table);
void from_json(nlohmann::json const& stored, HashInfoType& table);

// An id as an unsigned integer.
void to_json(nlohmann::json& stored, IdInfo const& info);
void from_json(nlohmann::json const& stored, IdInfo& info);

// [<compact form of the target>, text, flag], such as
// [["City",[["k","v"]]],"New York",true]. Reading takes the target, the text
// and the flag (which must be a boolean) and leaves the other fields alone.
void to_json(nlohmann::json& stored, EntryInfo const& entry);
void from_json(nlohmann::json const& stored, EntryInfo& entry);

// One target in its value form, {"function":"U","type":"AssignCaptureGroup"}
// with "attributes" when it has pairs. An object of another "type" reads as
// nothing: the target is left as it was.
void to_json(nlohmann::json& stored, ast::node::AssignCaptureGroup const& target);
void from_json(nlohmann::json const& stored, ast::node::AssignCaptureGroup& target);

// A pair list in its value form, {"array":[["k","v"]],"type":"AttributeCollection"}.
void to_json(nlohmann::json& stored, AttributeList const& pairs);
void from_json(nlohmann::json const& stored, AttributeList& pairs);

// A DefinitionValue as the string of its rendering (to_variant_string);
// reading takes a string only, into the text alternative.
void to_json(nlohmann::json& stored, DefinitionValue const& value);
void from_json(nlohmann::json const& stored, DefinitionValue& value);

// The rendering of a value: a text as it is,
// "qor::compiler::ast::node::AssignCaptureGroup" for a target, "<T>" for
// either list. Use with std::visit.
struct attribute_to_string {
  std::string operator()(std::string const& text) const;
  std::string operator()(ast::node::AssignCaptureGroup const& target) const;
  std::string operator()(std::vector<ast::node::AssignCaptureGroup> const& targets) const;
  std::string operator()(AttributeList const& pairs) const;
};

std::string to_variant_string(DefinitionValue const& value);

// The value form of a value, as AttributeCollectionMap stores it. Use with
// std::visit.
struct attribute_to_json {
  nlohmann::json operator()(std::string const& text) const;
  nlohmann::json operator()(ast::node::AssignCaptureGroup const& target) const;
  nlohmann::json operator()(std::vector<ast::node::AssignCaptureGroup> const& targets) const;
  nlohmann::json operator()(AttributeList const& pairs) const;
};

// Appends to `list` the pairs that the stored value form `value` of property
// `name` stands for, in order (id_tables.h says which). Nesting depth is not
// limited by the call stack. On a conversion error `list` may hold the pairs
// appended before it.
void add_attribute_object(std::string const& name, nlohmann::json const& value,
                          std::vector<std::pair<std::string, DefinitionValue>>& list);

namespace ast {
namespace node {

// The compact form of a target: ["U",[["k","v"]]], the pair list present
// also when empty. Reading requires an array whose entries 0 and 1 are the
// uri and the pairs.
void to_json(nlohmann::json& stored, AssignCaptureGroup const& target);
void from_json(nlohmann::json const& stored, AssignCaptureGroup& target);

}  // namespace node
}  // namespace ast

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_FORMAT_TABLE_JSON_H_
