#include "api/profiler.h"

namespace qor {
namespace profiler {

Profiler::~Profiler() = default;

void Profiler::hit(std::string const&, Concept const*) {}

}  // namespace profiler
}  // namespace qor
