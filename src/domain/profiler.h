// The rule profiler of a document, made when the document option "profiler"
// is on. Rule matching times each rule under its id, the lexicon lookup each
// lexicon under "lexicon:<name>", and the profiling concept collector reports
// every concept a rule produced; report() renders the whole as JSON:
//
//   {"profile":{"matches":{"concept":{<uri>:{<text>:{"rules":[{"file","line"}]}}},
//                          "description":...},
//               "rules":{"description":...,
//                        "files":{<file>:{"locations":[{"hits","line","nanosec",
//                                                       "triggered"}]}}}}}
//
// Locations are sorted by elapsed time, equal times by key. A profiler
// belongs to the thread processing its document and has no lock.

#ifndef ZENTAK_DOMAIN_PROFILER_H_
#define ZENTAK_DOMAIN_PROFILER_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "foundation/profiler_interface.h"

namespace qor {

class Concept;
class DomainInterface;
struct RuleCollectionBase;

namespace profiler {

struct HitRuleInfo {
  std::string rule;  // a concept's "_rule" value
  bool operator<(HitRuleInfo const& other) const { return rule < other.rule; }
};

struct Hit {
  std::uint64_t count = 0;
  std::map<std::string, std::set<HitRuleInfo>> texts;
};

struct Info {
  std::string key;
  std::int64_t start = 0;  // system clock, nanoseconds
  double elapsed = 0.0;    // nanoseconds
  std::uint32_t triggered = 0;
  std::map<std::string, Hit> hits;
};

struct ParseRuleIDType {
  std::string file;
  std::int64_t line = 0;
  std::string rest;
};

class Profiler : public ProfilerInterface {
 public:
  void init(DomainInterface* domain, RuleCollectionBase const& collection) override;
  void start(std::string const& key) override;
  void stop(std::string const& key) override;
  void hit(std::string const& rule_id, Concept const* concept) override;
  std::string const& report() const override;
  void clear() override;

  // "rule_...$VOZ:<file id>__l<line>_<rest>" as the file (mapped through
  // the file names), line and rest; another text is a file of line 0.
  // A line without digits throws std::invalid_argument "stol".
  ParseRuleIDType parse_rule_id(std::string const& id) const;
  // "<file id>:<line>" with a known file id as its file and line; another
  // text is a file of line 0.
  ParseRuleIDType resolve_filename(std::string const& text) const;

 private:
  std::map<std::string, Info> infos_;
  std::map<std::string, Hit> matches_;
  std::map<std::string, std::string> file_names_;
  mutable std::string report_;
};

}  // namespace profiler
}  // namespace qor

#endif  // ZENTAK_DOMAIN_PROFILER_H_
