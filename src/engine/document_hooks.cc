#include "engine/document_hooks.h"

namespace qor {

bool open_document(Blackboard&) { return true; }

void close_document(Blackboard&) {}

}  // namespace qor
