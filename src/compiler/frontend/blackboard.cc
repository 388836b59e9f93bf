#include "compiler/frontend/blackboard.h"

#include <sstream>
#include <utility>

#include "compiler/frontend/diagnostics.h"
#include "foundation/exception.h"
#include "foundation/options.h"

namespace qor {
namespace compiler {
namespace {

// The class wrapper's engine and analyzer for a compilation that names a
// language. The wrapper is not part of the library yet, so a compilation
// that asks for one is refused before any source is read.
void create_checking_analyzer(std::string const& language, Blackboard::OptionMap const& /*engine*/,
                              Blackboard::OptionMap const& /*analyzer*/, Blackboard& /*into*/) {
  std::ostringstream message;
  message << "[Compiler] The option \"language\" (" << language
          << ") is not available yet: the class wrapper's engine and analyzer are missing";
  throw Exception(message);
}

}  // namespace

Blackboard::Blackboard() : error_info(std::make_shared<results::ApiErrorInfo>()) {}

Blackboard::Blackboard(std::shared_ptr<IOptions> options_in) : Blackboard() {
  options = std::move(options_in);
  if (!options) return;
  if (options->has("language")) {
    language = options->get("language");
    create_checking_analyzer(language, checking_engine_options(*options),
                             checking_analyzer_options(language), *this);
  }
  is_strict = options->get_bool("strict", false);
  raw_entries = options->get_bool("raw_lexicon_entries", false);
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
