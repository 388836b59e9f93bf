#include "language/sentence_repair.h"

namespace qor {

void fix_sentences(Blackboard*) {}

}  // namespace qor
