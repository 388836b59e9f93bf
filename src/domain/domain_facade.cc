#include "domain/domain_facade.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/afst_file.h"

namespace qor {

DomainInterface::~DomainInterface() = default;

DomainFacade::DomainFacade(std::string name) : name_(std::move(name)) {}

DomainFacade::~DomainFacade() = default;

std::int64_t DomainFacade::touch() {
  std::int64_t const now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  last_access_.store(now, std::memory_order_release);
  return now;
}

void DomainFacade::update_build_time() {
  build_time_.store(file_time_seconds(sqlite_filename), std::memory_order_release);
}

}  // namespace qor
