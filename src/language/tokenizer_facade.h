// The word tokenizer of one document: an ICU break iterator over the
// language's compiled break rules, or ICU's word iterator of a locale.

#ifndef ZENTAK_LANGUAGE_TOKENIZER_FACADE_H_
#define ZENTAK_LANGUAGE_TOKENIZER_FACADE_H_

#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
class RuleBasedBreakIterator;
U_NAMESPACE_END

namespace qor {

struct TokenizerFacade {
  TokenizerFacade();
  ~TokenizerFacade();
  TokenizerFacade(TokenizerFacade const&) = delete;
  TokenizerFacade& operator=(TokenizerFacade const&) = delete;

  // `iterator` when it runs the language's own rules, whose rule statuses
  // the tokenizer reads; null for a locale's iterator.
  icu::RuleBasedBreakIterator* rule_iterator = nullptr;
  std::unique_ptr<icu::BreakIterator> iterator;
};

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_TOKENIZER_FACADE_H_
