// The keywords of statement decorators ("@test: ..."), as the decorator
// grammar stores them in its nodes and the passes that read decorators
// compare them.

#ifndef ZENTAK_COMPILER_FRONTEND_DECORATOR_KEYWORDS_H_
#define ZENTAK_COMPILER_FRONTEND_DECORATOR_KEYWORDS_H_

#include <string>

namespace qor {
namespace compiler {
namespace decorator_keyword {

extern std::string const stem;          // "stem"
extern std::string const test;          // "test"
extern std::string const dependency;    // "dependency"
extern std::string const expected;      // "expected"
extern std::string const not_expected;  // "not_expected"
extern std::string const language;      // "language"

}  // namespace decorator_keyword
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_DECORATOR_KEYWORDS_H_
