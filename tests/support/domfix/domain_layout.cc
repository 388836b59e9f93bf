/*
 * Writes compiled domain stores from DomainLayout descriptions and builds the fixture layouts the
 * tests share. write_domain drives everything: it makes a new store, writes the version and id
 * tables, then the encoder, the lexicon tries, each rule's network and pre-filter rows, and the
 * raw rows. After that it writes the side and information files. Networks are parsed from their
 * text notation by network(). Rule rows are keyed by RuleLayout::id. When captures, groups or tlb
 * are not set, their attribute values are read back from the parsed networks.
 */
#include "support/domfix/domain_layout.h"

#include <fst/vector-fst.h>

#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "format/table_rows.h"
#include "support/domfix/net_text.h"
#include "support/domfix/trie.h"

namespace domfix {
namespace {

namespace store = qor::afst::serialization;
namespace keys = qor::compiler::domain_file;

// The part after the last slash, or the whole path when it has none: "rules/geo.zek" gives
// "geo.zek".
std::string file_name(std::string const& path) {
  std::size_t const slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file index printed in hex, then "_" and the bare file name: index 26 and "x/geo.zek" give
// "1a_geo.zek".
std::string file_id(RuleLayout const& rule) {
  std::ostringstream id;
  id << std::hex << rule.file_index << "_" << file_name(rule.file);
  return id.str();
}

// Decimal numbers joined by commas, with no trailing comma; an empty vector gives "", so the row
// reads "captures=;" with nothing between.
std::string joined(std::vector<std::uint32_t> const& numbers) {
  std::string text;
  for (std::uint32_t n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

// The low 24 bits of the network's labels of the given kinds, ascending.
std::vector<std::uint32_t> ids_of(std::string const& layout, std::set<std::uint32_t> const& kinds) {
  // A set, so labels repeated on several arcs (a capture's begin on parallel paths) count once and
  // come out sorted.
  std::set<std::uint32_t> ids;
  auto const net = network(layout);
  for (int s = 0; s < net->NumStates(); ++s) {
    for (fst::ArcIterator<fst::StdVectorFst> arc(*net, s); !arc.Done(); arc.Next()) {
      auto const label = static_cast<std::uint32_t>(arc.Value().ilabel);
      // The top byte selects the label kind and the low 24 bits are the number, so "cap:4"
      // contributes 4.
      if (kinds.count(label & 0xFF000000u) != 0) ids.insert(label & 0x00FFFFFFu);
    }
  }
  return {ids.begin(), ids.end()};
}

// An empty pre-filter is parsed as one final start state with no arcs; bitset_attributes then
// finds no start arcs and writes {"tlb":[]}.
std::shared_ptr<fst::StdVectorFst> bitset_network(RuleLayout const& rule) {
  return network(rule.bitset.empty() ? "final 0" : rule.bitset);
}

// Each entry is one path of the trie: its text's characters as input with no output, then its
// outputs on eps input. Those outputs are one symbol per byte of the canonical form plus "+", then
// the uri, then "@" and the attribute list as one symbol. Text "NY", canonical "ny", uri "City"
// gives N:eps Y:eps eps:n eps:y eps:+ eps:City. The trie merges shared prefixes.
std::shared_ptr<fst::StdVectorFst> lexicon_network(std::vector<LexiconEntry> const& entries) {
  std::vector<detail::SymbolPath> paths;
  for (auto const& entry : entries) {
    detail::SymbolPath path;
    for (auto& character : detail::characters(entry.text)) path.emplace_back(character, "eps");
    if (!entry.canonical.empty()) {
      for (char byte : entry.canonical) path.emplace_back("eps", std::string(1, byte));
      path.emplace_back("eps", "+");
    }
    path.emplace_back("eps", entry.uri);
    if (!entry.attributes.empty()) {
      std::ostringstream attributes;
      attributes << "@" << entry.attributes;
      path.emplace_back("eps", attributes.str());
    }
    paths.push_back(std::move(path));
  }
  return detail::trie(paths);
}

void write_lexicons(DomainLayout const& layout, std::shared_ptr<sqlite3> const& db) {
  // No lexicons at all means neither "entities_" rows nor a "lexicon_info" row.
  if (layout.lexicons.empty()) return;
  nlohmann::json info = {{"entries", 0}};
  for (auto const& lexicon : layout.lexicons) {
    store::store_fsm(*lexicon_network(lexicon.second), db, keys::kEntitiesPrefix + lexicon.first,
                     "input=" + lexicon.first);
    // A stream with no entries still gets its "entities_<stream>" row, but no count in the info.
    if (lexicon.second.empty()) continue;
    info[lexicon.first] = lexicon.second.size();
    info["entries"] = info["entries"].get<std::size_t>() + lexicon.second.size();
  }
  // Every stream was empty: the counts would all be zero, so "lexicon_info" is left out.
  if (info["entries"] == 0) return;
  std::string const text = info.dump();
  store::store_binary_data(db.get(), keys::kLexiconInfo, "", text.data(), text.size());
}

// The side store sits at the domain path plus "_inc" (geo.dom becomes geo.dom_inc). It is removed
// first so that it is a new store. emplace keeps the first mapping of a key, so rules sharing a
// source file add it once.
void write_side_file(DomainLayout const& layout, std::filesystem::path const& path) {
  qor::compiler::StringStringMap files;
  for (auto const& rule : layout.rules) {
    files.emplace(file_id(rule), rule.file);
    files.emplace(debug_id(rule.file), rule.file);
  }
  std::filesystem::path side = path;
  side += "_inc";
  std::filesystem::remove(side);
  auto const db = store::open_file(side);
  store::create_cbf_table(db.get());
  store::store_object(db.get(), keys::kUniqId2FilenameMap, files, "");
}

}  // namespace

std::string RuleLayout::id() const {
  std::ostringstream id;
  for (auto const& name : namespaces) id << name << "_";
  id << "$VOZ:" << file_id(*this) << "__l" << std::setw(3) << std::setfill('0') << line << "_";
  if (!group.empty()) id << "$GRUUID:" << group << "-" << group_counter << "_";
  id << identity;
  return id.str();
}

// With nothing set, new_york_rule's network yields captures=4 from cap:4 and an empty groups list,
// because it has no concept labels.
std::string RuleLayout::attributes() const {
  std::vector<std::uint32_t> const capture_ids =
      captures ? *captures : ids_of(network, {kCaptureBegin});
  std::vector<std::uint32_t> const group_ids =
      groups ? *groups : ids_of(network, {kConcept, kConceptBegin});
  return "captures=" + joined(capture_ids) + ";groups=" + joined(group_ids) +
         ";;debug_info=" + debug_id(file) + ":" + std::to_string(line) +
         ";rt=" + std::to_string(rt);
}

std::string RuleLayout::bitset_attributes() const {
  std::vector<std::uint32_t> labels;
  // A given tlb is written as is, even empty. Otherwise the labels come from the start state's
  // arcs in arc order, duplicates kept. people's full pre-filter gives the labels of tk:1 and
  // tk:2.
  if (tlb) {
    labels = *tlb;
  } else {
    auto const net = bitset_network(*this);
    for (fst::ArcIterator<fst::StdVectorFst> arc(*net, net->Start()); !arc.Done(); arc.Next()) {
      labels.push_back(static_cast<std::uint32_t>(arc.Value().ilabel));
    }
  }
  return nlohmann::json{{"tlb", labels}}.dump();
}

RuleLayout new_york_rule() {
  RuleLayout rule;
  rule.namespaces = {"grammar"};
  rule.file = "geo.zek";
  rule.line = 1;
  rule.identity = "rule:City{lNewllYorkl}";
  rule.network = "0 1 cap:4\n1 2 tk:1\n2 3 tk:2\n3 4 capend:4\nfinal 4";
  rule.bitset = "0 1 tk:1\n1 2 tk:2\nfinal 2";
  rule.rt = 2;
  return rule;
}

RuleLayout anaphora_rule(int line, std::string const& literal, std::uint32_t id,
                         std::string const& attributes) {
  RuleLayout rule;
  rule.namespaces = {"anaphora"};
  rule.file = "geo.zek";
  rule.line = line;
  rule.identity = "rule:anaphora{l" + literal + "l}";
  std::string const token = "tk:" + std::to_string(id);
  // The attribute text goes after "sym:@" as one symbol following the capture's end. rt stays at
  // the default 1, and there is no group row unless the network has concept labels.
  rule.network = "0 1 cap:9\n1 2 " + token + "\n2 3 capend:9\n3 4 sym:@" + attributes + "\nfinal 4";
  rule.bitset = "0 1 " + token + "\nfinal 1";
  return rule;
}

DomainLayout geo_domain() {
  DomainLayout layout;
  for (auto const& [literal, id] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"New", 1}, {"York", 2}, {"Zorvex", 7}, {"John", 10}, {"Boom", 11}, {"he", 12},
           {"it", 13}, {"Mary", 14}}) {
    EncoderPath path;
    path.literal = literal;
    path.id = id;
    layout.encoder.push_back(path);
  }
  layout.concepts = qor::compiler::Id2Info{
      {"Person", {3}}, {"City", {4}}, {"$tmp", {5}}, {"::python::m::boom", {6}},
      {"zek::anaphora", {9}}};
  // Capture numbers equal concept numbers, so the capture table is a copy of the concept table.
  layout.captures = layout.concepts;

  RuleLayout city = new_york_rule();
  city.identity = "rule:$tmp{City{lNewllYorkl}}";
  city.network =
      "0 1 cap:5\n1 2 cap:4\n2 3 tk:1\n3 4 tk:2\n4 5 capend:4\n5 6 sym:@kind=\"city\"\n"
      "6 7 capend:5\nfinal 7";

  RuleLayout person;
  person.namespaces = {"entities"};
  person.file = "geo.zek";
  person.line = 2;
  person.identity = "rule:Person{lJohnllZorvexl}";
  person.network =
      "0 1 cap:3\n1 2 tk:10\n2 3 tk:7\n3 4 capend:3\n4 5 sym:@gender=\"male\"\nfinal 5";
  person.bitset = "0 1 tk:10\n1 2 tk:7\nfinal 2";

  // A copy of person, so it keeps namespace "entities", file geo.zek and rt 1; line, identity,
  // network and pre-filter are replaced.
  RuleLayout mary = person;
  mary.line = 4;
  mary.identity = "rule:Person{lMaryl}";
  mary.network = "0 1 cap:3\n1 2 tk:14\n2 3 capend:3\n3 4 sym:@gender=\"female\"\nfinal 4";
  mary.bitset = "0 1 tk:14\nfinal 1";

  RuleLayout boom;
  boom.namespaces = {"unknown_things"};
  boom.file = "geo.zek";
  boom.line = 3;
  boom.identity = "rule:boom{lBooml}";
  boom.network = "0 1 cap:6\n1 2 tk:11\n2 3 capend:6\nfinal 3";
  boom.bitset = "0 1 tk:11\nfinal 1";

  // Rows are written in this order. Each rule's id differs by namespace, line or identity, so no
  // row replaces another.
  layout.rules = {city, person, boom, mary,
                  anaphora_rule(5, "he", 12,
                                "scope=\"-1:0\";concept=\"Person\";required=\"gender:male\";"
                                "relevancy=\"gender:male:0.7\""),
                  anaphora_rule(6, "it", 13, "scope=\"-1:0\";concept=\"$tmp\"")};
  return layout;
}

DomainLayout seen_domain() {
  DomainLayout layout;
  for (auto const& [literal, id] :
       std::vector<std::pair<std::string, std::uint32_t>>{{"New", 1}, {"York", 2}}) {
    EncoderPath path;
    path.literal = literal;
    path.id = id;
    layout.encoder.push_back(path);
  }
  layout.concepts = qor::compiler::Id2Info{{"City", {1}}, {"::testplug::m::seen", {2}}};
  layout.captures = layout.concepts;
  RuleLayout rule = new_york_rule();
  rule.file = "seen.zek";
  rule.identity = "rule:City{seen{lNewllYorkl}}";
  rule.network = "0 1 cap:1\n1 2 cap:2\n2 3 tk:1\n3 4 tk:2\n4 5 capend:2\n5 6 capend:1\nfinal 6";
  layout.rules = {rule};
  return layout;
}

std::map<std::string, DomainLayout> shared_dependency_domains() {
  std::map<std::string, DomainLayout> domains;
  for (auto const& [stem, name, literal] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"pipe_x", "X", "New"}, {"pipe_y", "Y", "York"}, {"pipe_z", "Z", "Zorvex"}}) {
    // Each stem gets its own layout, so reusing id 1 for every literal and concept stays inside
    // that file's tables.
    DomainLayout& layout = domains[stem];
    EncoderPath path;
    path.literal = literal;
    path.id = 1;
    layout.encoder = {path};
    layout.concepts = qor::compiler::Id2Info{{name, {1}}};
    layout.captures = layout.concepts;
    RuleLayout rule;
    rule.namespaces = {"grammar"};
    rule.file = stem + ".zek";
    rule.identity = "rule:" + name;
    rule.network = "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\nfinal 3";
    rule.bitset = "0 1 tk:1\nfinal 1";
    layout.rules = {rule};
    // pipe_x keeps dom_info absent, so write_domain writes no information file for it.
    if (name != "X") layout.dom_info = R"({"dependencies":["pipe_x"]})";
  }
  return domains;
}

