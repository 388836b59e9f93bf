#include "engine/engine_interface.h"

namespace qor {

Engine::~Engine() = default;

}  // namespace qor
