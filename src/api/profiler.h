// The rule profiler of a document, made when the document option "profiler"
// is on. Rule matching, the lexicon lookup and concept insertion report to
// it; the C API returns its report.

#ifndef ZENTAK_API_PROFILER_H_
#define ZENTAK_API_PROFILER_H_

#include <string>

namespace qor {

class Concept;
class DomainInterface;
struct RuleCollectionBase;

namespace profiler {

// Empty when made; filled while the document is processed.
class Profiler {
 public:
  virtual ~Profiler();

  // Called by the profiling concept collector for every concept that a
  // rule's match inserted or updated. The hit statistics of the report are
  // kept by the full profiler; this one keeps none.
  virtual void hit(std::string const& rule_id, Concept const* concept);

  // Announces a rule collection that has rules, before it is matched on the
  // document.
  virtual void init(DomainInterface* domain, RuleCollectionBase const& collection);
  // Time one named piece of work: a rule's matching and insertions under
  // the rule id, a domain file's lexicon lookup under "lexicon:" and the
  // file's path. This profiler keeps no times.
  virtual void start(std::string const& name);
  virtual void stop(std::string const& name);
};

}  // namespace profiler
}  // namespace qor

#endif  // ZENTAK_API_PROFILER_H_
