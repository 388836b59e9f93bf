// Rule objects of one-rule domain files written by domfix, for the tests of
// the rule facades and matchers.

#ifndef ZENTAK_TESTS_MATCHING_RULE_FIXTURE_H_
#define ZENTAK_TESTS_MATCHING_RULE_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "afst/store.h"
#include "matching/backtracking_matcher.h"
#include "matching/rule_facade.h"
#include "support/domfix/domain_spec.h"
#include "support/temp_dir.h"

namespace zentak_test {

class RuleFiles {
 public:
  // Writes `spec` alone into a new domain file and opens it.
  std::shared_ptr<sqlite3> write(domfix::RuleSpec const& spec) {
    domfix::DomainSpec domain;
    domain.rules = {spec};
    std::string const path = dir_.file("r" + std::to_string(files_++) + ".dom");
    domfix::write_domain(domain, path);
    dbs_.push_back(qor::afst::serialization::open_file(path));
    return dbs_.back();
  }

  // The rule object of `spec`, as the domain loader makes it.
  std::shared_ptr<qor::RuleInterface> rule(domfix::RuleSpec const& spec) {
    auto db = write(spec);
    return qor::make_rule(db, spec.rule_key(), spec.attributes());
  }

  std::shared_ptr<qor::RuleInterface> rule(std::string const& network,
                                           std::string const& bitset = "") {
    domfix::RuleSpec spec;
    spec.network = network;
    spec.bitset = bitset;
    return rule(spec);
  }

 private:
  TempDir dir_;
  int files_ = 0;
  std::vector<std::shared_ptr<sqlite3>> dbs_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_MATCHING_RULE_FIXTURE_H_
