/*
 * Builds the parts of a rule's rows in the domain file. The rule id prefix comes from RuleMakeID.
 * The ATTRIBUTES text comes from the ids a Collector gathers in one walk of the rule body, plus
 * the short source path from get_debug_id. is_rule_row_of tells whether a row key belongs to a
 * given source file. Chain rules draw their numbers from one process-wide atomic counter.
 */
#include "compiler/frontend/rule_row.h"

#include <atomic>
#include <iomanip>
#include <sstream>
#include <string_view>

#include "format/domain_file_keys.h"
#include "foundation/split_join.h"

namespace qor {
namespace compiler {

std::ostream& operator<<(std::ostream& out, RuleMakeID const& id) {
  for (std::string const& name : id.namespaces) out << name << '_';
  std::ostringstream line;
  line << std::setw(3) << std::setfill('0') << id.line;
  out << "$VOZ:" << id.file_id << "_l" << line.str() << '_';
  if (!id.group_id.empty()) out << "$GRUUID:" << id.group_id << '-' << id.group_counter << '_';
  return out;
}

std::int32_t next_group_counter() {
  static std::atomic<std::int32_t> counter{0};
  // fetch_add returns the value before the increment, so the first draw is 0 and concurrent
  // callers get distinct values.
  return counter.fetch_add(1);
}

namespace collect_concept_and_captures {

// Returning true lets the walk continue into the capture's elements, so nested captures and
// concepts are collected too. The sets drop duplicate ids and keep them ascending.
bool Collector::enter(ast::node::RuleCapture const& capture) {
  captures.insert(capture.id);
  return true;
}

bool Collector::enter(ast::node::RuleConcept const& concept_ref) {
  groups.insert(concept_ref.id);
  return true;
}

void stream_it(std::ostream& out, std::set<std::uint32_t> const& ids) {
  char const* separator = "";
  for (std::uint32_t const id : ids) {
    out << separator << id;
    separator = ",";
  }
}

// The trailing ';' plus the ";debug_info=" that rule_attributes appends give the ";;" seen in the
// ATTRIBUTES text.
void stream_it(std::ostream& out, Collector const& collector) {
  out << "captures=";
  stream_it(out, collector.captures);
  out << ";groups=";
  stream_it(out, collector.groups);
  out << ';';
}

}  // namespace collect_concept_and_captures

std::string rule_attributes(ast::node::Rule const& rule, std::string const& debug_id,
                            std::uint64_t rt) {
  collect_concept_and_captures::Collector ids;
  ast::Visitor<collect_concept_and_captures::Collector> const visitor(ids);
  visitor(rule.body);
  std::ostringstream text;
  stream_it(text, ids);
  text << ";debug_info=" << debug_id << ':' << rule.line << ";rt=" << rt;
  return text.str();
}

std::string get_debug_id(std::string const& path) {
  std::vector<std::string> const parts = string::split_vector(path, '/', true);
  std::string id;
  // Starts three components from the end, or at 0 when there are fewer. Empty components are
  // already dropped by the split, so a//b.zek yields a/b.zek.
  for (std::size_t i = parts.size() > 3 ? parts.size() - 3 : 0; i < parts.size(); ++i) {
    if (!id.empty()) id += '/';
    id += parts[i];
  }
  return id;
}

bool is_rule_row_of(std::string const& key, std::string const& file_id) {
  std::string_view const text(key);
  // rfind with position 0 can only match where the key starts, so this is a prefix test.
  if (text.rfind(domain_file::kRulePrefix, 0) != 0 &&
      text.rfind(domain_file::kBitsetPrefix, 0) != 0) {
    return false;
  }
  constexpr std::string_view kSource = "$VOZ:";
  std::size_t const at = text.find(kSource);
  if (at == std::string_view::npos) return false;
  std::string_view const rest = text.substr(at + kSource.size());
  // For the key rule_geo_$VOZ:0_places.zek__l012_... and the file id 0_places.zek_, rest starts
  // with the file id and then "_l", giving true.
  return rest.size() >= file_id.size() + 2 && rest.substr(0, file_id.size()) == file_id &&
         rest.substr(file_id.size(), 2) == "_l";
}

}  // namespace compiler
}  // namespace qor
