// Names the captures of a rule that have no target, so that code generation
// has a name for every capture. All unnamed captures of one rule get the same
// name: "$" and the decimal form of capture_name_hash("F:L"), F the calling
// thread's current source name (grammar_context.h) and L the rule's line.

#ifndef ZENTAK_COMPILER_FRONTEND_RENAME_CAPTURE_GROUPS_H_
#define ZENTAK_COMPILER_FRONTEND_RENAME_CAPTURE_GROUPS_H_

#include <cstdint>
#include <string>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

// A 64-bit MurmurHash2 variant with fixed constants (the one some standard
// libraries use for strings on 64-bit targets), so that generated names are
// stable across builds and hosts whatever the library in use.
std::uint64_t capture_name_hash(std::string const& text);

// The pass state: the name generated for the rule last entered.
class RenameCaptureGroups {
 public:
  // Computes the rule's name. Always true.
  bool enter(ast::node::Rule const& rule) const;

  std::string const& name() const { return name_; }

 private:
  mutable std::string name_;
};

// Fills the empty target uris of the rule's body capture and of every
// capture nested in it (inside captures, concept lists and groups). Target
// attributes and non-empty uris stay; a second call changes nothing.
void rename_capture_groups(ast::node::Rule& rule);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_RENAME_CAPTURE_GROUPS_H_
