/*
 * Builds and runs a domain pipeline. The constructor asks the engine for the domain files in run
 * order, picks out the requested one by name and settles which concepts are exported. process runs
 * each file that has not run on the document yet through lexicon lookup, encoding, rule matching
 * and cleanup, then marks the exports. The document's set of finished file names, filled by
 * domain_done_processing and read by needs_to_run_domain, keeps a file from running twice on one
 * document. info reports the requested file's information with the run order added.
 */
#include "domain/domain_pipeline.h"

#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/blackboard.h"
#include "document/debug_printer.h"
#include "document/engine_interface.h"
#include "domain/domain_cleanup.h"
#include "domain/domain_facade.h"
#include "domain/domain_info.h"
#include "domain/domain_info_keys.h"
#include "domain/lexicon_lookup.h"
#include "domain/output_filter.h"
#include "entities/conjecture.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "foundation/split_join.h"
#include "matching/encode_stream.h"
#include "matching/match_driver.h"
#include "matching/rule_cluster.h"
#include "matching/rule_functions.h"

namespace qor {
namespace {

using nlohmann::json;

constexpr char kAnnotationFilter[] = "annotation_filter";
constexpr char kCache[] = "cache";
// As a whole filter or "concepts" value, this text drops the filter, so that every concept is
// exported.
constexpr char kEverything[] = ".*";

// The "concepts" of the domain's information, or null when it lists none.
json const* listed_concepts(DomainFacade const& facade) {
  // Each level must be a JSON object. A missing info or any other JSON form reads as no list
  // rather than raising a type error.
  if (facade.info == nullptr || !facade.info->is_object()) return nullptr;
  auto const dom_info = facade.info->find(domain_info::kDomInfo);
  if (dom_info == facade.info->end() || !dom_info->is_object()) return nullptr;
  auto const concepts = dom_info->find(domain_info::kConcepts);
  return concepts == dom_info->end() ? nullptr : &*concepts;
}

void print_annotations(Blackboard const& blackboard, std::string const& name) {
  // The header and its 58 dashes are printed even when the document has no annotations.
  std::cout << "Domain: " << name << "\n" << std::string(58, '-') << std::endl;
  if (blackboard.annotations == nullptr) return;
  RawAnnotationPrinter printer(std::cout);
  printer.visit(*blackboard.annotations);
  std::cout.flush();
}

}  // namespace

Domain::Domain(std::shared_ptr<EngineInterface> const& engine, char const* description,
               std::shared_ptr<IOptions> const& options)
    : name_(engine->get_domain_filename(description != nullptr ? description : "")),
      options_(options),
      output_filter_(std::make_shared<OutputFilter>()) {
  wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
    out << "load domain:" << name_ << " options: " << options_;
  });
  // Without options the domain is cached. With options, only an explicit false for "cache" turns
  // caching off.
  bool const cache = options_ == nullptr || options_->get_bool(kCache, true);
  domains_ = engine->get_domains(name_, cache);
  for (auto const& [name, facade] : domains_) {
    // The requested file is found by exact name among the returned files. If it is absent,
    // main_facade_ stays null and the next check throws.
    if (name == name_) {
      main_facade_ = facade;
      break;
    }
  }
  if (main_facade_ == nullptr) throw Exception("Cannot find domain file " + name_);

  // Added first, so "Sentence" is exported under every filter; a null filter exports it anyway.
  output_filter_->add(domain_info::kSentence);
  if (options_ != nullptr && options_->has(kAnnotationFilter)) {
    // The pipeline's own filter: writing the shared facade's exported
    // concepts would change what every other pipeline of the domain exports,
    // and race with those running.
    std::string const filter = options_->get(kAnnotationFilter);
    // Only an exact ".*" drops the filter. In "a|.*" the ".*" is added as one pattern among
    // others.
    if (filter == kEverything) {
      output_filter_ = nullptr;
    } else {
      std::vector<std::string> names;
      string::split_vector(names, filter, '|', true);
      for (std::string const& name : names) output_filter_->add(name);
    }
  } else if (json const* const listed = listed_concepts(*main_facade_)) {
    if (listed->is_string() && listed->get_ref<std::string const&>() == kEverything) {
      output_filter_ = nullptr;
    } else {
      core::add_listed_concepts(*listed, *output_filter_);
    }
  } else if (main_facade_->exported_concepts != nullptr) {
    for (std::string const& name : *main_facade_->exported_concepts) output_filter_->add(name);
  }
  // The filter is built once, after every name is added; with a null filter there is nothing to
  // build.
  if (output_filter_ != nullptr) output_filter_->build();
}

