#include "entities/anaphora.h"

namespace qor {
namespace anaphora {

void apply(Blackboard*) {}

}  // namespace anaphora
}  // namespace qor
