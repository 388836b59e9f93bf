/*
 * Defines the parts of the domain facade that are prepared lazily, and its time stamps. The
 * encoder's walk network and the rule source files are each built once under their own
 * std::call_once flag, so concurrent documents share a single result. The build and access times
 * sit in atomics, written with release and read with acquire, so readers on other threads see a
 * complete value.
 */
#include "domain/domain_facade.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "afst/fsm_store.h"
#include "domain/output_filter.h"
#include "language/lexicon_facade.h"
#include "matching/token_encoder.h"

namespace qor {

DomainInterface::~DomainInterface() = default;

EncoderFacade::EncoderFacade(std::shared_ptr<sqlite3> const& db, std::string const& name)
    : EncoderFacade(afst::serialization::get_fsm(db, name)) {}

EncoderFacade::EncoderFacade(std::shared_ptr<fst::StdVectorFst> network)
    : network(std::move(network)) {}

EncoderFacade::~EncoderFacade() = default;

idstrm::EncoderNetwork const& EncoderFacade::walk_network() const {
  // If the lambda throws, call_once leaves the flag unset and the next call retries. The network
  // is built from *network, which must not be null here.
  std::call_once(prepared_once_,
                 [this] { prepared_ = std::make_unique<idstrm::EncoderNetwork const>(*network); });
  return *prepared_;
}

DomainFacade::DomainFacade(std::string name) : name_(std::move(name)) {}

DomainFacade::~DomainFacade() = default;

std::int64_t DomainFacade::touch() {
  std::int64_t const now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  last_access_.store(now, std::memory_order_release);
  return now;
}

RuleSourceFiles const& DomainFacade::rule_source_files() const {
  std::call_once(rule_sources_once_, [this] {
    // build_version_ goes with the read so that the side file is used only while it still belongs
    // to the build that was loaded.
    rule_sources_ = read_rule_source_files(sqlite_filename, build_version_);
  });
  return rule_sources_;
}

void DomainFacade::update_build_time() { set_build_version(file_version(sqlite_filename)); }

void DomainFacade::set_build_version(FileVersion const& version) {
  build_version_ = version;
  // build_version_ is set before the atomic is published, so a reader that acquires the new time
  // also sees the matching version.
  build_time_.store(version.seconds, std::memory_order_release);
}

void DomainFacade::update_source_versions(std::string const& folder) {
  source_versions_ = qor::source_versions(folder);
}

std::uint32_t count_rule(DomainFacade const& facade) {
  std::uint32_t count = 0;
  for (auto const& cluster : facade.clusters) {
    // Each cluster's rule count is narrowed to 32 bits before it is added.
    count += static_cast<std::uint32_t>(cluster.second.rules.size());
  }
  return count;
}

}  // namespace qor
