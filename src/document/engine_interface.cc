/*
 * Gives the abstract engine interface its one out-of-line destructor definition.
 */
#include "document/engine_interface.h"

namespace qor {

EngineInterface::~EngineInterface() = default;

}  // namespace qor