Domain::~Domain() = default;

void Domain::process(Blackboard& blackboard) const {
  try {
    // When the requested file has already run, nothing runs and only the exports are marked again.
    // For example, after pipeline A over files [x, y], pipeline B over [x, z] on the same document
    // runs only z.
    if (needs_to_run_domain(blackboard, main_facade_)) {
      blackboard.domain_files = domains_;
      all_domains_lexicon_lookup(blackboard);
      for (auto const& [name, facade] : domains_) {
        if (!needs_to_run_domain(blackboard, facade)) continue;
        facade->touch();
        // Ids are per domain, so the previous file's ids must go before this file encodes the
        // document.
        clear_encoded_stream(blackboard);
        blackboard.set_current_domain(facade);
        domain_match_rules(blackboard, facade);
        apply_delayed_functions(blackboard);
        if (blackboard.dbg["print_annotations"]) print_annotations(blackboard, name);
        remove_intermediate_concepts(blackboard);
        purge_deleted_concepts(blackboard);
        // A file is recorded only after all its steps succeed. A file whose steps throw stays
        // unrecorded.
        domain_done_processing(blackboard, facade);
      }
    }
    mark_output_concepts_as_import(blackboard, output_filter_);
    // The export marks may have changed in either case, so the JSON a
    // client was given no longer holds.
    blackboard.json_buffer.clear();
    // The requested file is usually in domains_ already, and recording its name again changes
    // nothing.
    domain_done_processing(blackboard, main_facade_);
  } catch (std::exception const& error) {
    std::cerr << "Domain::process:" << error.what() << "\n";
    throw;
  }
}

char const* Domain::info() const {
  // The info is copied, so adding the run order leaves the shared facade's information untouched.
  json document = main_facade_->info != nullptr ? *main_facade_->info : json();
  if (!domains_.empty()) {
    json run_order = json::array();
    for (auto const& entry : domains_) run_order.push_back(entry.second->get_sqlite_filename());
    document[domain_info::kDom][domain_info::kRunOrder] = std::move(run_order);
  }
  // The text is kept in a member so that the returned pointer outlives the call; the next call
  // overwrites it.
  information_ = document.dump();
  return information_.c_str();
}

bool domain_match_rules(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& facade) {
  wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
    out << "Component : domain match_rules" << facade->get_sqlite_filename();
  });
  encode_stream(blackboard, facade);
  // The collector is made once per document and reused by the files that run after this one.
  if (blackboard.conjecture_collector == nullptr) {
    blackboard.conjecture_collector = create_conjecture_collector(blackboard);
  }
  // Clusters named "conjecture" feed the collector first, and apply_conjecture applies what they
  // found before any other cluster matches.
  for (auto const& entry : facade->clusters) {
    RuleCollectionBase const& collection = entry.second;
    if (collection.name == domain_info::kConjecture) {
      match_ids(blackboard, facade, collection, *blackboard.conjecture_collector);
    }
  }
  apply_conjecture(blackboard);
  match_ids(blackboard, facade, all_namespace_except_conjecture());
  return true;
}

bool needs_to_run_domain(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& facade) {
  // Files are keyed by their store file name, so two facades over the same file count as one.
  return blackboard.domains_done.count(facade->get_sqlite_filename()) == 0;
}

void domain_done_processing(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& facade) {
  blackboard.domains_done.insert(facade->get_sqlite_filename());
}

}  // namespace qor
