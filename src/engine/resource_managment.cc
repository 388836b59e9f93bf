#include "engine/resource_managment.h"

#include <utility>

namespace qor {

ResourceManagment::ResourceManagment(Engine* engine, std::string config)
    : engine_(engine), config_(std::move(config)) {}

void ResourceManagment::purge_languages(bool) {}

void ResourceManagment::purge_domains(bool) {}

}  // namespace qor
