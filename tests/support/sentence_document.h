// A document of one analysed sentence for tests of concept insertion: the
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
#include <sstream>
#include <string>
#include <vector>

#include "api/handles.h"
#include "document/blackboard.h"
#include "domain/concept_collector.h"
#include "domain/domain_facade.h"
#include "foundation/options.h"
#include "support/test_engine.h"

namespace zentak_test {

// A sentence's list in reading order: "[" and the URI opening a concept
// ("[x" for a deleted one), the literals, "]" for each concept an end marker
// closes.
inline std::string render_annotations(qor::Sentence const& sentence) {
  std::string out;
  for (qor::Annotation* a = sentence.annotations.head; a != nullptr; a = a->next) {
    if (a->type == qor::Annotation::kConcept) {
      auto* c = static_cast<qor::Concept*>(a);
      out += std::string(out.empty() ? "" : " ") + "[" +
             (c->state.test(qor::Concept::deleted) ? "x" : "") + c->uri;
    } else if (a->type == qor::Annotation::kToken) {
      out += " " + static_cast<qor::Token*>(a)->literal;
    } else if (a->type == qor::Annotation::kEndAnnotation) {
      for (std::size_t i = 0; i < static_cast<qor::EndAnnotation*>(a)->concepts.size(); ++i)
        out += " ]";
    }
  }
  return out;
}

// Appends to the document the sentence over text[begin, end), cut into
// tokens at any of `separators`, with the concept "Sentence" around the
// tokens, its end marker and the end of stream; calls on_token(token) for
// each token in order as it is made. The sentence is not marked changed.
template <typename OnToken>
qor::Sentence* add_sentence(qor::Blackboard& blackboard, std::string const& text, std::size_t begin,
                            std::size_t end, char const* separators, OnToken on_token) {
  auto const b = static_cast<std::uint32_t>(begin);
  auto const e = static_cast<std::uint32_t>(end);
  auto* sentence = new qor::Sentence(b, e);
  auto* sentence_concept = new qor::Concept("Sentence", b, e);
  sentence->annotations.push_back(sentence_concept);
  for (std::size_t from = begin; from < end;) {
    std::size_t const stop = std::min(text.find_first_of(separators, from), end);
    if (stop > from) {
      auto* token = new qor::Token(text.substr(from, stop - from), static_cast<std::uint32_t>(from),
                                   static_cast<std::uint32_t>(stop));
      sentence->annotations.push_back(token);
      on_token(token);
    }
    from = stop + 1;
  }
  auto* sentence_end = new qor::EndAnnotation(e);
  sentence_end->add(sentence_concept);
  sentence_concept->end_annotation = sentence_end;
  sentence->annotations.push_back(sentence_end);
  sentence->annotations.push_back(new qor::EndOfStream(e));
  blackboard.annotations->push_back(sentence);
  blackboard.sentences.emplace_back(b, qor::SentenceInfo(sentence));
  sentence->changed = false;
  return sentence;
}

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

    sentence_ = add_sentence(
        *blackboard_, text_, 0, text_.size(), " \n\r", [this, &pos](qor::Token* token) {
          if (tokens_.size() < pos.size())
            token->morph_data.emplace_back(pos[tokens_.size()], token->literal, 0.0);
          tokens_.push_back(token);
        });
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

  // The document's collector over the tokens first to last (inclusive), as
  // a rule matcher calls it: from the first token to the node after the last.
  qor::Concept* insert(std::string const& uri, std::string const& attributes, std::size_t first,
                       std::size_t last, qor::Concept* parent = nullptr) {
    return (*blackboard_->collector)(qor::RawPtrIterator(token(first)),
                                     qor::RawPtrIterator(token(last)->next), uri, attributes,
                                     parent, "test:1");
  }

  // The sentence's list, as render_annotations writes it.
  std::string render() const { return render_annotations(*sentence_); }

  // What breaks the layout that insertion keeps, "" when nothing: each
  // concept node stands before the first token it covers and its end
  // marker after the last one, and concepts open and close properly nested
  // (concepts of one span may close in any order).
  std::string layout_faults() const {
    std::ostringstream faults;
    std::vector<qor::Concept const*> open;
    auto const same_span = [](qor::Concept const* a, qor::Concept const* b) {
      return a->begin_offset == b->begin_offset && a->end_offset == b->end_offset;
    };
    for (qor::Annotation* a = sentence_->annotations.head; a != nullptr; a = a->next) {
      if (a->type == qor::Annotation::kConcept) {
        auto const* c = static_cast<qor::Concept const*>(a);
        qor::Annotation const* next = a->next;
        while (next != nullptr && next->type != qor::Annotation::kToken) next = next->next;
        if (next == nullptr || next->begin_offset != c->begin_offset)
          faults << c->uri << " starts off its token; ";
        if (c->end_annotation == nullptr || c->end_annotation->begin_offset != c->end_offset) {
          faults << c->uri << " has no end marker at its end; ";
        }
        open.push_back(c);
      } else if (a->type == qor::Annotation::kToken) {
        for (qor::Concept const* c : open) {
          if (a->end_offset > c->end_offset) faults << c->uri << " open past its end; ";
        }
      } else if (a->type == qor::Annotation::kEndAnnotation) {
        for (qor::Annotation const* entry : static_cast<qor::EndAnnotation*>(a)->concepts) {
          auto const* closed = static_cast<qor::Concept const*>(entry);
          if (closed->end_annotation != a)
            faults << closed->uri << " listed by a marker not its own; ";
          auto position = open.end();
          while (position != open.begin() && *(position - 1) != closed &&
                 same_span(*(position - 1), closed)) {
            --position;
          }
          if (position == open.begin() || *(position - 1) != closed) {
            faults << closed->uri << " closes out of order; ";
          } else {
            open.erase(position - 1);
          }
        }
      }
    }
    if (!open.empty()) faults << open.size() << " concepts never closed; ";
    return faults.str();
  }

  // Everything insertion may change: each node with its offsets, state,
  // attributes and parents, and the sentence's ids and changed flag.
  std::string snapshot() const {
    std::ostringstream out;
    for (qor::Annotation* a = sentence_->annotations.head; a != nullptr; a = a->next) {
      out << a->type << "(" << a->begin_offset << "," << a->end_offset << ")";
      if (a->type == qor::Annotation::kConcept) {
        auto const* c = static_cast<qor::Concept const*>(a);
        out << c->uri << " " << c->state << " " << qor::print_verbose(c->attributes) << " id"
            << c->encoded_id << " parents" << (c->parents ? c->parents->size() : 0);
      } else if (a->type == qor::Annotation::kEndAnnotation) {
        out << static_cast<qor::EndAnnotation const*>(a)->concepts.size();
      }
      out << "|";
    }
    for (std::uint32_t id : sentence_->encoded_ids) out << id << ",";
    out << sentence_->changed;
    return out.str();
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
