// A document of the tiny installation's languages for tests of sentence
// splitting, tokenization, dictionary lookup and sentence repair: an engine
// over a fresh TinyDapset, an analyzer of one language and a blackboard
// attached to it, with helpers that read the resulting sentences and tokens
// back as text.

#ifndef ZENTAK_TESTS_SUPPORT_TINY_DOCUMENT_H_
#define ZENTAK_TESTS_SUPPORT_TINY_DOCUMENT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/handles.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "engine/engine.h"
#include "foundation/options.h"
#include "language/tokenizer.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace zentak_test {

class TinyDocument {
 public:
  explicit TinyDocument(std::string const& language = "tiny", char const* analyzer_options = "{}",
                        char const* document_options = "{}")
      : engine_(std::make_shared<qor::Engine>(tiny_.options())),
        handle_(engine_, engine_->get_language_module(language),
                qor::convert_string_to_api_options(analyzer_options)),
        blackboard_(&handle_, qor::convert_string_to_api_options(document_options), nullptr, 0) {
    blackboard_.set_analyzer(qor::get_analyzer(&handle_));
  }

  qor::Analyzer& analyzer() { return *handle_.get(); }
  qor::Blackboard& blackboard() { return blackboard_; }

  // Runs the character-level splitter (or the ICU one) over `text`, which
  // the document keeps.
  void split(std::string const& text, bool icu = false) {
    set_text(text);
    if (icu) {
      analyzer().text_to_annotations_icu(blackboard_, text_.data(), text_.size());
    } else {
      analyzer().text_to_annotations_v2(blackboard_, text_.data(), text_.size());
    }
  }

  // The whole road of the analyzer over `text`: splitting with
  // tokenization, dictionary lookup and sentence repair.
  void analyse(std::string const& text) {
    set_text(text);
    analyzer().text_to_annotations(blackboard_, text_.data(), text_.size());
  }

  // Takes `pieces` joined by single spaces as the text and makes each piece
  // one sentence, tokenized and indexed, without the sentence splitter
  // (spans the test queued in the blackboard are protected).
  void tokenize_sentences(std::vector<std::string> const& pieces) {
    std::string text;
    for (std::string const& piece : pieces) text += (text.empty() ? "" : " ") + piece;
    set_text(text);
    std::uint32_t begin = 0;
    for (std::string const& piece : pieces) {
      auto const end = begin + static_cast<std::uint32_t>(piece.size());
      auto* sentence = new qor::Sentence(begin, end);
      blackboard_.annotations->push_back(sentence);
      qor::tokenize(blackboard_, text_.data() + begin, text_.data() + end);
      blackboard_.sentences.emplace_back(sentence->begin_offset, qor::SentenceInfo(sentence));
      begin = end + 1;
    }
  }

  std::string const& text() const { return text_; }

  // The first token with that literal; null when there is none.
  qor::Token* token(std::string const& literal) const {
    for (qor::Token* token : tokens()) {
      if (token->literal == literal) return token;
    }
    return nullptr;
  }

  // The text of every sentence of the document.
  std::vector<std::string> sentences() const {
    std::vector<std::string> result;
    for (qor::Annotation& sentence : *blackboard_.annotations) {
      result.push_back(text_.substr(sentence.begin_offset, sentence.end_offset - sentence.begin_offset));
    }
    return result;
  }

  // The tokens of every sentence, in document order.
  std::vector<qor::Token*> tokens() const {
    std::vector<qor::Token*> result;
    for (qor::Annotation& sentence : *blackboard_.annotations) {
      for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
        if (member.type == qor::Annotation::kToken) result.push_back(static_cast<qor::Token*>(&member));
      }
    }
    return result;
  }

  std::vector<std::string> literals() const {
    std::vector<std::string> result;
    for (qor::Token* token : tokens()) result.push_back(token->literal);
    return result;
  }

 private:
  void set_text(std::string const& text) {
    text_ = text;
    blackboard_.text = text_.data();
    blackboard_.text_length = text_.size();
  }

  ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_;
  qor::api::Analyzer handle_;
  qor::Blackboard blackboard_;
  std::string text_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_TINY_DOCUMENT_H_
