// The rule profiler of a document, made when the document option "profiler"
// is on. Rule matching, the lexicon lookup and concept insertion report to
// it; the C API returns its report.

#ifndef ZENTAK_API_PROFILER_H_
#define ZENTAK_API_PROFILER_H_

namespace qor {
namespace profiler {

// Empty when made; filled while the document is processed.
class Profiler {
 public:
  virtual ~Profiler();
};

}  // namespace profiler
}  // namespace qor

#endif  // ZENTAK_API_PROFILER_H_
