// The sentence splitters of the analyzer. Splitting is not available yet:
// both leave the document as it is.

#include "document/blackboard.h"
#include "engine/analyzer.h"
#include "language/language_module.h"

namespace qor {

std::string Analyzer::get_sentyziser_option(Blackboard const& blackboard) const {
  static constexpr char kKey[] = "sentyziser";
  if (blackboard.options_anywhere->has(kKey)) return blackboard.options_anywhere->get(kKey);
  if (language_module_ != nullptr && language_module_->data != nullptr) {
    return language_module_->data->get_config_option(kKey);
  }
  return "3";
}

void Analyzer::text_to_annotations_v2(Blackboard&, char const*, std::size_t) {}

void Analyzer::text_to_annotations_icu(Blackboard&, char const*, std::size_t) {}

}  // namespace qor
