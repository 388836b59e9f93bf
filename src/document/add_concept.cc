#include "document/add_concept.h"

namespace qor {

IAddConcept::~IAddConcept() = default;

}  // namespace qor
