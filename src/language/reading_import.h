// Turning the result labels of the morphological lookups into the readings
// of a token. The labels follow one syntax across every lexicon resource of
// a language:
//
//   walk+V-Pres+3+Sg          stem "+" POS, then features, each after "+"
//   \#tag+Nn                  a leading backslash is dropped, so that a
//                             stem may begin with "#" or with a backslash
//   #house+Nn#boat+Nn-Sg      a compound: "#" and its parts, each written
//                             like a plain label
//   #+sep+x#door+Nn#bell+Nn   token properties "sep" and "x", then parts
//   #$doorbell#door+Nn#bell+Nn
//                             a head giving the compound's stem (or its
//                             stem and POS, "#$stem+POS#"), then parts
//
// A compound reading carries the feature "compound" ("clitic" when its last
// part has the POS "Clit") and its parts as components. Unless a head gives
// them, its stem is the concatenation of the non-clitic parts' stems and its
// POS that of the last non-clitic part.
//
// Malformed labels never throw: they are reported on standard error (the
// resources are broken, not the document) and the token gets what can be
// read (see import_result_in_token_obj).

#ifndef ZENTAK_LANGUAGE_READING_IMPORT_H_
#define ZENTAK_LANGUAGE_READING_IMPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "document/annotation.h"

namespace qor {

class LookupConditionInterface;

// Token flag: the token received a compound reading.
constexpr std::uint64_t kCompoundReadingFlag = 0x1;

// Appends the reading of `label` to `token` with `weight` (a compound
// reading always weighs 1.0).
//
// - A plain label without "+" adds nothing and writes "Internal Error:
//   Invalid dictionary entry.[<label>], missing + in output label to
//   separate the POS and the stem." to standard error.
// - A compound sets kCompoundReadingFlag. A compound part without "+"
//   becomes a component with POS "none" (stem "no_stem" when the part is
//   empty), gives the token the property "missing_pos" and writes "Error in
//   dictionary fst:[<label>], literal:[<literal>]. Missing Pos for
//   component:<part>" to standard error.
// - A compound without a non-clitic part, or whose head gives both stem and
//   POS, is invalid: its reading has the token's literal as stem, POS
//   "Nn-Std", no features and no components, and the token's property
//   "compound" is replaced by "invalid".
// - An empty head ("#$#") is ignored.
void import_result_in_token_obj(Token& token, std::string const& label, double weight);

// Replaces the readings of `token` by those of `labels`, each weighing
// 1 / labels.size(); sets Token::kTagFlag when the token's properties hold
// "tag". An empty list leaves the token unchanged.
void assign_afst_results_token_obj(Token& token, std::vector<std::string> const& labels);

// The same, keeping the readings the token has.
void append_afst_results_token_obj(Token& token, std::vector<std::string> const& labels);

// The same for a token of a document read back from JSON: when `labels`
// is not empty, `condition`'s action first (overwrite clears the token's
// properties and readings), then the shape properties of the literal
// again (add_properties), then the readings appended. An empty list leaves
// the token unchanged.
void append_afst_results_token_obj(Token& token, std::vector<std::string> const& labels,
                                   LookupConditionInterface const& condition);
// Adds to `into` the labels of `from` that it does not hold yet, in order;
// an empty `into` receives `from` as it is, duplicates included.
void merge_lookup_results(std::vector<std::string>& into, std::vector<std::string> const& from);

// Removes the readings of `token` whose features hold `feature`.
void remove_pos_with_morpho_syntax(Token& token, std::string const& feature);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_READING_IMPORT_H_
