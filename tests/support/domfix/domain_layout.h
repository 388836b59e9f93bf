// Compiled domain files (".dom") written the way the domain compiler
// writes them, for tests of everything that reads domains: the table
// readers, domain loading, rule matching. A test describes the rows it
// needs and leaves the others out:
//
//   domfix::RuleLayout rule;
//   rule.namespaces = {"grammar"};
//   rule.file = "geo.zek";
//   rule.line = 1;
//   rule.identity = "rule:City{lNewllYorkl}";
//   rule.network = "0 1 cap:4\n1 2 tk:1\n2 3 tk:2\n3 4 capend:4\nfinal 4";
//   rule.bitset = "0 1 tk:1\n1 2 tk:2\nfinal 2";
//   rule.rt = 2;
//
//   domfix::DomainLayout layout;
//   layout.concepts = qor::compiler::Id2Info{{"City", {4}}};
//   layout.rules = {rule};
//   domfix::write_domain(layout, dir.file("geo.dom"));
//
// which stores the rows
//   rule_grammar_$VOZ:0_geo.zek__l001_rule:City{lNewllYorkl}
//       captures=4;groups=;;debug_info=geo.zek:1;rt=2   (the rule network)
//   bitset_grammar_$VOZ:0_geo.zek__l001_rule:City{lNewllYorkl}
//       {"tlb":[268435457]}                                (the pre-filter)
//   uniq_concept_map   {"City":4}
//   sdk_version        3.1.2
// and the side file geo.dom_inc with the source files of the rules.
//
// Networks are written in net_text.h's notation, encoders as in
// encoder.h. Rows are written through the project's own store
// (afst/store.h) and table writers (compiler/builder/table_rows.h).

#ifndef ZENTAK_TESTS_SUPPORT_DOMFIX_DOMAIN_LAYOUT_H_
#define ZENTAK_TESTS_SUPPORT_DOMFIX_DOMAIN_LAYOUT_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "format/domain_file_keys.h"
#include "format/id_tables.h"
#include "foundation/attribute_string.h"
#include "support/domfix/encoder.h"

namespace domfix {

struct RuleLayout {
  // Enclosing namespaces, outermost first.
  std::vector<std::string> namespaces;
  // The source: its index among the sources of the build, and its path.
  unsigned file_index = 0;
  std::string file = "rules.zek";
  int line = 1;
  // For a rule of a priority group: the group's id (a UUID) and the
  // process-wide counter value the compiler gave the rule.
  std::string group;
  int group_counter = 0;
  // The identity string; it must contain "rule:".
  std::string identity = "rule:x";

  // The rule network (net_text.h).
  std::string network;
  // The pre-filter network; empty: one final start state, which passes
  // every sentence.
  std::string bitset;
  // The first labels; absent: the labels of the pre-filter's start arcs.
  std::optional<std::vector<std::uint32_t>> tlb;
  // 1 backtracking, 2 forward.
  int rt = 1;
  // The rule row's "captures" and "groups"; absent: the numbers of the
  // network's capture labels, and of its concept and concept-begin labels.
  std::optional<std::vector<std::uint32_t>> captures;
  std::optional<std::vector<std::uint32_t>> groups;

