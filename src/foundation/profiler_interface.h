// What the code that does a document's work tells its profiler (the
// implementation is domain/profiler.h): defined low, so that every floor
// that times work can call it.

#ifndef ZENTAK_FOUNDATION_PROFILER_INTERFACE_H_
#define ZENTAK_FOUNDATION_PROFILER_INTERFACE_H_

#include <string>

namespace qor {

class Concept;
class DomainInterface;
struct RuleCollectionBase;

namespace profiler {

class ProfilerInterface {
 public:
  // Announces a rule collection that has rules, before it is matched: its
  // rules are listed even when they never run. The file names that the
  // domain's side file ("<domain>.dom_inc") held when the domain loaded name
  // the rules' source files.
  virtual void init(DomainInterface* domain, RuleCollectionBase const& collection) = 0;
  // Time one piece of work under `key`; start counts a trigger, stop adds
  // the time since the last start (nothing for an unknown key).
  virtual void start(std::string const& key) = 0;
  virtual void stop(std::string const& key) = 0;
  // A concept inserted by the rule `rule_id`; concepts whose URI begins with
  // "$" are not counted.
  virtual void hit(std::string const& rule_id, Concept const* concept) = 0;
  // The report; valid until the next report() or the profiler's end. A JSON
  // error is rethrown as std::runtime_error "Exception: profiler: report ...".
  virtual std::string const& report() const = 0;
  // Forgets the timings and hits (not the matches or file names).
  virtual void clear() = 0;
  virtual ~ProfilerInterface();
};

}  // namespace profiler
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_PROFILER_INTERFACE_H_
