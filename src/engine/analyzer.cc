#include "engine/analyzer.h"

#include <utility>

#include "foundation/options.h"

namespace qor {

Analyzer::Analyzer(std::shared_ptr<EngineInterface> engine,
                   std::shared_ptr<LanguageModule> language_module,
                   std::shared_ptr<IOptions> options)
    : options_(std::move(options)),
      engine_(std::move(engine)),
      language_module_(std::move(language_module)),
      resolve_formated_attribute_function_("::python::zentak.plugin::resolve_formated_attribute"),
      allow_plugins_(true) {
  args::parse_option_collection(debug_flags_, options_, "dbg", "");
  if (options_ != nullptr) {
    resolve_formated_attribute_function_ =
        options_->get("resolve_formated_attribute_function", resolve_formated_attribute_function_);
    allow_plugins_ = options_->get_bool("allow_plugins", true);
  }
}

bool dbg_options_wrapper::operator[](std::string const& flag) const {
  return analyzer_ != nullptr && analyzer_->debug_flags().count(flag) != 0;
}

}  // namespace qor
