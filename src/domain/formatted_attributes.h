// Formatted attribute values (f"{capture.text} in {rule.x}") get their
// text when the concept is made: a plugin function, named by the analyzer
// option "resolve_formated_attribute_function", fills the template from the
// match context. A value that cannot be resolved disappears with its key.

#ifndef ZENTAK_DOMAIN_FORMATTED_ATTRIBUTES_H_
#define ZENTAK_DOMAIN_FORMATTED_ATTRIBUTES_H_

#include <string>

#include "document/attributes.h"
#include "document/context.h"

namespace qor {

class Blackboard;

// The plugin's text for one template, or "" when the template has no valid
// variable section (compiler::check_fstring_pattern), plugins are not
// allowed, or the plugin returns nothing. Makes `context` the thread's match
// context first. Errors the plugin reports are thrown.
std::string resolve_attribute(Blackboard& blackboard, std::string const& pattern,
                              runtime::Context const& context);

// Resolves, in order, every formatted value of `list` that has no text yet,
// then removes the pairs whose value could not be resolved (all formatted
// ones when the document does not allow plugins), keeping the order of the
// rest. Other values are left alone.
void resolve_attributes(Blackboard& blackboard, Attributes& list, runtime::Context const& context);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_FORMATTED_ATTRIBUTES_H_
