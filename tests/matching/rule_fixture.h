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
#include "support/domfix/domain_layout.h"
#include "support/temp_dir.h"

namespace zentak_test {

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
