// A document of one analysed sentence for tests of documents: the
// text is cut at spaces, line feeds and carriage returns into tokens, each
// with one reading of a given part of speech, and laid out as language
// processing lays out a sentence (the concept "Sentence" around the tokens,
// its end marker, the end of stream). The document's engine holds a
// TestPlugin under the name "python".

#ifndef ZENTAK_TESTS_SUPPORT_SENTENCE_DOCUMENT_H_
#define ZENTAK_TESTS_SUPPORT_SENTENCE_DOCUMENT_H_

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "api/handles.h"
#include "document/blackboard.h"
#include "domain/domain_facade.h"
#include "foundation/options.h"
#include "support/test_engine.h"

namespace zentak_test {

class SentenceDocument {
 public:
  // `pos` gives the part of speech of each token in order; missing ones
  // leave a token without readings.
  explicit SentenceDocument(std::string text, std::vector<std::string> const& pos = {},
                            char const* analyzer_options = "{}")
      : text_(std::move(text)),
        engine_(std::make_shared<TestEngine>()),
        plugin_(std::make_shared<TestPlugin>()),
        handle_(engine_, make_language_module("english"),
                qor::convert_string_to_api_options(analyzer_options)),
        blackboard_(std::make_unique<qor::Blackboard>(&handle_, nullptr, nullptr, 0)) {
    engine_->plugins->plugins["python"] = plugin_;
    blackboard_->engine_ptr = engine_;
    blackboard_->text = text_.c_str();
    blackboard_->text_length = text_.size();

    auto const end = static_cast<std::uint32_t>(text_.size());
    sentence_ = new qor::Sentence(0, end);
    auto* sentence_concept = new qor::Concept("Sentence", 0, end);
    sentence_->annotations.push_back(sentence_concept);
    std::size_t begin = 0;
    while (begin < text_.size()) {
      std::size_t const stop = std::min(text_.find_first_of(" \n\r", begin), text_.size());
      if (stop > begin) {
        auto* token = new qor::Token(text_.substr(begin, stop - begin), static_cast<std::uint32_t>(begin),
                                     static_cast<std::uint32_t>(stop));
        if (tokens_.size() < pos.size())
          token->morph_data.emplace_back(pos[tokens_.size()], token->literal, 0.0);
        sentence_->annotations.push_back(token);
        tokens_.push_back(token);
      }
      begin = stop + 1;
    }
    auto* sentence_end = new qor::EndAnnotation(end);
    sentence_end->add(sentence_concept);
    sentence_concept->end_annotation = sentence_end;
    sentence_->annotations.push_back(sentence_end);
    sentence_->annotations.push_back(new qor::EndOfStream(end));
    blackboard_->annotations->push_back(sentence_);
    blackboard_->sentences.emplace_back(0, qor::SentenceInfo(sentence_));
    sentence_->changed = false;
  }

  qor::Blackboard& blackboard() { return *blackboard_; }
  qor::Sentence* sentence() { return sentence_; }
  TestPlugin& plugin() { return *plugin_; }
  qor::Token* token(std::size_t i) { return tokens_.at(i); }

  // Makes a new domain of that name the current one.
  qor::DomainFacade& domain(std::string const& name = "domains/geo/places.dom") {
    blackboard_->set_current_domain(std::make_shared<qor::DomainFacade>(name));
    return *blackboard_->current_domain;
  }

 private:
  std::string const text_;
  std::shared_ptr<TestEngine> engine_;
  std::shared_ptr<TestPlugin> plugin_;
  qor::api::Analyzer handle_;
  std::unique_ptr<qor::Blackboard> blackboard_;
  qor::Sentence* sentence_;
  std::vector<qor::Token*> tokens_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_SENTENCE_DOCUMENT_H_
