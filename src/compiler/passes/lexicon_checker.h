// The checks of the stem analytics for one lexicon entry or one stem that a
// rule token tests: is the text a stem the language analyzer produces?
// Findings are filed as diagnostics at the entry's line and column, under
// the current source of the blackboard bound to the calling thread:
//
//   code 1   "The stem has not been found '<text>'"
//   code 1   "The stem of the lexicon entry '<text>' stems to -> <stems>"
//            (an error with code 0 on a strict blackboard)
//   code 32  "Lexicon entry has a wrong normalized stem: <entry>:<text> -> <stems>"
//
// Texts with wildcard characters and one-byte texts are accepted without an
// analysis, since every analysis is a whole document's.

#ifndef ZENTAK_COMPILER_PASSES_LEXICON_CHECKER_H_
#define ZENTAK_COMPILER_PASSES_LEXICON_CHECKER_H_

#include <cstdint>
#include <string>

namespace qor {
namespace compiler {

class Blackboard;

namespace analytics {

class ILexiconChecker {
 public:
  // Checks one entry: `line` and `column` are where it was written, `entry`
  // the text as written, `text` the one to check (the
  // normalised text when the entry has one, else `entry`). Always true.
  virtual bool operator()(std::int32_t line, std::int32_t column, std::string const& entry,
                          std::string const& text) = 0;
  virtual ~ILexiconChecker() = default;
};

// For stem and lemma lexicons and rule tokens: looks at `text` only.
class CheckLexiconStem : public ILexiconChecker {
 public:
  explicit CheckLexiconStem(Blackboard& blackboard) : blackboard_(blackboard) {}

  bool operator()(std::int32_t line, std::int32_t column, std::string const& entry,
                  std::string const& text) override;

 private:
  Blackboard& blackboard_;
};

// For normalised stem and lemma lexicons: the entry as written is tried
// first, then `text`, then `text` with the words the dictionary lacks
// capitalised. Never an error, strict or not.
class CheckLexiconNormalizedStem : public ILexiconChecker {
 public:
  explicit CheckLexiconNormalizedStem(Blackboard& blackboard) : blackboard_(blackboard) {}

  bool operator()(std::int32_t line, std::int32_t column, std::string const& entry,
                  std::string const& text) override;

 private:
  Blackboard& blackboard_;
};

// For every other lexicon: accepts everything.
class CheckLexiconNone : public ILexiconChecker {
 public:
  bool operator()(std::int32_t /*line*/, std::int32_t /*column*/, std::string const& /*entry*/,
                  std::string const& /*text*/) override {
    return true;
  }
};

}  // namespace analytics
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_LEXICON_CHECKER_H_
