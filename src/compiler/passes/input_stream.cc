/*
 * Fills and then applies the normalised text of lexicon entries, chosen by the stream type that
 * the lexicon's "input" attribute names. visit walks the statements with InputStreamVistor,
 * descending through namespaces and priority groups. For component and head lexicons it stores a
 * lower-cased text in entry.normalized, and for normalized_literal and normalized_stem lexicons a
 * cleaned-up text; raw entries are skipped. apply later walks the tree again with
 * ApplyNormalization and copies each stored text over entry.text, so it only has an effect after
 * visit.
 */
#include "compiler/passes/input_stream.h"

#include <boost/variant/apply_visitor.hpp>

#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/raw_lexicon_entry.h"
#include "foundation/attribute_string.h"
#include "foundation/normalize.h"
#include "foundation/text_cleanup.h"

namespace qor {
namespace compiler {
namespace input_stream {
namespace {

// Code filed with the warning when cleanup changed an entry by removing spaced dashes.
constexpr std::int64_t kNormalizedCode = 128;
// The status cleanup_normalized_entry reports when it removed spaced dashes.
constexpr std::int32_t kSpacedDashRemoved = 1;

// Covers only the four stream types the two casing predicates name; any other type, no_stream
// included, leaves a lexicon untouched by both walks.
bool is_handled(text_stream_type type) {
  return to_normalize_casing(type) || to_lower_casing(type);
}

}  // namespace

bool to_normalize_casing(text_stream_type type) {
  return type == normalized_literal || type == normalized_stem;
}

bool to_lower_casing(text_stream_type type) { return type == component || type == head; }

text_stream_type lexicon_stream_type(ast::node::Lexicon const& lexicon) {
  return get_stream_type(get_attribute(lexicon.attributes, "input"));
}

void compiler_warning_different_normalization(std::string const& entry,
                                              std::string const& normalized, std::int32_t line,
                                              std::int32_t column) {
  compiler_warning("lexicon entry '" + entry + "' has been normalized to '" + normalized + "'",
                   line, column, kNormalizedCode);
}

void visit(Blackboard& /*blackboard*/, ast::node::Root& root) {
  InputStreamVistor().walk(root.statements);
}

void apply(Blackboard& /*blackboard*/, ast::node::Root& root) {
  ApplyNormalization().walk(root.statements);
}

// The fields are overwritten for each lexicon, so no state from the previous lexicon carries over.
void InputStreamVistor::operator()(ast::node::Lexicon& lexicon) {
  input_stream_type_ = lexicon_stream_type(lexicon);
  normalized_ = is_handled(input_stream_type_);
  if (!normalized_) return;
  for (ast::node::LexiconEntry& entry : lexicon.entries) {
    if (is_raw_lexicon_entry(entry.text)) continue;
    // Lower-casing is checked first and never warns, so only the normalised streams reach the
    // cleanup below.
    if (to_lower_casing(input_stream_type_)) {
      entry.normalized = string::lowercase_word(entry.text);
      continue;
    }
    std::int32_t status = 0;
    entry.normalized = string::cleanup_normalized_entry(entry.text, status);
    // Cleanup reports through status; only kSpacedDashRemoved files a warning, which shows the
    // text as written beside its cleaned form.
    if (status == kSpacedDashRemoved) {
      compiler_warning_different_normalization(entry.text, *entry.normalized, entry.line(),
                                               entry.column);
    }
  }
}

void InputStreamVistor::operator()(ast::node::Namespace& name_space) {
  walk(name_space.statements);
}

void InputStreamVistor::operator()(ast::node::PriorityGroup& group) { walk(group.statements); }

void InputStreamVistor::walk(ast::node::Statements& statements) {
  for (ast::node::Statement& statement : statements) boost::apply_visitor(*this, statement);
}

void ApplyNormalization::operator()(ast::node::Lexicon& lexicon) {
  // The stream type is read again rather than kept from visit, so both walks select the same
  // lexicons as long as the attributes are not changed between them.
  if (!is_handled(lexicon_stream_type(lexicon))) return;
  for (ast::node::LexiconEntry& entry : lexicon.entries) {
    // Entries with no stored text, such as raw ones, keep their text as written.
    if (entry.normalized) entry.text = *entry.normalized;
  }
}

void ApplyNormalization::operator()(ast::node::Namespace& name_space) {
  walk(name_space.statements);
}

void ApplyNormalization::operator()(ast::node::PriorityGroup& group) { walk(group.statements); }

void ApplyNormalization::walk(ast::node::Statements& statements) {
  for (ast::node::Statement& statement : statements) boost::apply_visitor(*this, statement);
}

}  // namespace input_stream
}  // namespace compiler
}  // namespace qor
