#include "domain/domain_facade.h"

#include <utility>

namespace qor {

DomainInterface::~DomainInterface() = default;

DomainFacade::DomainFacade(std::string name) : name_(std::move(name)) {}

DomainFacade::~DomainFacade() = default;

}  // namespace qor
