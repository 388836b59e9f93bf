/*
 * Definitions of the decorator keywords that the header declares extern; each value equals its
 * name.
 */
#include "compiler/frontend/decorator_keywords.h"

namespace qor {
namespace compiler {
namespace decorator_keyword {

std::string const stem = "stem";
std::string const test = "test";
std::string const dependency = "dependency";
std::string const expected = "expected";
std::string const not_expected = "not_expected";
std::string const language = "language";

}  // namespace decorator_keyword
}  // namespace compiler
}  // namespace qor
