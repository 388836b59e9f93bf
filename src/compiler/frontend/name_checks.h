// Parser actions that check names while the grammars read them: concept and
// target names, attribute keys, part-of-speech tags and token properties.
// Several of them file an error and still accept, so that parsing goes on
// while the error marks the source as failed. Errors are filed at the line
// of the checked text, column 0, code 0.

#ifndef ZENTAK_COMPILER_FRONTEND_NAME_CHECKS_H_
#define ZENTAK_COMPILER_FRONTEND_NAME_CHECKS_H_

#include <string>

#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {
namespace parser {
namespace action {

// The group identifier written in `range`. Refused, with an error: the
// statement keywords (rule, lexicon, namespace, define), one-byte names and
// "zek::" names other than the built-in rule functions. A plugin URI
// ("::plugin::module::function") is accepted, with an error when no
// blackboard is bound or when it refuses plugin calls. Anything else passes.
bool check_concept_names(SourceRange const& range);

// The attribute key written in `range`. In strict mode a key with a byte
// other than "_" or a-z is filed. Always true.
bool check_attribute_key_names(SourceRange const& range);

// Whether `tag` is a tag of the part-of-speech table; files nothing.
bool is_valid_pos(std::string const& tag);

// The part-of-speech item written in `range`: an unknown tag is filed with
// the list of every tag in byte order, and refused.
bool is_valid_pos_iter(SourceRange const& range);

// `tag` when it is known; otherwise files, without a position, the tag and
// the table's tags one a line, and returns "".
std::string check_pos(std::string const& tag);

// The name of a "+name" token property: in strict mode a name that begins
// with an upper-case letter is refused.
bool is_valid_property(std::string const& property);

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_NAME_CHECKS_H_