DomainLayout people_domain() {
  DomainLayout layout;
  for (auto const& [literal, id] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"John", 1}, {"Mary", 2}, {"Smith", 3}}) {
    EncoderPath path;
    path.literal = literal;
    path.id = id;
    layout.encoder.push_back(path);
  }
  layout.concepts = qor::compiler::Id2Info{
      {"Person", {1}}, {"PersonGiv", {2}}, {"PersonFam", {3}}, {"FamilyName", {4}}};
  layout.captures = layout.concepts;

  RuleLayout full;
  full.namespaces = {"entities"};
  full.file = "people.zek";
  full.line = 1;
  full.identity = "rule:Person{PersonGiv{lJohnl|lMaryl}PersonFam{FamilyName{lSmithl}}}";
  // The parallel 2→3 arcs let either given name fill PersonGiv; the pre-filter's parallel start
  // arcs put both token labels into tlb.
  full.network =
      "0 1 cap:1\n1 2 cap:2\n2 3 tk:1\n2 3 tk:2\n3 4 capend:2\n4 5 cap:3\n5 6 cap:4\n"
      "6 7 tk:3\n7 8 capend:4\n8 9 capend:3\n9 10 capend:1\nfinal 10";
  full.bitset = "0 1 tk:1\n0 1 tk:2\n1 2 tk:3\nfinal 2";

  // Copies the full rule's namespace, file and rt; a different line and identity give it a row key
  // of its own.
  RuleLayout family_only = full;
  family_only.line = 2;
  family_only.identity = "rule:Person{PersonFam{FamilyName{lSmithl}}}";
  family_only.network =
      "0 1 cap:1\n1 2 cap:3\n2 3 cap:4\n3 4 tk:3\n4 5 capend:4\n5 6 capend:3\n"
      "6 7 capend:1\nfinal 7";
  family_only.bitset = "0 1 tk:3\nfinal 1";

  layout.rules = {full, family_only};
  layout.dom_info = R"({"instances":true})";
  return layout;
}

