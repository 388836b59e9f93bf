// Which concepts a domain exports: a set of concept names and patterns
// compiled into one expression that must match a whole concept name. A
// domain run clears the exported flag of the concepts its filter rejects;
// the API concept filter (api/concept_filter.h) does the same on behalf
// of a client.
//
// A filter is filled, then built once; after that it is only read, and
// threads may share it. Copies share the compiled expression.

#ifndef ZENTAK_DOMAIN_OUTPUT_FILTER_H_
#define ZENTAK_DOMAIN_OUTPUT_FILTER_H_

#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

namespace qor {

class Blackboard;
class Concept;
class DomainFacade;
class RegexFilter;

class OutputFilter {
 public:
  using const_iterator = std::set<std::string>::const_iterator;

  // Adds a concept name or a rule-language pattern (see foundation/zek_range.h).
  std::pair<const_iterator, bool> add(std::string const& name);

  const_iterator begin() const { return names_.begin(); }
  const_iterator end() const { return names_.end(); }
  bool empty() const { return names_.empty(); }

  // Compiles the names, joined by "|" in set order, into the expression.
  // Slashes around the joined text as a whole are dropped, so a single name
  // "/Pers.*/" is a pattern, while with several names the slashes stay part
  // of the expression. An invalid expression throws the range rewriting's
  // or the regular-expression library's error and keeps the earlier one.
  void build();

  // True when the filter has not been built, or when the whole name matches.
  bool has(std::string const& name) const;

 private:
  std::set<std::string> names_;
  std::shared_ptr<RegexFilter const> matcher_;
  // When every name is a whole alternative of the expression on its own
  // (the usual list of concept names), the names without pattern characters
  // are tested by equality, which gives what the expression gives, and the
  // expression holds only the others (null when there are none): matching
  // an alternation of a thousand names took longer than the rules.
  std::shared_ptr<std::unordered_set<std::string> const> literals_;
};

// The names of `text` split at "|" (a domain's "annotation_filter"
// option), not built: it passes every name. The domain is not consulted.
std::shared_ptr<OutputFilter> make_output_filter(std::shared_ptr<DomainFacade> const& domain,
                                                 std::string const& text);

// The names of `text` split at "|" when it holds one, else at ",", built.
OutputFilter make_output_filter(std::string const& text);

// Whether a concept is never returned to a client: a deleted one, or one
// whose name begins with ":" or "$".
bool do_not_return(Concept const& concept);

// Clears the exported flag of every concept of the document, in sentences
// and at the top level, that is not deleted and whose name the filter
// rejects. A filter without names changes nothing; no flag is ever set.
void filter_output_concepts(Blackboard& blackboard, OutputFilter const& filter);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_OUTPUT_FILTER_H_
