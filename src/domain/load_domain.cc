#include "domain/load_domain.h"

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "domain/component_splitter.h"
#include "domain/domain_facade.h"
#include "domain/domain_info_keys.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"
#include "foundation/string_utils.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

struct DomainFiles {
  fs::path dom;
  fs::path dom_info;
};

bool file_exists(fs::path const& path) { return fs::exists(fs::status(path)); }

// False when no candidate of the name exists.
bool locate(std::vector<std::string> const& folders, std::string const& name, DomainFiles& files) {
  if (fs::is_directory(fs::status(name))) {
    files = {fs::path(name) / "domain.dom", fs::path(name) / "domain.dom_info"};
    return true;
  }
  bool const has_extension = string::ends_with(name, ".dom");
  if (has_extension && fs::is_regular_file(fs::status(name))) {
    files = {name, name + "_info"};
    return true;
  }
  std::string const base = has_extension ? name.substr(0, name.size() - 4) : name;
  for (std::string const& folder : folders) {
    fs::path const stem = fs::path(folder) / base;
    DomainFiles candidate{stem.string() + ".dom", stem.string() + ".dom_info"};
    if (file_exists(candidate.dom) || file_exists(candidate.dom_info)) {
      files = std::move(candidate);
      return true;
    }
  }
  return false;
}

nlohmann::json read_dom_info(fs::path const& file) {
  std::string const text = file::load(file.c_str());
  try {
    return nlohmann::json::parse(text);
  } catch (nlohmann::json::parse_error const& error) {
    throw Exception("Invalid dom_info file." + file.string() + ", invalid json:" + error.what());
  }
}

}  // namespace

bool load_domain(DomainFacade& facade, std::vector<std::string> const& folders,
                 std::string const& name) {
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
    out << "[domain]: load domain " << facade.get_sqlite_filename();
  });
  if (name.empty()) return true;

  DomainFiles files;
  if (!locate(folders, name, files)) {
    throw Exception("Cannot load domain (or dependency) " + name);
  }
  auto info = std::make_shared<nlohmann::json>(nlohmann::json{
      {domain_info::kDom, {{domain_info::kDomFilename, files.dom.string()}}},
      {domain_info::kDomInfo, nullptr}});
  if (fs::is_regular_file(fs::status(files.dom_info))) {
    (*info)[domain_info::kDomInfo] = read_dom_info(files.dom_info);
    (*info)[domain_info::kDom][domain_info::kDomInfoFilename] = files.dom_info.string();
  }
  facade.info = std::move(info);
  facade.sqlite_filename = files.dom.string();

  if (!file_exists(files.dom)) {
    wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
      out << "Domain file does not exists " << pipeline::quoted(files.dom);
    });
    return false;
  }
  facade.update_build_time();
  return true;
}

}  // namespace qor
