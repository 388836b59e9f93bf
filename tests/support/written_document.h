// A document built by hand for tests of the JSON writers: sentences,
// tokens and concepts are added directly, and the writers' texts are
// returned as strings. The analyzer has no engine.

#ifndef ZENTAK_TESTS_SUPPORT_WRITTEN_DOCUMENT_H_
#define ZENTAK_TESTS_SUPPORT_WRITTEN_DOCUMENT_H_

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "api/handles.h"
#include "api/internal_results_json.h"
#include "api/results_json.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "foundation/options.h"

namespace zentak_test {

// Holds the text, an analyzer handle made with no engine and no language module, and a blackboard
// built over that handle; blackboard_ takes &handle_ when it is constructed, so the three members
// must keep their declared order.
class WrittenDocument {
 public:
  explicit WrittenDocument(char const* document_options = "{}", char const* analyzer_options = "{}",
                           std::string text = "")
      : text_(std::move(text)),
        handle_(nullptr, nullptr, qor::convert_string_to_api_options(analyzer_options)),
        blackboard_(&handle_, qor::convert_string_to_api_options(document_options), nullptr, 0) {
    blackboard_.language = "en";
    // The blackboard reads the text through this pointer into text_, which is const and is never
    // reassigned.
    blackboard_.text = text_.c_str();
    blackboard_.text_length = text_.size();
  }

  qor::Blackboard& blackboard() { return blackboard_; }

  qor::Sentence* sentence(std::uint32_t begin, std::uint32_t end) {
    // The offsets are not checked against the text; the sentence goes to the end of the
    // blackboard's top-level list, so sentences appear in the order they are added.
    auto* sentence = new qor::Sentence(begin, end);
    blackboard_.annotations->push_back(sentence);
    return sentence;
  }
  // Appended to the sentence's members.
  qor::Token* token(qor::Sentence* sentence, std::string literal, std::uint32_t begin,
                    std::uint32_t end) {
    auto* token = new qor::Token(std::move(literal), begin, end);
    sentence->annotations.push_back(token);
    return token;
  }
  qor::Concept* concept(qor::Sentence* sentence, std::string uri, std::uint32_t begin,
                        std::uint32_t end,
                        std::initializer_list<qor::Concept::StateBit> flags = {}) {
    auto* concept = new qor::Concept(std::move(uri), begin, end);
    // Each flag given is set in the concept's state before the concept is appended.
    for (auto flag : flags) concept->state.set(flag);
    sentence->annotations.push_back(concept);
    return concept;
  }

  std::string results() {
    // Writes the public JSON format of whatever has been added so far, so call it after the last
    // sentence, token or concept.
    std::ostringstream out;
    qor::stream_json_api_format(blackboard_, out);
    return out.str();
  }
  std::string internal_results() {
    std::ostringstream out;
    qor::stream_internal_results_json_format(blackboard_, out);
    return out.str();
  }

 private:
  std::string const text_;
  qor::api::Analyzer handle_;
  qor::Blackboard blackboard_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_WRITTEN_DOCUMENT_H_
