#include "domain/lexicon_lookup.h"

namespace qor {

bool all_domains_lexicon_lookup(Blackboard&) { return false; }

}  // namespace qor
