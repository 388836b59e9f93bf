// Questions about the readings and properties of a token, asked by sentence
// analysis, disambiguation, tagging and the renderings of the document
// model. All read only.

#ifndef ZENTAK_LANGUAGE_TOKEN_PREDICATES_H_
#define ZENTAK_LANGUAGE_TOKEN_PREDICATES_H_

#include <string>

#include "document/annotation.h"

namespace qor {

// True when the token's property set holds `name`, or the feature list of
// any of its readings does.
bool has_property(Token const& token, std::string const& name);
// The same test, under the name lookup conditions use.
bool has_token_property(Token const& token, std::string const& name);

// True when one of the token's readings has a part of speech of the root
// class `root_id` (a number of language::pos_table::get_root_pos_id): its
// number with the lower 16 bits cleared equals `root_id`. False for a token
// without readings.
bool has_pos(Token const* token, unsigned const& root_id);

// True when the part of speech of one of the token's readings begins with
// `prefix` ("Prop-Gen" holds for "Prop-Gen-Sg"). False for a token without
// readings.
bool has_pos(Token const* token, std::string const& prefix);

// As has_pos, but the readings of a compound's parts count too: a reading
// matches when it does itself or one of its direct components does.
bool has_pos_components(Token const* token, unsigned const& root_id);
bool has_pos_components(Token const* token, std::string const& prefix);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_TOKEN_PREDICATES_H_
