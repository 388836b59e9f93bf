#include "foundation/profiler_interface.h"

namespace qor {
namespace profiler {

ProfilerInterface::~ProfilerInterface() = default;

}  // namespace profiler
}  // namespace qor
