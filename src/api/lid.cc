/*
 * Builds a language-identification handle by creating a store from the engine and options. Both
 * queries are answered by forwarding the text to that store.
 */
#include "api/lid.h"

#include "document/engine_interface.h"
#include "foundation/exception.h"
#include "language/lid_store.h"

namespace qor {

namespace {

constexpr char kNotInitialized[] = "Lid engine not initialized.";

}  // namespace

Lid::Lid(EngineInterface* engine, std::shared_ptr<IOptions> const& options)
    : api::Object(kKind), options_(options) {
  if (engine == nullptr) throw FatalException(kNotInitialized);
  store_ = lid::createStore(*engine, options_);
}

Lid::~Lid() = default;

std::string Lid::lid(char const* text, unsigned long length) const {
  // Only the language member of the store's result is returned.
  return store_->identify_language(text, length).language;
}

std::string Lid::language_sections(char const* text, unsigned long length) const {
  return store_->identify_language_sections(text, length);
}

}  // namespace qor
