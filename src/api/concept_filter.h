// Concept filters built from a text of names: a results-writer filter
// (FilterConceptInterface) over an output filter, and the API concept filter, a C API
// handle with which a client limits the concepts of its results to the
// ones it names.
//
//   auto* filter = new qor::Filter("Person,City");  // or "Person|City"
//   filter->process(blackboard);   // others lose the exported flag
//   filter->release();

#ifndef ZENTAK_API_CONCEPT_FILTER_H_
#define ZENTAK_API_CONCEPT_FILTER_H_

#include <memory>
#include <string>

#include "api/json_filters.h"
#include "api/object.h"
#include "domain/output_filter.h"

namespace qor {

class SetFilter : public FilterConceptInterface {
 public:
  explicit SetFilter(OutputFilter const& filter) : filter_(filter) {}

  bool has(std::string const& name) const { return filter_.has(name); }
  // Leaves out what do_not_return() names and, when the filter has names,
  // every concept whose name it rejects.
  bool operator()(Concept const& concept) const override;

  OutputFilter const& filter() const { return filter_; }

 private:
  OutputFilter filter_;
};

class Filter : public api::Object {
 public:
  static constexpr api::HandleKind kKind = api::HandleKind::filter;

  // The names of `text` (make_output_filter(text)). Throws as
  // OutputFilter::build for an invalid pattern.
  explicit Filter(std::string const& text);
  ~Filter() override;

  // Empties the document's cached JSON and clears the exported flag of the
  // concepts the filter rejects (filter_output_concepts).
  void process(Blackboard& blackboard) const;
  // The names joined by "|" in byte order; "" without names.
  std::string info() const;

 private:
  std::shared_ptr<SetFilter> set_filter_;
};

}  // namespace qor

#endif  // ZENTAK_API_CONCEPT_FILTER_H_
