#include "language/dictionary_lookup.h"

namespace qor {

void add_dictionary_lookup_information(Blackboard&) {}

}  // namespace qor
