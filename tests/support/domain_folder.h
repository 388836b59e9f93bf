// A resource folder of domain files for tests of the engine's domain
// registry: domain files without rules ("<name>.dom", holding only the
// builder's version and the empty tables every build writes) with their
// information files ("<name>.dom_info"),
// and engine options that search only this folder.

#ifndef ZENTAK_TESTS_SUPPORT_DOMAIN_FOLDER_H_
#define ZENTAK_TESTS_SUPPORT_DOMAIN_FOLDER_H_

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "afst/store.h"
#include "format/domain_file_keys.h"
#include "format/id_tables.h"
#include "format/table_rows.h"
#include "foundation/options.h"

namespace zentak_test {

class DomainFolder {
 public:
  // `folder` is made and taken in canonical form, as the engine and the
  // pipeline expansion give paths.
  explicit DomainFolder(std::filesystem::path const& folder) {
    std::filesystem::create_directories(folder);
    path_ = std::filesystem::canonical(folder);
  }

  std::filesystem::path const& path() const { return path_; }
  // "<folder>/<name>".
  std::string file(std::string const& name) const { return (path_ / name).string(); }

  // "<name>.dom" as a domain file without rules and, unless `dom_info` is empty,
  // "<name>.dom_info" with that JSON text. Returns the ".dom" path.
  std::string add(std::string const& name, std::string const& dom_info) const {
    std::string const dom = file(name + ".dom");
    make_store(dom);
    if (!dom_info.empty()) write(name + ".dom_info", dom_info);
    return dom;
  }
  // The same with {"dependencies": <dependencies>}.
  std::string add_with_dependencies(std::string const& name,
                                    std::string const& dependencies) const {
    return add(name, R"({"dependencies":)" + dependencies + "}");
  }

  void write(std::string const& name, std::string const& content) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(file(name), std::ios::binary) << content;
  }

  static void make_store(std::string const& path) {
    auto const db = qor::afst::serialization::open_file(path);
    qor::afst::serialization::create_cbf_table(db.get());
    std::string const version = "3.1.2";
    qor::afst::serialization::store_binary_data(
        db.get(), qor::compiler::domain_file::kSdkVersion, "", version.data(), version.size());
    namespace keys = qor::compiler::domain_file;
    for (char const* ids : {keys::kUniqTokenMap, keys::kUniqConceptMap, keys::kUniqCaptureMap}) {
      qor::afst::serialization::store_object(db.get(), ids, qor::compiler::Id2Info(), "");
    }
    qor::afst::serialization::store_object(db.get(), keys::kUniqConceptDefinitions,
                                           qor::compiler::AttributeCollectionMap(), "");
  }

  // Engine options with the installation root `root` and this folder as the
  // only resource folder.
  std::shared_ptr<qor::IOptions> options(std::filesystem::path const& root) const {
    auto options = std::make_shared<qor::Options>();
    options->add("root_path", root.string());
    options->add("dapset", path_.string());
    return options;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_DOMAIN_FOLDER_H_
