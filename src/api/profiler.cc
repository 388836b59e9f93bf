/*
 * This default profiler's hooks all do nothing and keep nothing, so its report holds no
 * statistics.
 */
#include "api/profiler.h"

namespace qor {
namespace profiler {

Profiler::~Profiler() = default;

void Profiler::hit(std::string const&, Concept const*) {}

void Profiler::init(DomainInterface*, RuleCollectionBase const&) {}

void Profiler::start(std::string const&) {}

void Profiler::stop(std::string const&) {}

}  // namespace profiler
}  // namespace qor
