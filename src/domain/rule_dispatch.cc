/*
 * Reads a rule's namespace and priority group from its id with regexes, groups consecutive rules
 * into clusters by them, and filters listing rows by namespace while loading each rule URI at most
 * once. RuleDispatcher keeps the key of the previous rule, so a rule opens a new cluster only when
 * its key differs, and the grouping depends on the order the rules arrive in.
 */
#include "domain/rule_dispatch.h"

#include "foundation/regex.h"
#include "foundation/string_utils.h"
#include "matching/rule_facade.h"

namespace qor {
namespace {

// The one group of a whole match of `regex`, else "".
std::string only_group(Regex const& regex, std::string const& uri) {
  SMatch match;
  // A failed whole-string match, or a group count other than one, yields "".
  if (!regex.regex_match(uri, match) || match.size() != 2) return "";
  return match[1].str;
}

}  // namespace

std::string get_namespace(std::string const& uri) {
  static Regex const regex = zek_regex(R"(rule_(.*)_\$VOZ:.*)");
  return only_group(regex, uri);
}

std::string get_priority_group(std::string const& uri) {
  // The identity string after the group may hold "_" and "-", so the group
  // ends at the first "_".
  static Regex const regex = zek_regex(R"(rule_.*\$GRUUID:([^_]*)_.*)");
  return only_group(regex, uri);
}

void RuleDispatcher::operator()(std::shared_ptr<RuleInterface> const& rule) {
  std::string const& id = rule->id();
  std::string const sub = get_namespace(id);
  std::string const group = get_priority_group(id);
  std::string key = namespace_ + "_" + sub;
  // Everything from the last '-' on is dropped: group "abc-3" in namespace "grammar_sub" gives
  // "<pass>_grammar_sub_abc". A group without '-' is used whole, since rfind then returns npos.
  if (!group.empty()) key += "_" + group.substr(0, group.rfind('-'));
  // The empty check makes the first rule open a cluster even when its key equals the initial last
  // key.
  if (key != last_key_ || clusters_.empty()) {
    if (group.empty()) {
      clusters_.emplace_back(namespace_, RuleCollectionBase(namespace_, sub, kPlainCollection));
    } else {
      clusters_.emplace_back(namespace_, RuleCollectionBase(namespace_, key, kPriorityGroup));
    }
    last_key_ = std::move(key);
  }
  clusters_.back().second.rules.push_back(rule);
}

bool push_rule_fst::operator()(std::tuple<std::string, std::string> const& row) const {
  std::string const& uri = std::get<0>(row);
  // Returning true keeps the listing going; URIs loaded earlier are passed over.
  if (loaded.count(uri) != 0) return true;
  if (!name_space.empty()) {
    std::string const found = get_namespace(uri);
    if (found != name_space && !string::starts_with(found, name_space + "_")) return true;
  }
  rules.rules.push_back(make_rule(db, uri, std::get<1>(row)));
  loaded.insert(uri);
  return true;
}

}  // namespace qor
