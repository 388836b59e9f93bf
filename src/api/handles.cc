#include "api/handles.h"

#include <utility>

#include "engine/analyzer.h"

namespace qor {
namespace api {

BlackboardInterface::~BlackboardInterface() = default;

AnalyzerInterface::~AnalyzerInterface() = default;

Analyzer::Analyzer(std::shared_ptr<EngineInterface> engine,
                   std::shared_ptr<LanguageModule> language_module,
                   std::shared_ptr<IOptions> options)
    : analyzer_(std::make_shared<qor::Analyzer>(std::move(engine), std::move(language_module),
                                                std::move(options))) {}

Analyzer::~Analyzer() = default;

}  // namespace api
}  // namespace qor
