/*
 * The class wrapper's analyzer and results. An Analyzer owns an analyzer
 * handle and keeps its Engine; a call on a text gives a Results, which keeps
 * the result, its analyzer and its engine alive and reads the result's JSON
 * back as a document (zentak/common.h) on demand.
 *
 *   zentak::analyzer::Analyzer analyzer(engine, {{"language", "english"}});
 *   zentak::analyzer::Results results = analyzer("John lives in York.");
 *   for (auto const& sentence : *results.parse_results(true)) ...
 */

#ifndef ZENTAK_ANALYZER_H_
#define ZENTAK_ANALYZER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "zentak/common.h"
#include "zentak/engine.h"

namespace zentak {
namespace analyzer {

/*
 * A result handle with references on its analyzer and engine, and the
 * document parsed from it, which a Results owns alone: a copy shares the
 * handles (one more reference each) but has no document and no language.
 */
class Results : public common::Object {
 public:
  using Document = common::RawPtrList<common::Annotation>;

  /* Three null handles. */
  Results() : Object(nullptr), analyzer_(nullptr), engine_(nullptr) {}
  /* Adopts `result`'s reference and takes one on `analyzer` and `engine`. */
  Results(qor_object* result, common::Object const& analyzer, common::Object const& engine)
      : Object(result), analyzer_(analyzer), engine_(engine) {}
  Results(Results const& other)
      : Object(other), analyzer_(other.analyzer_), engine_(other.engine_) {}
  Results& operator=(Results const& other) {
    if (this != &other) {
      drop_document();
      language_.clear();
      Object::operator=(other);
      analyzer_ = other.analyzer_;
      engine_ = other.engine_;
    }
    return *this;
  }
  /* The document's annotations go first, then the engine, the analyzer and
   * the result references (the reverse of the members' order). */
  ~Results() override = default;

  /*
   * The document of the result's JSON. With `use_cache` a document parsed
   * before is returned as it is; otherwise it is replaced by a new parse.
   * The document stays owned by the Results. A null result handle parses
   * the empty text, which fails. Throws what the C call reports, or the
   * reader's "Invalid zek/json format," error.
   */
  Document* parse_results(bool use_cache) const {
    if (document_ && use_cache) return document_.get();
    document_.reset(new Document(), [](Document* document) {
      common::delete_nodes(*document);
      delete document;
    });
    std::string text;
    if (handle() != nullptr) {
      std::size_t length = 0;
      qor_exception error = common::fresh_record();
      char const* const buffer = qor_api_get_result_json_buffer(handle(), &length, &error);
      common::handle_exception(error);
      if (buffer != nullptr) text.assign(buffer, length);
    }
    common::JsonToResult target(*document_);
    common::json_to_qor_results_v2(target, text.c_str());
    language_ = target.language;
    return document_.get();
  }

  /* Deletes the parsed document, so that the next parse reads the result
   * again (done before a domain changes the result). */
  void drop_document() { document_.reset(); }

  bool has_document() const { return document_ != nullptr; }
  /* The language of the last parse; empty before. */
  std::string const& language() const { return language_; }
  qor_object* analyzer_handle() const { return analyzer_.handle(); }
  qor_object* engine_handle() const { return engine_.handle(); }

 private:
  common::Object analyzer_;
  common::Object engine_;
  mutable std::shared_ptr<Document> document_;
  mutable std::string language_;
};

class Analyzer;

/*
 * A new Results: the analysis of `length` bytes of `text` by `analyzer` with
 * the per-document `options`. Throws what qor_api_analyze_document reports;
 * the references taken for the Results are given back then.
 */
inline Results wrapper_qor_api_analyze_document(engine::Engine const& engine,
                                                Analyzer const& analyzer, char const* text,
                                                std::uint64_t length,
                                                common::OptionMap const& options);

/* Analyses `results`' document again; returns the handle the C call returns.
 * A parsed document of `results` stays as it was. */
inline qor_object* wrapper_qor_api_analyze_results(Analyzer const& analyzer, Results& results);

/* Owns an analyzer handle of one language, and keeps its Engine. */
class Analyzer : public common::Object, public common::CallableInterface {
 public:
  /* Throws what qor_api_get_analyzer reports; no Analyzer is made then. */
  Analyzer(engine::Engine const& engine, common::OptionMap const& options)
      : Object(create(engine, options)), engine_(engine), options_(options) {}

  /* The analysis of `text` with per-document `options`. */
  Results operator()(std::string const& text,
                     common::OptionMap const& options = {}) const override {
    return wrapper_qor_api_analyze_document(engine_, *this, text.data(), text.size(), options);
  }
  /* Analyses `results` again and returns a copy of it. */
  Results operator()(Results results) const override {
    wrapper_qor_api_analyze_results(*this, results);
    return results;
  }

  engine::Engine const& engine() const { return engine_; }
  common::OptionMap const& options() const { return options_; }

 private:
  static qor_object* create(engine::Engine const& engine, common::OptionMap const& options) {
    std::string const text = common::options_to_string(options);
    qor_exception error = common::fresh_record();
    qor_object* const handle =
        qor_api_get_analyzer(engine.handle(), text.c_str(), text.size(), &error);
    common::handle_exception(error);
    return handle;
  }

  engine::Engine engine_;
  common::OptionMap options_;
};

inline Results wrapper_qor_api_analyze_document(engine::Engine const& engine,
                                                Analyzer const& analyzer, char const* text,
                                                std::uint64_t length,
                                                common::OptionMap const& options) {
  std::string const options_text = common::options_to_string(options);
  qor_exception error = common::fresh_record();
  qor_object* const result =
      qor_api_analyze_document(analyzer.handle(), text, static_cast<std::size_t>(length),
                               options_text.c_str(), options_text.size(), &error);
  Results results(result, analyzer, engine);
  common::handle_exception(error);
  return results;
}

inline qor_object* wrapper_qor_api_analyze_results(Analyzer const& analyzer, Results& results) {
  qor_exception error = common::fresh_record();
  qor_object* const handle = qor_api_analyze_result(analyzer.handle(), results.handle(), &error);
  common::handle_exception(error);
  return handle;
}

}  // namespace analyzer

namespace common {

inline analyzer::Results CallableInterface::operator()(std::string const& /*text*/,
                                                       OptionMap const& /*options*/) const {
  return analyzer::Results();
}

}  // namespace common
}  // namespace zentak

#endif /* ZENTAK_ANALYZER_H_ */
