// The context of one compilation, reached by the grammars, their actions and
// the passes through the calling thread's grammar context
// (grammar_context.h) instead of being passed through every call.

#ifndef ZENTAK_COMPILER_FRONTEND_BLACKBOARD_H_
#define ZENTAK_COMPILER_FRONTEND_BLACKBOARD_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/variable_definition.h"
#include "foundation/input_pool.h"

namespace zentak {
namespace engine {
class Engine;
}  // namespace engine
namespace analyzer {
class Analyzer;
}  // namespace analyzer
}  // namespace zentak

namespace qor {

class IOptions;

namespace compiler {

class DomainDatabase;

namespace results {
class ApiErrorInfo;
}  // namespace results

// Whether filed diagnostics are also printed on standard output.
enum class ResultType : std::int32_t { json = 0, console = 1 };

// The build driver creates one per compilation and the unit-test parse entry
// one per parsed text. Members are public because the driver, the passes and
// the rule tests read and write several of them directly. It has no lock:
// the threads of one build only read it, apart from filing diagnostics,
// which lock on their own.
class Blackboard {
 public:
  // Options of the class wrapper's engine and analyzer, which check lexicon
  // stems and run rule tests.
  using OptionMap = std::map<std::string, std::string>;

  // No options, no engine, nothing strict, plugin calls disabled, output
  // json, `code_mask` 0 (every coded diagnostic dropped).
  Blackboard();

  // Keeps `options` and reads, when it is not empty: "language" (then an
  // engine and an analyzer are made, see below), "strict" and
  // "raw_lexicon_entries" (booleans, default false) and "result_type"
  // ("console" exactly selects console output; anything else json).
  // Throws what the class wrapper throws when the engine or the analyzer
  // cannot be made (zentak::common::Exception and its kin); no Blackboard is
  // made then.
  explicit Blackboard(std::shared_ptr<IOptions> options);

  // Members go in reverse order, so the analyzer before its engine.
  ~Blackboard();

  Blackboard(Blackboard const&) = delete;
  Blackboard& operator=(Blackboard const&) = delete;

  void set_source_filename(std::string name);
  std::string const& source_filename() const;

  // The engine's options for the option "language": "dapset" alone when
  // that option is not empty, else none.
  static OptionMap checking_engine_options(IOptions const& options);
  // The analyzer's options: `language` with disambiguation, HMM tagging, the
  // guesser and initial lower-casing switched off, so that lexicon checks
  // see the plain lexicon readings.
  static OptionMap checking_analyzer_options(std::string const& language);

  std::shared_ptr<IOptions> options;
  // Filled by the build driver.
  InputPool inputs;
  // The define variables of all sources, by name in byte order.
  std::map<std::string, ast::node::VariableDefinition> variables;
  // The current build pass's database; not used here.
  std::shared_ptr<DomainDatabase> domain_database;
  // The target as the build driver resolved it.
  std::string output_file;
  // The absolute path of the domain file being built; the rule tests load it.
  std::string domain_file;
  // Both present exactly when the option "language" was given.
  std::shared_ptr<zentak::engine::Engine> engine;
  std::shared_ptr<zentak::analyzer::Analyzer> analyzer;
  // Domain files the rule tests load, in order.
  std::vector<std::string> test_domains;
  bool is_strict = false;
  // Plugin function URIs are refused in sources. The build driver sets it
  // from "disable_plugin_calls"; other blackboards keep it on.
  bool plugin_calls_disabled = true;
  // Lexicon entries kept as written.
  bool raw_entries = false;
  ResultType output_kind = ResultType::json;
  // The optional diagnostic codes that may be filed.
  std::uint64_t code_mask = 0;
  // Never null.
  std::shared_ptr<results::ApiErrorInfo> error_info;
  std::string language;

 private:
  // Named with an underscore because the accessor takes the plain name.
  std::string source_filename_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_BLACKBOARD_H_