  // namespaces "_"..., "$VOZ:", file index (hex), "_", file name, "__l",
  // line (three digits at least), "_", ["$GRUUID:" group "-" counter "_"],
  // identity.
  std::string id() const;
  // "rule_" + id(), "bitset_" + id().
  std::string rule_key() const { return qor::compiler::domain_file::kRulePrefix + id(); }
  std::string bitset_key() const { return qor::compiler::domain_file::kBitsetPrefix + id(); }
  // captures=...;groups=...;;debug_info=<last three path parts>:<line>;rt=<rt>
  std::string attributes() const;
  // {"tlb":[...]}
  std::string bitset_attributes() const;
};

// One lexicon entry: the text matched in its stream and the concept made.
// The output of its path reads canonical "+" uri "@" attributes, the
// canonical part and the attributes only when set.
struct LexiconEntry {
  std::string text;
  std::string uri;
  std::string canonical;
  qor::AttributeList attributes;
};

struct DomainLayout {
  // DATA of "sdk_version", written as given (" 3.1.2\n" included).
  std::optional<std::string> sdk_version = "3.1.2";
  // The tables every build writes, empty ones included; no row when reset.
  std::optional<qor::compiler::Id2Info> concepts{std::in_place};  // "uniq_concept_map"
  std::optional<qor::compiler::Id2Info> captures{std::in_place};  // "uniq_capture_map"
  std::optional<qor::compiler::Id2Info> tokens{std::in_place};    // "uniq_token_map"
  // "uniq_concept_definitions"
  std::optional<qor::compiler::AttributeCollectionMap> definitions{std::in_place};
  // Raw DATA for rows, written after everything else (replacing rows of
  // the same key): for payloads that the table writers would not produce.
  std::map<std::string, std::string> raw_rows;
  // "token_encoder"; no row when empty.
  std::vector<EncoderPath> encoder;
  // Entries by stream name ("literal", "lemma", ...): a row
  // "entities_<stream>" with the attributes "input=<stream>" each, and
  // "lexicon_info" with the counts ({"entries":3,"literal":2,"lemma":1}).
  std::map<std::string, std::vector<LexiconEntry>> lexicons;
  std::vector<RuleLayout> rules;
  // The text of "<name>.dom_info" beside the domain file; none when absent.
  std::optional<std::string> dom_info;
  // Write "<name>.dom_inc" with "uniq_id_2_filename_map": the file id
  // ("<hex index>_<file name>") and the debug id of each rule's source to
  // its path.
  bool side_file = true;
};

// The rule of the geo.dom fixture, as the compiler writes it for
// `grammar { { "New York" } = City }` on line 1 of geo.zek (file index 0):
// City's capture and concept id 4, the tokens New 1 and York 2.
RuleLayout new_york_rule();

// The geo.dom of the tiny installation, over "John Zorvex lives in New
// York." and its like. Its encoder gives the literals New 1, York 2,
// Zorvex 7, John 10, Boom 11, he 12, it 13 and Mary 14; its rules of
// geo.zek, with the concept ids:
//   grammar         $tmp (5) around City (4) over "New York", City with
//                   kind="city"
//   entities        Person (3) over "John Zorvex" with gender="male":
//                   cap:3 tk:10 tk:7 capend:3 sym:@gender="male"; Person
//                   over "Mary" with gender="female"
//   unknown_things  the plugin call "::python::m::boom" (6) over "Boom"
//   anaphora        the call "zek::anaphora" (9) over "he" with
//                   scope="-1:0";concept="Person";required="gender:male";
//                   relevancy="gender:male:0.7", and over "it" with
//                   scope="-1:0";concept="$tmp"
// It has no information file.
DomainLayout geo_domain();

// The seen.dom of the tiny installation: beside geo's failing plugin call, a
// rule of seen.zek (line 1) that calls the test plugin's function "seen"
// (tests/plugins/) inside a capture: City (1) around "::testplug::m::seen"
// (2) over "New York" (encoder: New 1, York 2). The plugin adds the text
// of its call's tokens to City as "seen".
DomainLayout seen_domain();

// A rule of namespace "anaphora" on line `line` of geo.zek: the call
// "zek::anaphora" (capture 9) over the token of encoder id `id`, whose text
// is `literal`, with the attribute text `attributes` (pairs without "@").
RuleLayout anaphora_rule(int line, std::string const& literal, std::uint32_t id,
                         std::string const& attributes);

// Domain files of pipelines that share a dependency, by file stem:
// "pipe_x" makes X over "New", "pipe_y" Y over "York" and "pipe_z" Z over
// "Zorvex", each encoding its literal as id 1 and its concept as id 1; the
// information files of pipe_y and pipe_z list pipe_x under "dependencies".
std::map<std::string, DomainLayout> shared_dependency_domains();

// The people.dom of the tiny installation, whose information file turns
// the instance pass on ({"instances":true}). Its encoder gives the
// literals John 1, Mary 2 and Smith 3; its "entities" rules of people.zek,
// with the concept ids Person 1, PersonGiv 2, PersonFam 3, FamilyName 4:
//   line 1  Person{PersonGiv{John|Mary} PersonFam{FamilyName{Smith}}}
//   line 2  Person{PersonFam{FamilyName{Smith}}}, also inside the full name
DomainLayout people_domain();

// The firms.dom of the tiny installation: a "conjecture" rule of
// firms.zek (line 1) that tags the token after "company" as Company (id 1)
// with sector="tech"; its encoder gives "company" the literal id 1.
DomainLayout firms_domain();

// A domain of `length` "grammar" rules of chain.zek (lines 1 to length),
// each needing the concept of the one before: rule 1 makes C1 (id 1) over a
// token of id 1, rule k makes Ck (id k) over a Ck-1 concept. Each rule's
// pre-filter asks for what it reads, so a plain collection runs rule k in
// the k-th pass over a sentence at the earliest.
DomainLayout rule_chain(int length);

// Writes the domain file at `path` (a new store; an existing file is
// replaced) and, as the layout asks, its side and information files.
void write_domain(DomainLayout const& layout, std::filesystem::path const& path);

// The last three components of `path` joined by "/" (the rules' debug id).
std::string debug_id(std::string const& path);

}  // namespace domfix

#endif  // ZENTAK_TESTS_SUPPORT_DOMFIX_DOMAIN_LAYOUT_H_
