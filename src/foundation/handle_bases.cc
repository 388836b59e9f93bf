/*
 * Virtual destructors that let a handle delete a derived object through its base.
 */
#include "foundation/handle_bases.h"

namespace qor {
namespace api {

BlackboardInterface::~BlackboardInterface() = default;

AnalyzerInterface::~AnalyzerInterface() = default;

DomainInterface::~DomainInterface() = default;

}  // namespace api
}  // namespace qor
