/*
 * Records per-key call counts and wall-clock durations, per-rule concept hit counts and, for each
 * concept URI and covered text, the set of rules that produced it, then renders all of it as one
 * JSON text. init seeds an entry for every rule of a collection and loads the map that turns file
 * ids inside rule ids into source paths. start and stop bracket one timing under a key, and stop
 * adds the difference to a running total. hit feeds both the per-rule hit table and the shared
 * matches table. report sorts the entries by accumulated time and keeps the dumped text in
 * report_, so the returned reference reflects the latest report call; clear empties only the
 * timing entries, not matches_ or the file names.
 */
#include "domain/profiler.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/annotation.h"
#include "document/annotation_string.h"
#include "document/attributes.h"
#include "domain/domain_facade.h"
#include "foundation/regex.h"
#include "matching/rule_cluster.h"
#include "matching/rule_interface.h"

namespace qor {
namespace profiler {
namespace {

// Nanoseconds since the system clock's epoch; stop subtracts two of these readings, so both ends
// of a bracket must come from this function.
std::int64_t now_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Regex const& rule_id_pattern() {
  // Built once on first use. Group 1 is the file id after "$VOZ:", group 2 the line text between
  // "__l" and the next "_", and group 3 the remainder. The lazy quantifiers stop groups 1 and 2 at
  // the first "__l" and the first "_" after it: "rule_x_$VOZ:0_geo.zek__l001_$GRUUID:a" gives
  // "0_geo.zek", "001" and "$GRUUID:a".
  static Regex const pattern(R"(rule_.*?\$VOZ:(.*?)__l(.*?)_(.*))", false);
  return pattern;
}

Regex const& location_pattern() {
  // The first group is greedy, so the split is at the last ':': "a:b:12" gives file "a:b" and line
  // "12".
  static Regex const pattern("(.*):(.*)", false);
  return pattern;
}

// try_emplace adds a default Info only when the key is absent, and only then copies the key into
// it, so an existing entry keeps its counts and times.
Info& entry(std::map<std::string, Info>& infos, std::string const& key) {
  auto const [place, added] = infos.try_emplace(key);
  if (added) place->second.key = key;
  return place->second;
}

}  // namespace

// With a null domain the file map stays empty and reports show raw file ids. insert keeps keys
// already present, so a second init does not replace an earlier mapping. Seeding every rule id
// makes rules that never fire appear in the report with zero counts.
void Profiler::init(DomainInterface* domain, RuleCollectionBase const& collection) {
  if (domain != nullptr) {
    RuleSourceFiles const& sources = domain->rule_source_files();
    file_names_.insert(sources.files.begin(), sources.files.end());
  }
  for (auto const& rule : collection.rules) {
    entry(infos_, rule->id());
  }
}

// Creates the entry for keys init never saw, such as lexicon keys. Every start is counted even
// without a matching stop, and a second start before stop overwrites the start time.
void Profiler::start(std::string const& key) {
  Info& info = entry(infos_, key);
  ++info.triggered;
  info.start = now_nanoseconds();
}

// A key never started is ignored. Elapsed times accumulate across brackets: runs of 300 ns and 200
// ns total 500.
void Profiler::stop(std::string const& key) {
  auto const info = infos_.find(key);
  if (info == infos_.end()) return;
  info->second.elapsed += static_cast<double>(now_nanoseconds() - info->second.start);
}

void Profiler::hit(std::string const& rule_id, Concept const* concept) {
  // rfind at position 0 tests for a '$' prefix, so concepts whose URI starts with '$' are not
  // counted.
  if (concept == nullptr || concept->uri.rfind('$', 0) == 0) return;
  Info& info = entry(infos_, rule_id);
  ++info.hits[concept->uri].count;
  // The text the concept covers, up to its end annotation, becomes the key that groups rules
  // producing the same concept on the same data.
  std::string text = get_annotation_string(
      RawPtrIterator(const_cast<Concept*>(concept)),
      RawPtrIterator(static_cast<Annotation*>(concept->end_annotation)));
  auto& rules = matches_[concept->uri].texts[std::move(text)];
  // Every "_rule" value of the concept is recorded; the set drops duplicates, so repeated hits by
  // one rule on one text count once.
  auto const values = concept->attributes.attributes.values("_rule");
  for (auto pair = values.first; pair != values.second; ++pair) {
    rules.insert(HitRuleInfo{to_string(pair->second)});
  }
}

void Profiler::clear() { infos_.clear(); }

ParseRuleIDType Profiler::parse_rule_id(std::string const& id) const {
  SMatch match;
  if (!rule_id_pattern().regex_search(id, match)) return {id, 0, {}};
  auto const file = file_names_.find(match[1].str);
  return {file != file_names_.end() ? file->second : match[1].str, std::stol(match[2].str),
          match[3].str};
}

ParseRuleIDType Profiler::resolve_filename(std::string const& text) const {
  SMatch match;
  if (location_pattern().regex_search(text, match)) {
    auto const file = file_names_.find(match[1].str);
    if (file != file_names_.end()) return {file->second, std::stol(match[2].str), {}};
  }
  return {text, 0, {}};
}

std::string const& Profiler::report() const {
  std::vector<Info const*> entries;
  entries.reserve(infos_.size());
  // The pointers stay valid because report only reads infos_.
  for (auto const& entry : infos_) entries.push_back(&entry.second);
  // infos_ is in key order, so a stable sort breaks ties by key.
  std::stable_sort(entries.begin(), entries.end(),
                   [](Info const* a, Info const* b) { return a->elapsed < b->elapsed; });
  try {
    nlohmann::json report;
    nlohmann::json& rules = report["profile"]["rules"];
    rules["files"] = nlohmann::json::object();
    rules["description"] =
        "timing/counts of the different rules,lexicons,api calls,anaphora and conjecture.";
    for (Info const* info : entries) {
      ParseRuleIDType const parsed = parse_rule_id(info->key);
      // operator[] creates the file entry on first use, so all keys parsed to one file share a
      // single "locations" array, in ascending elapsed order.
      nlohmann::json& file = rules["files"][parsed.file];
      if (!file.contains("locations")) file["locations"] = nlohmann::json::array();
      nlohmann::json hits = nlohmann::json::object();
      for (auto const& hit : info->hits) hits[hit.first] = {{"cnt", hit.second.count}};
      file["locations"].push_back({{"line", static_cast<std::uint64_t>(parsed.line)},
                                   {"triggered", static_cast<std::int64_t>(info->triggered)},
                                   {"nanosec", info->elapsed},
                                   {"hits", std::move(hits)}});
    }
    nlohmann::json& matches = report["profile"]["matches"];
    matches["concept"] = nlohmann::json::object();
    matches["description"] = "results of rules that matches the same data.";
    for (auto const& concept : matches_) {
      for (auto const& text : concept.second.texts) {
        // Only texts produced by two or more distinct rule values are listed, since these are the
        // rules matching the same data.
        if (text.second.size() < 2) continue;
        nlohmann::json& places = matches["concept"][concept.first][text.first]["rules"];
        places = nlohmann::json::array();
        for (HitRuleInfo const& rule : text.second) {
          ParseRuleIDType const place = resolve_filename(rule.rule);
          places.push_back(
              {{"file", place.file}, {"line", static_cast<std::uint64_t>(place.line)}});
        }
      }
    }
    // Kept in the mutable member so the returned reference outlives the call. Only JSON library
    // errors are rethrown as runtime_error; others, such as stol's, propagate unchanged.
    report_ = report.dump();
  } catch (nlohmann::json::exception const& error) {
    throw std::runtime_error(std::string("Exception: profiler: report ") + error.what());
  }
  return report_;
}

}  // namespace profiler
}  // namespace qor
