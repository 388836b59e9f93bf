/*
 * Reads options for a document from two layers: the document's own options on the blackboard, and
 * the options of the analyzer behind it. source picks the document layer only when it has the key,
 * otherwise the analyzer's. BlackboardOptions reads its flags through that lookup once at
 * construction and copies the debug switches from the blackboard.
 */
#include "document/option_views.h"

#include <utility>

#include "document/blackboard.h"

namespace qor {
namespace {

IOptions const* analyzer_options(Blackboard const& blackboard) {
  // Reached through analyzer_guard, whereas str() uses the blackboard's analyzer pointer.
  return blackboard.analyzer_guard->analyzer->options().get();
}

}  // namespace

OptionAnywhere::OptionAnywhere(Blackboard const& blackboard) : blackboard_(&blackboard) {}

IOptions const* OptionAnywhere::source(char const* key) const {
  IOptions const* document = blackboard_->options.get();
  if (document != nullptr && document->has(key)) return document;
  return analyzer_options(*blackboard_);
}

std::string OptionAnywhere::get(char const* key) const {
  IOptions const* options = source(key);
  return options != nullptr ? options->get(key) : std::string();
}

std::string OptionAnywhere::get(char const* key, std::string default_value) const {
  IOptions const* options = source(key);
  return options != nullptr ? options->get(key, std::move(default_value)) : default_value;
}

bool OptionAnywhere::get_bool(char const* key, bool default_value) const {
  IOptions const* options = source(key);
  return options != nullptr ? options->get_bool(key, default_value) : default_value;
}

std::string OptionAnywhere::str() const {
  Analyzer const* analyzer = blackboard_->analyzer.get();
  // Only the analyzer layer is printed; document options are left out of the string.
  if (analyzer == nullptr || analyzer->options() == nullptr) return std::string();
  return analyzer->options()->str();
}

bool OptionAnywhere::has(char const* key) const {
  IOptions const* document = blackboard_->options.get();
  IOptions const* analyzer = analyzer_options(*blackboard_);
  return (document != nullptr && document->has(key)) || (analyzer != nullptr && analyzer->has(key));
}

BlackboardOptions::BlackboardOptions(Blackboard const& blackboard)
    : OptionAnywhere(blackboard),
      detect_headers(get_bool("detect_headers", true)),
      initial_lower_casing(get_bool("initial_lower_casing", true)),
      rule_trigger(blackboard.dbg["rule_trigger"]),
      rule_info(blackboard.dbg["rule_info"]),
      rule_info_short(blackboard.dbg["rule_info_short"]) {
  // rule_info_short implies rule_info, so the short form also switches the full rule info on.
  if (rule_info_short) rule_info = true;
}

}  // namespace qor
