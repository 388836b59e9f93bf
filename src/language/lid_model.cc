// How a store reaches its model: through the engine, which loads "lid.fst"
// once and shares it.

#include <memory>
#include <utility>

#include "document/engine_interface.h"
#include "language/lid_store.h"

namespace qor {
namespace lid {

std::shared_ptr<afst::AFst> load_lid_fst(EngineInterface const& engine) {
  return engine.get_language_identifier_data();
}

LIDStore::LIDStore(EngineInterface const& engine, std::shared_ptr<IOptions> options)
    : LIDStore(load_lid_fst(engine), std::move(options)) {}

std::shared_ptr<LIDStoreInterface> createStore(EngineInterface const& engine,
                                               std::shared_ptr<IOptions> const& options) {
  return std::make_shared<LIDStore>(engine, options);
}

}  // namespace lid
}  // namespace qor
