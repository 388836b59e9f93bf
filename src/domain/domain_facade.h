// One loaded domain file: its rules, lexicons, encoder, concept tables and
// settings, shared by the engine's cache and every document it is applied
// to. domain/load_domain.h fills it; after that it is read-only, apart from
// the atomic times, the exported concepts (which a pipeline's
// "annotation_filter" option replaces) and the information document.

#ifndef ZENTAK_DOMAIN_DOMAIN_FACADE_H_
#define ZENTAK_DOMAIN_DOMAIN_FACADE_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "afst/fst_fwd.h"
#include "domain/concept_definition.h"
#include "domain/rule_source_files.h"
#include "domain/source_versions.h"
#include "foundation/file_version.h"
#include "foundation/text_stream_type.h"
#include "matching/rule_cluster.h"

struct sqlite3;

namespace qor {

class OutputFilter;

namespace core {
class LexiconFacade;
}  // namespace core

class DomainInterface {
 public:
  // The path of the domain file.
  virtual std::string const& get_sqlite_filename() const = 0;
  // The name the engine caches the domain under.
  virtual std::string const& name() const = 0;
  // The source files of its rules, as the side file of the build it holds
  // names them (rule_source_files.h).
  virtual RuleSourceFiles const& rule_source_files() const = 0;
  virtual ~DomainInterface();
};

namespace idstrm {
class EncoderNetwork;
}  // namespace idstrm

// The token-encoder network of a domain file (matching/token_encoder.h says
// how it is read).
class EncoderFacade {
 public:
  // Reads the network stored under `name`; none when the file has no such
  // row. Errors of the store and of the network's format propagate.
  EncoderFacade(std::shared_ptr<sqlite3> const& db, std::string const& name);
  explicit EncoderFacade(std::shared_ptr<fst::StdVectorFst> network);
  ~EncoderFacade();

  EncoderFacade(EncoderFacade const&) = delete;
  EncoderFacade& operator=(EncoderFacade const&) = delete;

  // The network prepared for the token encoder, made on first use and then
  // shared by every document (thread-safe). Requires a network. Errors of
  // preparing it (std::out_of_range for a label without a symbol) propagate,
  // and the next call tries again.
  idstrm::EncoderNetwork const& walk_network() const;

  // Null when the domain file has no encoder. Not to be replaced after the
  // first walk_network().
  std::shared_ptr<fst::StdVectorFst> network;

 private:
  mutable std::once_flag prepared_once_;
  mutable std::unique_ptr<idstrm::EncoderNetwork const> prepared_;
};

class DomainFacade : public DomainInterface {
 public:
  // Bits of flags().
  static constexpr std::uint64_t kInstances = 1;
  static constexpr std::uint64_t kAnaphora = 2;

  // An empty facade, not loaded yet.
  explicit DomainFacade(std::string name);
  ~DomainFacade() override;

  DomainFacade(DomainFacade const&) = delete;
  DomainFacade& operator=(DomainFacade const&) = delete;

  std::string const& get_sqlite_filename() const override { return sqlite_filename; }
  std::string const& name() const override { return name_; }
  // Read from the side file when first asked for (thread-safe), and only
  // while the domain file is still build_version(): once another build has
  // replaced it, the side file at its name is that build's, and the rules
  // keep their short names, as they do when the side file cannot be read.
  RuleSourceFiles const& rule_source_files() const override;

  // Stores the current time (seconds since the Unix epoch) as the last
  // access and returns it.
  std::int64_t touch();
  // The time of the last touch(); -1 before the first.
  std::int64_t last_access() const { return last_access_.load(std::memory_order_acquire); }

  // The domain file's modification time in whole seconds since the Unix
  // epoch, -1 when there is no file: what the facade was loaded from.
  std::int64_t build_time() const { return build_time_.load(std::memory_order_acquire); }
  // The domain file's version at the same moment, by which a cache tells a
  // later build apart even within the second.
  FileVersion const& build_version() const { return build_version_; }
  // Takes build_time() and build_version() anew from the file named by
  // get_sqlite_filename(). Called while the facade is loaded, before it is
  // shared.
  void update_build_time();
  // The same from `version`, taken of the domain file before it was opened:
  // never newer than the build read, so a cache loads any later one.
  void set_build_version(FileVersion const& version);
  // The versions of the ".zek" files directly in the source folder the
  // domain was built from, as they were before the build read them; empty
  // for a domain loaded from its file.
  SourceVersions const& source_versions() const { return source_versions_; }
  // Takes source_versions() from `folder`. Called before the folder is
  // built, while the facade is loaded, before it is shared.
  void update_source_versions(std::string const& folder);

  // One lexicon per text stream ("entities_<stream>" rows).
  std::map<text_stream_type, std::shared_ptr<core::LexiconFacade>> lexicons;
  // Concept id -> name, and name -> id: the ids under which the domain's
  // rules know the concepts ("uniq_concept_map").
  std::map<std::uint32_t, std::string> concept_ids;
  std::map<std::string, std::uint32_t> concept_names;
  // Concept name -> what each added concept of the name receives.
  std::map<std::string, ConceptDefinition> concept_definitions;
  // Namespace (or scope) -> the concepts acted on after its rules ran.
  std::map<std::string, NamespaceAction> namespace_actions;
  // Null until loaded.
  std::unique_ptr<EncoderFacade> encoder;
  // (namespace loaded under, cluster) in match order.
  std::vector<std::pair<std::string, RuleCollectionBase>> clusters;

  // The domain information document: {"dom_info": <the ".dom_info" file's
  // content or null>, "dom": {"dom_filename", "dom_info_filename" when
  // there is an information file, "sdk_version", "rules", "concepts",
  // "lexicons" when the file describes them}}; null until loaded.
  std::shared_ptr<nlohmann::json> info;
  // The domain file; empty until loaded.
  std::string sqlite_filename;
  // The concepts the domain exports; null when it neither lists concepts
  // nor has capture names.
  std::shared_ptr<OutputFilter> exported_concepts;
  // Concepts that may not span a line feed (domain information "no_crlf").
  std::set<std::string> no_crlf_concepts;
  // kInstances and kAnaphora.
  std::uint64_t flags = 0;

 private:
  std::string name_;
  // Read and set while the engine purges and pipelines run.
  std::atomic<std::int64_t> build_time_{-1};
  FileVersion build_version_;
  SourceVersions source_versions_;
  std::atomic<std::int64_t> last_access_{-1};
  // Few runs name their rules: a load leaves the side file unread.
  mutable std::once_flag rule_sources_once_;
  mutable RuleSourceFiles rule_sources_;
};

// The number of rules over all clusters.
std::uint32_t count_rule(DomainFacade const& facade);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_FACADE_H_
