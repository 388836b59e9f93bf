// The plain word lookup (type code 1): the readings of a whole word in a
// lexicon transducer, and the lexicon entries that begin a stretch of text.
//
//   qor::afst::WordLookup lookup(afst, nullptr);
//   lookup.up("haus");          // {"haus+Nn", "haus+Verb"}
//   lookup.up(text, text_end, qor::afst::WordLookup::end_on_space{});
//                               // {(3, "new+Adj"), (8, "new york+Prop")}
//
// The lexicon's input symbols spell the surface word, one character per arc
// or several; its output symbols spell the reading. The symbol conventions
// and the matching rules are those of afst/arc_matcher.h.
//
// A WordLookup keeps its collector between calls of up(word), so one object
// serves one thread at a time; the AFst it reads may be shared by any number
// of lookups on any threads. The prefix lookup keeps its collector in the
// call. Both walk with their thread's stack and buffers, so once a thread has
// walked they allocate only the readings they return.

#ifndef ZENTAK_AFST_WORD_LOOKUP_H_
#define ZENTAK_AFST_WORD_LOOKUP_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afst/fst_fwd.h"
#include "afst/lookup.h"

namespace qor {
namespace afst {

class AFst;

class WordLookup : public LookupInterface {
 public:
  // The mode argument of the prefix lookup. Matches always end at the end of
  // the text or before a space; the mode is not consulted.
  struct end_on_space {
    int mode = 0;
  };

  // `converter` may be empty. Throws std::out_of_range when an arc's label
  // is not a key of its symbol table (the walk reads every label's text).
  WordLookup(std::shared_ptr<AFst> afst, std::shared_ptr<ILookupConverter> converter);
  // Wraps `network` in a new AFst; throws as AFst does for a network it
  // cannot represent, and as above.
  WordLookup(std::shared_ptr<fst::StdVectorFst> network,
             std::shared_ptr<ILookupConverter> converter);
  ~WordLookup() override;

  WordLookup(WordLookup const&) = delete;
  WordLookup& operator=(WordLookup const&) = delete;

  int type() const override;  // 1

  // The readings of the whole word (converted first when a converter is
  // set), in ascending byte order, each once. The walk stops after 100000
  // steps, far beyond any word of a real lexicon, keeping the readings found
  // so far (with a debug message).
  std::vector<std::string> up(const std::string& word) override;

  // The lexicon entries that begin at `begin` and end at `end` or before a
  // space, as (length in bytes, reading), in the order the walk finds them:
  // an entry is found before the longer entries it is a prefix of. At most
  // 21 pairs, and the walk stops after 10000 steps (with a debug message when
  // either limit cuts it short). The converter is not applied.
  std::vector<std::pair<int, std::string>> up(const char* begin, const char* end,
                                              end_on_space mode) const;

  const std::shared_ptr<AFst>& afst() const { return afst_; }
  const std::shared_ptr<ILookupConverter>& converter() const { return converter_; }

 private:
  class Matcher;

  std::shared_ptr<AFst> afst_;
  std::shared_ptr<ILookupConverter> converter_;
  std::unique_ptr<Matcher> matcher_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_WORD_LOOKUP_H_
