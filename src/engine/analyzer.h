// The analyzer: one engine, one language module and one set of analyzer
// options, behind an analyzer handle of the public interfaces. Documents keep
// their analyzer alive and read its settings.

#ifndef ZENTAK_ENGINE_ANALYZER_H_
#define ZENTAK_ENGINE_ANALYZER_H_

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace qor {

class EngineInterface;
class IOptions;
class LanguageModule;

// Always owned by a std::shared_ptr. Immutable after construction, so several
// threads may read one analyzer at once.
class Analyzer : public std::enable_shared_from_this<Analyzer> {
 public:
  // Shares (does not copy) the three objects; any of them may be null. The
  // options are read once, here:
  //   "dbg"            comma-separated debug flag names
  //   "allow_plugins"  whether documents may call plugins (default true)
  //   "resolve_formated_attribute_function"
  //                    the plugin function that computes formatted
  //                    attribute values (default
  //                    "::python::zentak.plugin::resolve_formated_attribute")
  Analyzer(std::shared_ptr<EngineInterface> engine,
           std::shared_ptr<LanguageModule> language_module,
           std::shared_ptr<IOptions> options);

  std::shared_ptr<IOptions> const& options() const { return options_; }
  std::shared_ptr<EngineInterface> const& engine() const { return engine_; }
  std::shared_ptr<LanguageModule> const& language_module() const { return language_module_; }
  std::set<std::string> const& debug_flags() const { return debug_flags_; }
  std::string const& resolve_formated_attribute_function() const {
    return resolve_formated_attribute_function_;
  }
  bool allow_plugins() const { return allow_plugins_; }

 private:
  std::shared_ptr<IOptions> options_;
  std::shared_ptr<EngineInterface> engine_;
  std::shared_ptr<LanguageModule> language_module_;
  std::set<std::string> debug_flags_;
  std::string resolve_formated_attribute_function_;
  bool allow_plugins_;
};

// Keeps an analyzer, and with it its engine and language module, alive for
// as long as a document needs them.
struct AnalyzerGuard {
  explicit AnalyzerGuard(std::shared_ptr<Analyzer> analyzer) : analyzer(std::move(analyzer)) {}

  std::shared_ptr<Analyzer> analyzer;
};

// The debug flags of one analyzer, as a document sees them. The analyzer
// must outlive the wrapper.
class dbg_options_wrapper {
 public:
  explicit dbg_options_wrapper(Analyzer const* analyzer) : analyzer_(analyzer) {}

  // True when the analyzer's option "dbg" names `flag` (exact,
  // case-sensitive); false without an analyzer.
  bool operator[](std::string const& flag) const;

 private:
  Analyzer const* analyzer_;
};

}  // namespace qor

#endif  // ZENTAK_ENGINE_ANALYZER_H_
