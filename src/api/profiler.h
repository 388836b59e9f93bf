// The rule profiler of a document, made when the document option "profiler"
// is on. Rule matching, the lexicon lookup and concept insertion report to
// it; the C API returns its report.

#ifndef ZENTAK_API_PROFILER_H_
#define ZENTAK_API_PROFILER_H_

#include <string>

namespace qor {

class Concept;

namespace profiler {

// Empty when made; filled while the document is processed.
class Profiler {
 public:
  virtual ~Profiler();

  // Called by the profiling concept collector for every concept that a
  // rule's match inserted or updated. The hit statistics of the report are
  // kept by the full profiler; this one keeps none.
  virtual void hit(std::string const& rule_id, Concept const* concept);
};

}  // namespace profiler
}  // namespace qor

#endif  // ZENTAK_API_PROFILER_H_
