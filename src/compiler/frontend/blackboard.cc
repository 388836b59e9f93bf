/*
 * Sets up one compilation's Blackboard from its options: language, strictness, raw lexicon entries
 * and output kind, and, when a language is given, the checking engine and analyzer. It also
 * supplies the fixed option maps those two are made with.
 */
#include "compiler/frontend/blackboard.h"

#include <memory>
#include <utility>

#include "compiler/frontend/diagnostics.h"
#include "foundation/options.h"
#include "zentak/analyzer.h"
#include "zentak/engine.h"

namespace qor {
namespace compiler {

// error_info is made here, and the other constructor delegates to this one, so it is never null.
Blackboard::Blackboard() : error_info(std::make_shared<results::ApiErrorInfo>()) {}

// Delegating first sets every default, so a null options pointer leaves a fully default board.
Blackboard::Blackboard(std::shared_ptr<IOptions> options_in) : Blackboard() {
  options = std::move(options_in);
  if (!options) return;
  if (options->has("language")) {
    language = options->get("language");
    // Made through the class wrapper, that is through the C API, so that the
    // rule tests see the library exactly as its clients do.
    engine = std::make_shared<zentak::engine::Engine>(checking_engine_options(*options));
    // Built from the engine just made, so the engine has to come first.
    analyzer =
        std::make_shared<zentak::analyzer::Analyzer>(*engine, checking_analyzer_options(language));
  }
  is_strict = options->get_bool("strict", false);
  raw_entries = options->get_bool("raw_lexicon_entries", false);
  // Any other value, a misspelling included, keeps json.
  if (options->get("result_type", "json") == "console") output_kind = ResultType::console;
}

Blackboard::~Blackboard() = default;

void Blackboard::set_source_filename(std::string name) { source_filename_ = std::move(name); }

std::string const& Blackboard::source_filename() const { return source_filename_; }

Blackboard::OptionMap Blackboard::checking_engine_options(IOptions const& options) {
  std::string dapset = options.get("dapset");
  if (dapset.empty()) return {};
  return {{"dapset", std::move(dapset)}};
}

Blackboard::OptionMap Blackboard::checking_analyzer_options(std::string const& language) {
  return {{"language", language},
          {"disambiguate", "false"},
          {"hmm", "false"},
          {"guesser", "false"},
          {"initial_lower_casing", "false"}};
}

}  // namespace compiler
}  // namespace qor
