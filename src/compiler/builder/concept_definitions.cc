// The "on" statements of the result store: merging them into the concept
// definitions, and the captures their uris need.

#include <variant>

#include <boost/variant/apply_visitor.hpp>
#include <boost/variant/static_visitor.hpp>

#include "compiler/builder/domain_database.h"
#include "compiler/builder/result_store.h"
#include "compiler/frontend/diagnostics.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/split_join.h"
#include "foundation/string_utils.h"

namespace qor {
namespace compiler {
namespace {

using Definition = AttributeCollectionMap::mapped_type;

char const kInvalidName[] =
    "Invalid annotation name, spaces are not allowed in the uri name or should be bigger then 1 "
    "in the on statement. Did you forgot a ',' ? ";

// Turns each alternative of an entry's boost variant into a DefinitionValue holding the same
// alternative; std::in_place_type picks it by type, so a value that converts to several
// alternatives cannot land in a different one.
struct ToDefinitionValue : boost::static_visitor<DefinitionValue> {
  template <typename Alternative>
  DefinitionValue operator()(Alternative const& value) const {
    return DefinitionValue(std::in_place_type<Alternative>, value);
  }
};

// The key and value pairs of one "on" statement, in statement order; every name listed in that
// statement gets this same list.
Definition pairs_of(ast::node::AnnotationDefinition const& statement) {
  Definition pairs;
  pairs.reserve(statement.entries.size());
  for (auto const& [key, value] : statement.entries) {
    pairs.emplace_back(key, boost::apply_visitor(ToDefinitionValue(), value));
  }
  return pairs;
}

// Adds each of `pairs` to `definition` unless an equal key and value pair is already there. A key
// repeated with a different value is appended, so one key can hold several values; only "scope"
// throws instead.
void merge(std::string const& name, Definition const& pairs, Definition& definition) {
  for (auto const& pair : pairs) {
    bool known = false;
    for (auto const& existing : definition) {
      if (existing.first != pair.first) continue;
      if (existing.second == pair.second) {
        known = true;
        break;
      }
      // Reached only after an equal value was not found among the earlier entries of this key.
      if (pair.first == "scope") {
        throw Exception("The  'on " + name + " {" + pair.first +
                        "= ...} statement has multiple different scope definitions.");
      }
    }
    if (!known) definition.push_back(pair);
  }
}

// Visitor over a DefinitionValue that registers each text and each capture group's uri with
// `store` as a capture.
struct RegisterUris {
  ResultStore& store;

  void operator()(std::string const& text) const { store.add_capture(text); }
  void operator()(ast::node::AssignCaptureGroup const& target) const {
    store.add_capture(target.uri());
  }
  void operator()(std::vector<ast::node::AssignCaptureGroup> const& targets) const {
    for (auto const& target : targets) store.add_capture(target.uri());
  }
  // Pairs are attribute values, not uris.
  void operator()(AttributeList const& /*pairs*/) const {}
};

}  // namespace

void ResultStore::add_concept_definition(ast::node::AnnotationDefinition const& definition) {
  Definition const pairs = pairs_of(definition);
  // "a, bc" yields "a" and "bc" after trimming; "a" is flagged (one character), and so would be "b
  // c" (a space).
  for (std::string const& piece : string::split_vector(definition.names, ',', true)) {
    std::string const name = string::trim_blanks(piece);
    if (name.find(' ') != std::string::npos || name.size() == 1) {
      compiler_error(kInvalidName, definition.line, definition.column, "", 0);
    }
    auto const known = concept_definitions_.find(name);
    // The first statement for a name keeps its pairs as they are; later statements merge into
    // them.
    if (known == concept_definitions_.end()) {
      concept_definitions_.emplace(name, pairs);
      continue;
    }
    std::string const message = "Redefinition off on statement, Merging 'on " + name + " { ... }";
    // Only a database without db_inc files the redefinition as a compiler warning; otherwise it is
    // logged at debug level only.
    if (database_->db_inc == nullptr) {
      compiler_warning(message, definition.line, definition.column, 0);
      wlog::log(wlog::kCompiler, wlog::kWarning, [&](std::ostream& out) { out << message; });
    } else {
      wlog::log(wlog::kCompiler, wlog::kDebug, [&](std::ostream& out) { out << message; });
    }
    merge(name, pairs, known->second);
  }
}

// Registers the uris named in every value of every concept definition as captures of `store`.
void add_concept_definition_to_capture_groups(ResultStore& store,
                                              AttributeCollectionMap const& definitions) {
  RegisterUris const registry{store};
  for (auto const& [name, pairs] : definitions) {
    for (auto const& pair : pairs) std::visit(registry, pair.second);
  }
}

}  // namespace compiler
}  // namespace qor
