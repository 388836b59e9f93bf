// Words hyphenated across a line break, joined for the sentence splitter.
//
// The splitter never writes into the client's text. When a join is possible
// at all, it splits a private copy instead: a join moves the rest of the
// word up to the hyphen in the copy and fills the bytes it left with
// spaces, so the copy keeps the text's length and the tokenizer makes one
// token of the joined word. Whatever is found in the copy is then placed
// back on the client's text, where the hyphen and the line break still lie:
// the joined token spans from its first piece to the end of its
// continuation, and everything else lies where its text is.
//
//   HyphenJoins joins(text, length, resolve_hyphen);
//   ... split joins.text(), calling joins.join(hyphen) at line breaks ...
//   joins.place(sentence);   // after each sentence is tokenized
//   joins.finish(blackboard);

#ifndef ZENTAK_LANGUAGE_HYPHEN_JOINS_H_
#define ZENTAK_LANGUAGE_HYPHEN_JOINS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/blackboard.h"

namespace qor {

class Sentence;

class HyphenJoins {
 public:
  // Joins only with `resolve` set, and copies the text only when it holds
  // a hyphen that blanks and a line break follow: no other text can join.
  HyphenJoins(char const* text, std::size_t length, bool resolve);

  HyphenJoins(HyphenJoins const&) = delete;
  HyphenJoins& operator=(HyphenJoins const&) = delete;

  // The text to split: the copy, or the client's text when nothing can be
  // joined. Same length as the client's text.
  char const* text() const { return text_; }
  // Whether a word may join: false when text() is the client's.
  bool can_join() const { return !copy_.empty(); }

  // Joins the word whose hyphen may be at byte `hyphen` of text() (the last
  // byte before a line break that is not whitespace). A word joins when the
  // hyphen (not the text's first byte, not after another hyphen) is
  // followed by at most six blanks, the line break, any further CR or LF
  // (at most three line feeds in all, the break counting as one) and an
  // ASCII lower-case letter. The bytes from that letter up to and including
  // the first code point that is not a letter then move to the hyphen, and
  // spaces fill the rest. Whether the copy was rewritten (from `hyphen` on);
  // a word that does not join leaves it alone.
  bool join(std::size_t hyphen);

  // The client's offset of the copy's offset where something begins, or
  // where something ends. They differ only at a hyphen that was joined: a
  // token ending there is the word's first piece, one beginning there is
  // its continuation.
  std::uint32_t begin_at(std::uint32_t offset) const;
  std::uint32_t end_at(std::uint32_t offset) const;

  // Places the sentence, tokenized in the copy, and its members on the
  // client's text.
  void place(Sentence& sentence) const;

  // Places the protected spans left unused on the client's text and hands
  // the stretches that joins took out of words to the blackboard
  // (Blackboard::hyphen_joins).
  void finish(Blackboard& blackboard);

 private:
  // The bytes [continuation, continuation + length) of the copy as it was
  // then moved to `hyphen`. Joins are recorded in text order, each hyphen
  // after the one before (a hyphen may lie in the bytes the join before
  // moved), and a continuation after every byte that an earlier join
  // changed.
  struct Join {
    std::uint32_t hyphen;
    std::uint32_t continuation;
    std::uint32_t length;
  };

  std::uint32_t client_offset(std::uint32_t offset, bool begins) const;

  std::string copy_;
  char const* text_;
  std::vector<Join> joins_;
  std::vector<JoinedStretch> stretches_;
};

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_HYPHEN_JOINS_H_
