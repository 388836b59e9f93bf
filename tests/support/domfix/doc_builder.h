// Analysed documents made without language resources, for tests of what
// runs on a document after analysis (domain lexicons, token encoding, rule
// matching, output filters). The text is cut into sentences at line feeds
// and into tokens at spaces, laid out as language processing lays them out
// (support/sentence_document.h, whose single-sentence form also inserts
// concepts through the document's collector); tokens are numbered over the
// whole document.
//
//   domfix::DocBuilder doc("New York is big\nIt rains");
//   doc.reading(0, "new+Prop").token_id(0, 1).token_id(1, 2);
//   qor::Concept* city = doc.concept("City", 0, 1, 4);
//   doc.sentence(0)->encoded_ids;   // {0x10000001, 0x10000002, 0x20000004}

#ifndef ZENTAK_TESTS_SUPPORT_DOMFIX_DOC_BUILDER_H_
#define ZENTAK_TESTS_SUPPORT_DOMFIX_DOC_BUILDER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/handles.h"
#include "document/blackboard.h"
#include "foundation/options.h"
#include "foundation/split_join.h"
#include "support/domfix/net_text.h"
#include "support/sentence_document.h"
#include "support/test_engine.h"

namespace domfix {

class DocBuilder {
 public:
  explicit DocBuilder(std::string text, char const* analyzer_options = "{}",
                      char const* document_options = nullptr)
      : DocBuilder(std::move(text), make_analyzer(std::make_shared<zentak_test::TestEngine>(),
                                                  analyzer_options),
                   document_options) {}

  // A document of an analyzer that other documents may share.
  DocBuilder(std::string text, std::shared_ptr<qor::api::Analyzer> handle,
             char const* document_options = nullptr)
      : text_(std::move(text)),
        engine_(std::static_pointer_cast<zentak_test::TestEngine>(handle->get()->engine())),
        handle_(std::move(handle)),
        blackboard_(std::make_unique<qor::Blackboard>(
            handle_.get(),
            document_options != nullptr ? qor::convert_string_to_api_options(document_options)
                                        : nullptr,
            nullptr, 0)) {
    blackboard_->engine_ptr = engine_;
    blackboard_->text = text_.c_str();
    blackboard_->text_length = text_.size();
    std::size_t begin = 0;
    while (begin <= text_.size()) {
      std::size_t const end = std::min(text_.find('\n', begin), text_.size());
      add_sentence(begin, end);
      begin = end + 1;
    }
  }

  // An analyzer of `engine` (whose plugins are in place: the analyzer asks
  // them for its long-term instance store).
  static std::shared_ptr<qor::api::Analyzer> make_analyzer(
      std::shared_ptr<zentak_test::TestEngine> const& engine, char const* options = "{}") {
    return std::make_shared<qor::api::Analyzer>(engine, zentak_test::make_language_module("english"),
                                                qor::convert_string_to_api_options(options));
  }

  qor::Blackboard& blackboard() { return *blackboard_; }
  zentak_test::TestEngine& engine() { return *engine_; }
  qor::Sentence* sentence(std::size_t i) { return sentences_.at(i); }
  qor::Token* token(std::size_t i) { return tokens_.at(i).token; }
  std::size_t token_count() const { return tokens_.size(); }

  // Adds a reading written "stem+POS[+feature]...".
  DocBuilder& reading(std::size_t i, std::string const& text) {
    std::vector<std::string> const parts = qor::string::split_vector(text, '+');
    qor::MorphData reading(parts.size() > 1 ? parts[1] : "", parts.empty() ? "" : parts[0], 0.0);
    if (parts.size() > 2) reading.features.assign(parts.begin() + 2, parts.end());
    token(i)->morph_data.push_back(std::move(reading));
    return *this;
  }

  DocBuilder& property(std::size_t i, std::string const& name) {
    token(i)->properties.insert(name);
    return *this;
  }

  // Gives the token an encoded id, and its sentence the token label.
  DocBuilder& token_id(std::size_t i, std::uint32_t id) {
    token(i)->push(id);
    tokens_.at(i).sentence->encoded_ids.insert(kToken | id);
    return *this;
  }

  // A concept over tokens first to last (inclusive, in one sentence), put
  // inside the concepts already there; with an id other than 0 the concept
  // carries it and its sentence the concept label. Add outer concepts
  // before inner ones.
  qor::Concept* concept(std::string const& uri, std::size_t first, std::size_t last,
                        std::uint32_t id = 0) {
    qor::Token* from = token(first);
    qor::Token* to = token(last);
    qor::Sentence* sentence = tokens_.at(first).sentence;
    auto* added = new qor::Concept(uri, from->begin_offset, to->end_offset);
    sentence->annotations.insert(from, added);
    qor::Annotation* after = to->next;
    auto* end = after != nullptr && after->type == qor::Annotation::kEndAnnotation
                    ? static_cast<qor::EndAnnotation*>(after)
                    : nullptr;
    if (end == nullptr) {
      end = new qor::EndAnnotation(to->end_offset);
      sentence->annotations.insert(after, end);
    }
    end->add(added);
    added->end_annotation = end;
    if (id != 0) {
      added->push(id);
      sentence->encoded_ids.insert(kConcept | id);
    }
    return added;
  }

 private:
  struct TokenPlace {
    qor::Token* token;
    qor::Sentence* sentence;
  };

  void add_sentence(std::size_t begin, std::size_t end) {
    std::size_t const first = tokens_.size();
    qor::Sentence* sentence =
        zentak_test::add_sentence(*blackboard_, text_, begin, end, " ", [this](qor::Token* token) {
          tokens_.push_back({token, nullptr});
        });
    for (std::size_t i = first; i < tokens_.size(); ++i) tokens_[i].sentence = sentence;
    sentences_.push_back(sentence);
  }

  std::string const text_;
  std::shared_ptr<zentak_test::TestEngine> engine_;
  std::shared_ptr<qor::api::Analyzer> handle_;
  std::unique_ptr<qor::Blackboard> blackboard_;
  std::vector<qor::Sentence*> sentences_;
  std::vector<TokenPlace> tokens_;
};

}  // namespace domfix

#endif  // ZENTAK_TESTS_SUPPORT_DOMFIX_DOC_BUILDER_H_
