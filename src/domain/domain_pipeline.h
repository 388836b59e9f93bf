// Running a domain on an analysed document. A domain usually needs other
// domains first: the engine turns the requested name into its domain files
// in run order, and a qor::Domain runs that list on a document: the
// lexicons of every file first, then file by file the token encoding, the
// conjecture and rule clusters, the queued rule functions and the removal
// of intermediate concepts; last it marks the concepts the pipeline exports.
//
// A document remembers the domain files that have run on it, so a second
// pipeline sharing files with the first runs each shared file once, and
// running a pipeline again only marks the exports again.
//
// A qor::Domain is read-only after construction but for info(), so threads
// may run one pipeline on different documents; a document is used by one
// thread at a time.

#ifndef ZENTAK_DOMAIN_DOMAIN_PIPELINE_H_
#define ZENTAK_DOMAIN_DOMAIN_PIPELINE_H_

#include <memory>
#include <string>

#include "document/domain_collection.h"

namespace qor {

class Blackboard;
class DomainFacade;
class EngineInterface;
class IOptions;
class OutputFilter;

class Domain {
 public:
  // The pipeline of the domain that the engine names `description` (null
  // reads as ""), with the domain `options` (may be null):
  //   "cache" (default true) keeps the domain in the engine's store;
  //   "annotation_filter" names the concepts to export, "|" between names
  //   (each a pattern), ".*" for all.
  // Without "annotation_filter" the domain's information decides: its
  // "concepts" (".*" for all; a text of names separated by ","; a list or
  // object of names), else the domain's capture names. "Sentence" is always
  // exported. Throws qor::Exception "Cannot find domain file <name>" when
  // the engine's list lacks the domain; the engine's loading errors, the
  // JSON library's type error for a "concepts" element that is no text and
  // the filter's pattern errors pass through.
  Domain(std::shared_ptr<EngineInterface> const& engine, char const* description,
         std::shared_ptr<IOptions> const& options);
  virtual ~Domain();

  Domain(Domain const&) = delete;
  Domain& operator=(Domain const&) = delete;

  // Runs the domain files that have not run on the document yet (all of
  // them, or none when the requested one has run), marks the exported
  // concepts and empties the document's cached JSON. An error is written to
  // standard error after "Domain::process:" and rethrown; what was done
  // stays done, and the files that completed count as run.
  void process(Blackboard& blackboard) const;

  // The requested domain's information as compact JSON, with
  // "dom"/"run_order" the domain files' paths in run order. Valid until the
  // next info() on this object; not to be called from two threads at once.
  char const* info() const;

  std::string const& name() const { return name_; }
  // The requested domain's own file (never null once constructed).
  DomainFacade const& facade() const { return *main_facade_; }

 private:
  std::string name_;
  std::shared_ptr<DomainFacade> main_facade_;
  mutable std::string information_;
  std::shared_ptr<IOptions> options_;
  DomainCollection domains_;
  // Null: everything is exported.
  std::shared_ptr<OutputFilter> output_filter_;
};

// Encodes the document for the domain file, runs its "conjecture" clusters
// into the document's conjecture collector (made on first need), applies
// what they learnt and runs every other cluster. Always true.
bool domain_match_rules(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& facade);

// Whether the domain file has not run on the document yet.
bool needs_to_run_domain(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& facade);
// Records that the domain file has run on the document.
void domain_done_processing(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& facade);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_PIPELINE_H_
