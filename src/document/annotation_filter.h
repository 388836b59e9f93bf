// Tests of names and texts against a value written in a rule, an option or a
// domain file: the part-of-speech condition of a concept, a domain's output
// filter, the filter and delete rule functions. A value between slashes is a
// pattern in the rule language's notation, anything else a literal. Every
// test covers the whole subject, never a part of it.
//
// Callers that only test strings hold a filter in a
// std::function<bool(std::string const&)>; copies share the compiled
// expression. Filters never change after construction, so threads may share
// them.

#ifndef ZENTAK_DOCUMENT_ANNOTATION_FILTER_H_
#define ZENTAK_DOCUMENT_ANNOTATION_FILTER_H_

#include <string>

#include "document/annotation.h"
#include "foundation/regex.h"

namespace qor {

// The interface of filters that can also be asked about an annotation.
class BaseFilter {
 public:
  virtual ~BaseFilter();

  // Whether the annotation passes, whatever its state.
  virtual bool check(Annotation const* annotation) const = 0;
  // Whether the annotation passes and still counts.
  virtual bool operator()(Annotation const* annotation) const = 0;
  virtual bool operator()(std::string const& text) const = 0;

  std::string const& text() const { return text_; }

 protected:
  explicit BaseFilter(std::string text);

 private:
  std::string text_;
};

// Tests concept names and texts against a rule-language pattern.
class RegexFilter : public BaseFilter {
 public:
  // The expression is the text between the slashes when `text` is written
  // between slashes, else the whole text. Compiles its own expression (no
  // cache) and throws for an invalid one: the range rewriting's
  // std::runtime_error or the regular-expression error.
  explicit RegexFilter(std::string const& text);
  ~RegexFilter() override;

  // True for a concept whose whole URI matches, deleted or not.
  bool check(Annotation const* annotation) const override;
  // True for a concept that is not deleted and whose whole URI matches.
  bool operator()(Annotation const* annotation) const override;
  // True when the whole text matches.
  bool operator()(std::string const& text) const override;

 private:
  Regex expression_;
};

// A plain equality test: same length, same bytes, no case folding.
class LiteralFilter {
 public:
  explicit LiteralFilter(std::string literal) : literal_(std::move(literal)) {}

  bool operator()(std::string const& text) const { return text == literal_; }

 private:
  std::string literal_;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_ANNOTATION_FILTER_H_
