// The words that language identification scores, read from UTF-8 text.
//
// A word starts at a letter (ICU u_isalpha) and runs up to white space, a
// control character or punctuation; digits, symbols and combining marks stay
// inside it. "!", "." and "?" followed by anything but white space stay
// inside too, so "e.g. the" gives "e.g" and "the". A word still open at the
// end of the text ends as if one space followed.
//
// Of the words found, likely names are skipped and mixed-case words are
// discarded:
// - a word starting with an ASCII capital anywhere but at the start of the
//   text or of a sentence (after "!", "." or "?") is skipped;
// - otherwise a leading ASCII capital is lowered, and a word with an ASCII
//   capital after its first byte ("iPhone", "McDonald") is discarded; the
//   discarded word does not move the sentence start.
// Non-ASCII capitals count as letters only: "Über" is scored as it stands.

#ifndef ZENTAK_LANGUAGE_LID_WORDS_H_
#define ZENTAK_LANGUAGE_LID_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {
namespace lid {

// True exactly for "!", "." and "?".
bool sentence_end(uint32_t c);

// Reads the scored words of a text one at a time:
//
//   WordScanner words(text, length);
//   std::string word;
//   while (words.next(word)) score(word);
//
// The text must outlive the scanner. Malformed UTF-8 raises the UTF-8
// library's error from next() when the scan reaches it.
class WordScanner {
 public:
  WordScanner(char const* text, std::size_t length);

  // Puts the next scored word into `word` (reusing its storage) and returns
  // true, or returns false at the end of the text.
  bool next(std::string& word);

 private:
  // The next word as found, before the capital rules: its bytes and the
  // code point that ended it (a space at the end of the text).
  bool next_found(char const** begin, char const** end, uint32_t* ending);

  char const* position_;
  char const* const end_;
  bool sentence_start_ = true;
};

}  // namespace lid
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LID_WORDS_H_
