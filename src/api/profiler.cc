#include "api/profiler.h"

namespace qor {
namespace profiler {

Profiler::~Profiler() = default;

}  // namespace profiler
}  // namespace qor
