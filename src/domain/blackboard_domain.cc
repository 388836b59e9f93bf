// The document's current domain, and the source files of its rules that
// the domain's side file named when it loaded (for rule names with their
// file).

#include "document/blackboard.h"

#include <memory>

#include "afst/store.h"
#include "domain/domain_facade.h"

namespace qor {

void Blackboard::set_current_domain(std::shared_ptr<DomainFacade> const& domain) {
  current_domain = domain;
  if (!blackboard_options.rule_info || domain == nullptr) return;
  RuleSourceFiles const& sources = domain->rule_source_files();
  if (!sources.error.empty()) throw afst::serialization::FileFormatException(sources.error);
  // Ids known from an earlier domain keep their files.
  rule_files.insert(sources.files.begin(), sources.files.end());
}

}  // namespace qor
