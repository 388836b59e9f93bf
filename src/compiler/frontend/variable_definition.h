// One entry of a compilation's table of define variables: what a define
// statement named, resolved, and which source defined it.

#ifndef ZENTAK_COMPILER_FRONTEND_VARIABLE_DEFINITION_H_
#define ZENTAK_COMPILER_FRONTEND_VARIABLE_DEFINITION_H_

#include <cstdint>
#include <string>

namespace qor {
namespace compiler {
namespace ast {
namespace node {

// Plain data in this field order: the variable pass fills the fields by
// position.
struct VariableDefinition {
  // Always 0 as the variable pass fills it.
  std::uint64_t position = 0;
  // The byte length of `value`.
  std::uint64_t length = 0;
  std::string name;
  // Every reference replaced, no line breaks, no trailing white space.
  std::string value;
  // The defining source as the input pool names it.
  std::string filename;
};

}  // namespace node
}  // namespace ast
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_VARIABLE_DEFINITION_H_
