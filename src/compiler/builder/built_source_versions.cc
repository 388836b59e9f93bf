#include "compiler/builder/built_source_versions.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "format/domain_file_keys.h"
#include "foundation/input_pool.h"
#include "foundation/json_limits.h"

namespace qor {
namespace compiler {
namespace {

namespace store = afst::serialization;
using nlohmann::json;

// An object of arrays of numbers.
constexpr int kNesting = 2;

// A version as stored: [device, inode, seconds, nanoseconds, size,
// change seconds, change nanoseconds]. Earlier builds stored the first
// five: such a version reads as none, and its source is parsed again.
constexpr std::size_t kStoredFields = 7;

json stored_form(FileVersion const& version) {
  return json::array({version.device, version.inode, version.seconds, version.nanoseconds,
                      version.size, version.change_seconds, version.change_nanoseconds});
}

// The version that `stored` holds in stored_form; none when it holds
// anything else.
std::optional<FileVersion> read_version(json const& stored) {
  if (!stored.is_array() || stored.size() != kStoredFields) return std::nullopt;
  for (json const& field : stored) {
    if (!field.is_number_integer()) return std::nullopt;
  }
  if (!stored[0].is_number_unsigned() || !stored[1].is_number_unsigned()) return std::nullopt;
  FileVersion version;
  version.device = stored[0].get<std::uint64_t>();
  version.inode = stored[1].get<std::uint64_t>();
  version.seconds = stored[2].get<std::int64_t>();
  version.nanoseconds = stored[3].get<std::int64_t>();
  version.size = stored[4].get<std::int64_t>();
  version.change_seconds = stored[5].get<std::int64_t>();
  version.change_nanoseconds = stored[6].get<std::int64_t>();
  return version;
}

}  // namespace

SourceVersions versions_of(InputPool const& pool) {
  SourceVersions versions;
  for (std::shared_ptr<IInputProvider> const& provider : pool.pending) {
    std::error_code error;
    std::filesystem::path const canonical = std::filesystem::canonical(provider->get_id(), error);
    if (error) continue;
    FileVersion const version = file_version(canonical.string());
    if (version.exists()) versions.emplace(canonical.string(), version);
  }
  return versions;
}

void record_versions(sqlite3* side, SourceVersions const& versions) {
  json table = json::object();
  for (auto const& [path, version] : versions) table[path] = stored_form(version);
  // A path that is not UTF-8 is stored with replacement characters: it
  // then matches no source, which is parsed again every time.
  std::string const text = table.dump(-1, ' ', false, json::error_handler_t::replace);
  store::store_binary_data(side, domain_file::kUniqSourceVersions, "", text.data(), text.size());
}

SourceChanges::SourceChanges(SourceVersions found, std::string const& side)
    : found_(std::move(found)) {
  json table;
  try {
    std::shared_ptr<sqlite3> const db = store::open_shared_db_read(side);
    if (!store::has_binary_data(db.get(), domain_file::kUniqSourceVersions)) return;
    std::vector<char> const data =
        store::get_binary_data(db.get(), domain_file::kUniqSourceVersions).second;
    if (!json_parse_within_nesting(std::string_view(data.data(), data.size()), kNesting, table)) {
      table = nullptr;
    }
  } catch (std::exception const&) {
    table = nullptr;
  }
  recorded_ = true;
  for (auto const& [path, version] : found_) {
    auto const recorded = table.find(path);
    std::optional<FileVersion> const was =
        recorded != table.end() ? read_version(*recorded) : std::nullopt;
    if (!was || *was != version) replaced_.insert(path);
  }
}

bool SourceChanges::recorded_unchanged(std::string const& canonical) const {
  return recorded_ && found_.count(canonical) != 0 && replaced_.count(canonical) == 0;
}

bool SourceChanges::parses(std::string const& canonical, bool newer) const {
  if (!recorded_) return newer;
  if (replaced_.count(canonical) != 0) return true;
  auto const found = found_.find(canonical);
  bool const whole_seconds = found == found_.end() || found->second.nanoseconds == 0;
  return whole_seconds && newer;
}

}  // namespace compiler
}  // namespace qor
