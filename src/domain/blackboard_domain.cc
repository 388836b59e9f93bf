// The document's current domain, and the source files of its rules that
// the domain's side file names (for rule names with their file).

#include "document/blackboard.h"

#include <memory>

#include "domain/domain_facade.h"

namespace qor {

void Blackboard::set_current_domain(std::shared_ptr<DomainFacade> const& domain) {
  current_domain = domain;
  if (!blackboard_options.rule_info || domain == nullptr) return;
  RuleSourceFiles const& sources = domain->rule_source_files();
  // Ids known from an earlier domain keep their files.
  rule_files.insert(sources.files.begin(), sources.files.end());
}

}  // namespace qor
