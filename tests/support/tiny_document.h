// A document of the tiny installation's languages for tests of sentence
// splitting and tokenization: an engine over a fresh TinyDapset, an
// analyzer of one language and a blackboard attached to it, with helpers
// that read the resulting sentences and tokens back as text.

#ifndef ZENTAK_TESTS_SUPPORT_TINY_DOCUMENT_H_
#define ZENTAK_TESTS_SUPPORT_TINY_DOCUMENT_H_

#include <memory>
#include <string>
#include <vector>

#include "api/handles.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "engine/engine.h"
#include "foundation/options.h"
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
  // the document keeps (the splitter may rewrite it).
  void split(std::string const& text, bool icu = false) {
    text_ = text;
    blackboard_.text = text_.data();
    blackboard_.text_length = text_.size();
    if (icu) {
      analyzer().text_to_annotations_icu(blackboard_, text_.data(), text_.size());
    } else {
      analyzer().text_to_annotations_v2(blackboard_, text_.data(), text_.size());
    }
  }

  std::string const& text() const { return text_; }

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
