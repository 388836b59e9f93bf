// "zek::rewrite": a rule replaces what the analysis produced for the tokens
// it matched. The call concept's attribute "_tokens" holds a JSON array;
// its k-th element describes the k-th token from the call's first token on
// (the walk may go past the call's span, within the sentence):
//   {"literal": "text",
//    "morphology": {"pos": "Noun", "stem": "x", "components": [{"pos": .., "stem": ..}]},
//    "properties": "p" | ["p", ...] | {"k": "p", ...}}
// Problems with the array are warnings on standard error, each the message
// followed by the JSON value concerned, without newline; they stop the
// rewrite and leave the call in place. A text that is not JSON, and a
// property that is not a string, throw the JSON library's error.

#ifndef ZENTAK_MATCHING_TOKEN_REWRITE_H_
#define ZENTAK_MATCHING_TOKEN_REWRITE_H_

#include <list>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "document/context.h"
#include "document/morph_data.h"

namespace qor {

// Replaces `readings` with the one reading (pos, stem, weight 1.0, with its
// components) that `morphology` describes; a morphology without string
// "pos" and "stem" leaves them unchanged, with a warning.
void add_morphdata(std::list<MorphData>& readings, nlohmann::json const& morphology);

struct RewriteHandler {
  std::string operator()(runtime::Context const& context) const;
};

}  // namespace qor

#endif  // ZENTAK_MATCHING_TOKEN_REWRITE_H_
