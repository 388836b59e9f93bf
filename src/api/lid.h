// The language-identifier handle of the C API: a language-identification
// store (language/lid_store.h) built from an engine's model and options;
// and the handle that keeps one text of language sections for a client.
//
//   qor::Lid lid(engine.get(), qor::convert_string_to_api_options(R"({"long_names":"false"})"));
//   lid.lid(text, length);                // "EN"
//   lid.language_sections(text, length);  // [{"begin_offset":0,...}]
//
// A handle keeps the store's working storage, so it serves one call at a
// time; threads that identify in parallel use a handle each. The model is
// loaded once per engine and shared by all its handles.

#ifndef ZENTAK_API_LID_H_
#define ZENTAK_API_LID_H_

#include <memory>
#include <string>
#include <utility>

#include "api/object.h"

namespace qor {

class EngineInterface;
class IOptions;

namespace lid {
class LIDStoreInterface;
}  // namespace lid

class Lid : public api::Object {
 public:
  static constexpr api::HandleKind kKind = api::HandleKind::language_identifier;

  // Builds the store from the engine's model and `options` (empty options
  // give the defaults); the store's failures propagate: a model the engine
  // cannot load, an invalid default language. A null engine throws
  // qor::FatalException "Lid engine not initialized.".
  Lid(EngineInterface* engine, std::shared_ptr<IOptions> const& options);
  ~Lid() override;

  // The language of `length` bytes of UTF-8 text: a long name such as
  // "english" or, with "long_names" false, a code; "invalid utf8" for text
  // that is not UTF-8.
  virtual std::string lid(char const* text, unsigned long length) const;
  // The language sections of the text as a JSON array.
  virtual std::string language_sections(char const* text, unsigned long length) const;

 private:
  std::shared_ptr<IOptions> options_;
  std::shared_ptr<qor::lid::LIDStoreInterface> store_;
};

// A language-identification result handle: the sections text of one call,
// read-only once made, so any thread may read it while the handle lives.
class LidResult : public api::Object {
 public:
  static constexpr api::HandleKind kKind = api::HandleKind::language_identification_result;

  explicit LidResult(std::string sections)
      : api::Object(kKind), sections_(std::move(sections)) {}

  std::string const& sections() const { return sections_; }

 private:
  std::string const sections_;
};

}  // namespace qor

#endif  // ZENTAK_API_LID_H_