DomainLayout firms_domain() {
  DomainLayout layout;
  EncoderPath company;
  company.literal = "company";
  company.id = 1;
  layout.encoder = {company};
  layout.concepts = qor::compiler::Id2Info{{"Company", {1}}};
  layout.captures = layout.concepts;
  RuleLayout rule;
  rule.namespaces = {"conjecture"};
  rule.file = "firms.zek";
  rule.identity = "rule:{lcompanyl Company{.}}";
  // "any" takes whatever token follows, so the pre-filter asks only for the "company" token.
  rule.network =
      "0 1 tk:1\n1 2 cap:1\n2 3 any\n3 4 capend:1\n4 5 sym:@sector=\"tech\"\nfinal 5";
  rule.bitset = "0 1 tk:1\nfinal 1";
  layout.rules = {rule};
  return layout;
}

DomainLayout rule_chain(int length) {
  DomainLayout layout;
  // Starts from an empty concept map. The capture and token tables stay empty, and with no encoder
  // no "token_encoder" row is written. A length of 0 leaves only the empty tables.
  layout.concepts.emplace();
  for (int k = 1; k <= length; ++k) {
    std::string const n = std::to_string(k);
    // Rule 1 reads token 1; rule 3 reads "cn:2", the concept of rule 2.
    std::string const input = k == 1 ? "tk:1" : "cn:" + std::to_string(k - 1);
    (*layout.concepts)["C" + n] = qor::compiler::IdInfo{static_cast<std::uint64_t>(k)};
    RuleLayout rule;
    rule.namespaces = {"grammar"};
    rule.file = "chain.zek";
    rule.line = k;
    rule.identity = "rule:C" + n;
    rule.network = "0 1 cap:" + n + "\n1 2 " + input + "\n2 3 capend:" + n + "\nfinal 3";
    rule.bitset = "0 1 " + input + "\nfinal 1";
    layout.rules.push_back(rule);
  }
  return layout;
}

