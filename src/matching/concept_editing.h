// Rule functions that change concepts other rules have produced:
// "zek::filter"/"zek::delete" remove concepts or some of their attributes,
// "zek::push_att" and "zek::inherit" copy attributes between concepts.
// Each takes the call context of a call concept, whose attributes are its
// arguments. A name pattern written between slashes ("/Pers.*/") is a
// regular expression that must match a whole name; any other text is an
// exact name.

#ifndef ZENTAK_MATCHING_CONCEPT_EDITING_H_
#define ZENTAK_MATCHING_CONCEPT_EDITING_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "document/annotation.h"
#include "document/annotation_filter.h"
#include "document/concept_attributes.h"
#include "document/context.h"

namespace qor {

// Accepts concepts whose uri equals the name byte for byte.
class EqualFilter : public BaseFilter {
 public:
  explicit EqualFilter(std::string name);

  // A concept of that uri, deleted or not.
  bool check(Annotation const* annotation) const override;
  // A concept of that uri that is not deleted.
  bool operator()(Annotation const* annotation) const override;
  bool operator()(std::string const& text) const override;
};

// A RegexFilter for a pattern between slashes, an EqualFilter for any other
// text. Null for an expression that does not compile, after writing
// "Could not parse regular expression. <message>:<pattern>" to standard
// error.
std::shared_ptr<BaseFilter> get_filter(std::string const& pattern);

// The first concept spanning exactly what `concept` spans that the filter
// accepts, looking forward from it, then backward; `concept` itself when
// none does. Null for null.
Concept* algin_to_top_sibling(std::shared_ptr<BaseFilter> const& filter, Concept* concept);

// The live concepts of exactly `uri` within concept's span (siblings of the
// same span standing before it included), in list order.
std::vector<Concept*> find_concepts(Concept* concept, std::string const& uri);

// Marks every concept of [begin, end) that the filter accepts deleted and
// filtered, with the concepts nested under it.
void delete_concept(std::shared_ptr<BaseFilter> const& filter, Annotation* begin, Annotation* end);

// Removes from each concept of [begin, end) that the filter accepts the
// pairs of the own list of `attributes` (the shared list is not read).
void delete_concept_attributes(std::shared_ptr<BaseFilter> const& filter, Annotation* begin,
                               Annotation* end, ConceptAttributes const& attributes);

// The number of attributes, own and shared, not counting "_rule" and
// "_domain".
std::size_t count_valid_attributes(ConceptAttributes const& attributes);

// Adds to `to` the attributes of `from` (own list, then shared list) whose
// key the pattern accepts; an empty pattern accepts every key, one that
// does not compile none.
void inherit_attributes(Concept const* from, Concept* to, std::string const& pattern);

// "zek::filter" and "zek::delete". With "concept" as its only argument
// ("_rule" and "_domain" aside) the call deletes the named concept of its
// span and the named live concepts inside it; with more arguments it only
// removes those attribute values from them. The call concept is marked
// deleted either way, unless "concept" is missing or does not compile.
struct FilterHandler {
  std::string operator()(runtime::Context const& context) const;
};

// "zek::push_att": copies the attributes ("attributes" names the keys) of
// the concept that "from" names on the call's span to every live concept
// that "to" names within the whole match. A concept definition's own "to"
// and "from" arguments come before the call concept's.
struct PushAttHandler {
  std::string operator()(runtime::Context const& context) const;
};

// "zek::inherit": copies the attributes of the first concept of exactly
// "from" to the first concept of exactly "to" within the call's span.
struct InheritAttHandler {
  std::string operator()(runtime::Context const& context) const;
};

}  // namespace qor

#endif  // ZENTAK_MATCHING_CONCEPT_EDITING_H_
