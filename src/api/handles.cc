/*
 * Builds the runtime objects behind the engine, analyzer, result and domain handles. Each
 * constructor tags the api::Object base with its class's kind, which handle casts check, then
 * constructs the wrapped object from its arguments and keeps it in a shared pointer. The engine is
 * made with new and handed to a shared_ptr; the others use make_shared. Each destructor only drops
 * the handle's share.
 */
#include "api/handles.h"

#include <utility>

#include "document/analyzer.h"
#include "document/blackboard.h"
#include "domain/domain_pipeline.h"
#include "engine/engine.h"

namespace qor {
namespace api {

Engine::Engine(std::shared_ptr<IOptions> const& options)
    : Object(kKind), engine_(std::shared_ptr<qor::Engine>(new qor::Engine(options))) {}

Engine::~Engine() = default;

Analyzer::Analyzer(std::shared_ptr<EngineInterface> engine,
                   std::shared_ptr<LanguageModule> language_module,
                   std::shared_ptr<IOptions> options)
    : Object(kKind),
      analyzer_(std::make_shared<qor::Analyzer>(std::move(engine), std::move(language_module),
                                                std::move(options))) {}

Analyzer::~Analyzer() = default;

Blackboard::Blackboard(Analyzer* analyzer, std::shared_ptr<IOptions> const& options,
                       char const* text, unsigned long length)
    : Object(kKind),
      blackboard_(std::make_shared<qor::Blackboard>(analyzer, options, text, length)) {}

Blackboard::~Blackboard() = default;

Domain::Domain(std::shared_ptr<EngineInterface> const& engine, char const* name,
               std::shared_ptr<IOptions> const& options)
    : Object(kKind), domain_(std::make_shared<qor::Domain>(engine, name, options)) {}

Domain::~Domain() = default;

}  // namespace api
}  // namespace qor
