// What the document model knows of rule functions: the form of a function
// body, and which concept names call one. The built-in table and the
// dispatch are the matcher's (matching/rule_functions.h).

#ifndef ZENTAK_DOCUMENT_RULE_FUNCTION_H_
#define ZENTAK_DOCUMENT_RULE_FUNCTION_H_

#include <functional>
#include <string>

#include "document/context.h"

namespace qor {

// A function body. The text it returns is not used by the dispatch.
using RuleFunction = std::function<std::string(runtime::Context const&)>;

// Whether `name` names a function: it begins with "zek::" (whether or not
// the table knows it) or with "::".
bool is_function(std::string const& name);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_RULE_FUNCTION_H_
