// Rule objects of one-rule domain files written by domfix, for the tests of
// the rule facades and matchers.

#ifndef ZENTAK_TESTS_MATCHING_RULE_FIXTURE_H_
#define ZENTAK_TESTS_MATCHING_RULE_FIXTURE_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "afst/store.h"
#include "document/annotation.h"
#include "matching/backtracking_matcher.h"
#include "matching/rule_facade.h"
#include "support/domfix/domain_layout.h"
#include "support/temp_dir.h"

namespace zentak_test {

// A compact picture of an annotation: a token's literal, "<uri" for a
// concept, ">" for an end marker, "$" for the end of the sentence. (A
// sentence begins with its "Sentence" concept and ends with its marker.)
inline std::string name(qor::Annotation const* a) {
  if (a == nullptr) return "null";
  switch (a->type) {
    case qor::Annotation::kToken:
      return static_cast<qor::Token const*>(a)->literal;
    case qor::Annotation::kConcept:
      return "<" + static_cast<qor::Concept const*>(a)->uri;
    case qor::Annotation::kEndAnnotation:
      return ">";
    default:
      return "$";
  }
}

// The paths as "[label@annotation ...]", labels in hexadecimal.
inline std::string paths(qor::matcher::MatcherInterface& m) {
  std::string out;
  char label[16];
  for (auto const& path : m.matches()) {
    out += "[";
    for (auto const& [annotation, l] : path) {
      std::snprintf(label, sizeof label, "%x", l);
      out += std::string(label) + "@" + name(annotation) + " ";
    }
    out += "]";
  }
  return out;
}

class RuleFiles {
 public:
  // Writes `layout` alone into a new domain file and opens it.
  std::shared_ptr<sqlite3> write(domfix::RuleLayout const& layout) {
    domfix::DomainLayout domain;
    domain.rules = {layout};
    std::string const path = dir_.file("r" + std::to_string(files_++) + ".dom");
    domfix::write_domain(domain, path);
    dbs_.push_back(qor::afst::serialization::open_file(path));
    return dbs_.back();
  }

  // The rule object of `layout`, as the domain loader makes it.
  std::shared_ptr<qor::RuleInterface> rule(domfix::RuleLayout const& layout) {
    auto db = write(layout);
    return qor::make_rule(db, layout.rule_key(), layout.attributes());
  }

  std::shared_ptr<qor::RuleInterface> rule(std::string const& network,
                                           std::string const& bitset = "") {
    domfix::RuleLayout layout;
    layout.network = network;
    layout.bitset = bitset;
    return rule(layout);
  }

 private:
  TempDir dir_;
  int files_ = 0;
  std::vector<std::shared_ptr<sqlite3>> dbs_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_MATCHING_RULE_FIXTURE_H_
