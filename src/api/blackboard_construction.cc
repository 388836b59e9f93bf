// A document made for an analyzer handle: the analyzer and its guard, the
// engine's plugins, the instance store, the profiler and the concept
// collector that the document's options and language ask for.

#include "document/blackboard.h"

#include <memory>
#include <string>

#include "api/handles.h"
#include "document/analyzer.h"
#include "document/engine_interface.h"
#include "document/lookup_cache.h"
#include "domain/concept_collector.h"
#include "domain/profiler.h"
#include "entities/instances.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/language_module.h"

namespace qor {

// Throws std::bad_weak_ptr when the handle is null or holds no analyzer; otherwise
// shared_from_this() gives a new shared owner, so the document keeps the analyzer alive for as
// long as it holds it.
std::shared_ptr<Analyzer> get_analyzer(api::Analyzer* handle) {
  if (handle == nullptr || handle->get() == nullptr) throw std::bad_weak_ptr();
  return handle->get()->shared_from_this();
}

// The text pointer and its length go unused here; the text is read later, when the analyzer
// generates into this document.
Blackboard::Blackboard(api::Analyzer* handle, std::shared_ptr<IOptions> const& options, char const*,
                       unsigned long)
    : analyzer(get_analyzer(handle)),
      analyzer_guard(std::make_shared<AnalyzerGuard>(analyzer)),
      options(options),
      options_anywhere(std::make_shared<OptionAnywhere>(*this)),
      dbg(analyzer.get()),
      blackboard_options(*this),
      annotations(std::make_shared<AnnotationCollection>()),
      lookup_cache(std::make_shared<LookupCache>()) {
  short_term_store = instances::short_term::create_store(*this);
  // An analyzer without an engine leaves the document with no plugins.
  if (analyzer->engine() != nullptr) plugins = analyzer->engine()->get_plugins_ptr();
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
    out << "[Blackboard] Options" << (options != nullptr ? options->str() : std::string());
  });
  // A profiler exists only when the "profiler" option is true; it defaults to false.
  if (options_anywhere->get_bool("profiler", false)) {
    profiler = std::make_shared<qor::profiler::Profiler>();
  }
  LanguageModule const* module = analyzer->language_module().get();
  // The language module's detect_headers applies only when the options do not set it, so an
  // explicit option always wins over the module's default.
  if (!options_anywhere->has("detect_headers") && module != nullptr && module->data != nullptr) {
    blackboard_options.detect_headers = module->data->detect_headers;
  }
  // The concept collector is made last, once the options and the store above are in place.
  collector = create_collector(*this);
}

}  // namespace qor
