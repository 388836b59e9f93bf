// The guesser lookup (type code 7): readings for words that the other
// lookups do not know, typically misspellings.
//
//   qor::afst::GuesserLookup guesser(guesser_afst, lexicon_afst, nullptr);
//   guesser.up("hosue");   // {"house+Noun+guess+nf"}
//
// It walks the guesser transducer along the word, repairing it where it
// leaves the transducer (afst/guesser_session.h), keeps the candidate forms
// with the fewest repairs, best score first, and returns the lexicon readings
// of the first candidate that has any, each followed by "+guess" and "+nf".
// Only all-lower-case words of at most 49 bytes are guessed; a run of three
// or more equal characters is read as two.
//
// The lexicon is read through a WordLookup, which keeps its search state
// between calls, and the guess reuses working storage of its own: one guesser
// lookup serves one thread at a time. The transducers may be shared.

#ifndef ZENTAK_AFST_GUESSER_LOOKUP_H_
#define ZENTAK_AFST_GUESSER_LOOKUP_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "afst/lookup.h"

namespace qor {
namespace afst {

class AFst;
class GuesserLookupSession;
class WordLookup;
struct ResultEntry;

class GuesserLookup : public LookupInterface {
 public:
  // `lexicon` may be null: the candidate forms are then returned themselves.
  // `converter` (may be empty) serves the lexicon lookup only. Throws
  // std::invalid_argument for a null guesser.
  GuesserLookup(std::shared_ptr<AFst> guesser, std::shared_ptr<AFst> lexicon,
                std::shared_ptr<ILookupConverter> converter);
  ~GuesserLookup() override;

  GuesserLookup(GuesserLookup const&) = delete;
  GuesserLookup& operator=(GuesserLookup const&) = delete;

  int type() const override;  // 7

  // Nothing for a word over 49 bytes or with a character that is not a
  // lower-case letter. Malformed UTF-8 raises the UTF-8 library's errors.
  std::vector<std::string> up(const std::string& word) override;

  // Writes "  -g- " and the reading, one line each, flushing every line.
  void print_results(const std::string& word) override;

 private:
  std::unique_ptr<WordLookup> lexicon_;
  std::unique_ptr<GuesserLookupSession> session_;
};

// True when every code point of `text` is a lower-case letter (general
// category Ll); true for the empty text. Malformed UTF-8 raises the UTF-8
// library's errors.
bool all_lowecase(const std::string& text);

// The result of a guess of `word` (as the search read it, long runs
// shortened) from its candidates, which it sorts: fewer repairs first, then
// higher score. The first candidate that begins with `word` decides alone:
// its lexicon readings are the result, even when there are none. Otherwise
// the readings of the first candidate that has any. Without a lexicon
// (`lexicon` null) the best candidate stands for its readings: the result is
// the candidate followed by "+guess", preceded by the bare candidate when it
// begins with `word`.
std::vector<std::string> filter(WordLookup* lexicon, std::string_view word,
                                std::vector<ResultEntry>& entries);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_GUESSER_LOOKUP_H_