std::string debug_id(std::string const& path) {
  // Walks back over up to three slashes. For "a/b/c/d.zek" they are found at 5, 3 and 1, giving
  // "b/c/d.zek". For "x/geo.zek" the second search finds none, so the whole path is kept.
  std::size_t begin = path.size();
  for (int parts = 0; parts < 3 && begin != std::string::npos && begin > 0; ++parts) {
    begin = path.find_last_of('/', begin - 1);
  }
  return begin == std::string::npos || begin == path.size() ? path : path.substr(begin + 1);
}

void write_domain(DomainLayout const& layout, std::filesystem::path const& path) {
  // Removed first so that rows of an earlier file at this path cannot survive into the new store.
  std::filesystem::remove(path);
  auto const db = store::open_file(path);
  if (!store::create_cbf_table(db.get())) throw std::runtime_error("no store at " + path.string());
  if (layout.sdk_version) {
    store::store_binary_data(db.get(), keys::kSdkVersion, "", layout.sdk_version->data(),
                             layout.sdk_version->size());
  }
  // A reset table writes no row, so tests can describe files missing a table that builds normally
  // write.
  if (layout.concepts) store::store_object(db.get(), keys::kUniqConceptMap, *layout.concepts, "");
  if (layout.captures) store::store_object(db.get(), keys::kUniqCaptureMap, *layout.captures, "");
  if (layout.tokens) store::store_object(db.get(), keys::kUniqTokenMap, *layout.tokens, "");
  if (layout.definitions) {
    store::store_object(db.get(), keys::kUniqConceptDefinitions, *layout.definitions, "");
  }
  if (!layout.encoder.empty()) {
    store::store_fsm(*encoder_network(layout.encoder), db, keys::kTokenEncoder, "");
  }
  write_lexicons(layout, db);
  for (auto const& rule : layout.rules) {
    store::store_fsm(*network(rule.network), db, rule.rule_key(), rule.attributes());
    store::store_fsm(*bitset_network(rule), db, rule.bitset_key(), rule.bitset_attributes());
  }
  // Written after all other rows, so a raw row with a key used above replaces that row's data.
  for (auto const& row : layout.raw_rows) {
    store::store_binary_data(db.get(), row.first, "", row.second.data(), row.second.size());
  }
  if (layout.side_file) write_side_file(layout, path);
  if (layout.dom_info) {
    // replace_extension acts on a copy: geo.dom gives geo.dom_info beside it.
    std::filesystem::path info = path;
    std::ofstream(info.replace_extension(".dom_info"), std::ios::binary) << *layout.dom_info;
  }
}

}  // namespace domfix
