// The word lookups against a plain reference walk over the OpenFst network
// itself: states by id, arcs in the network's order, texts from the symbol
// tables, every state entered, every reading rebuilt from its path. The
// lookups' walk tables (sorted arcs, direct indexes, targets left out when
// nothing can be found there, readings grown with the path) must not change
// a single reading or the order of the prefix matches.

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "afst/afst.h"
#include "afst/lexicon_source.h"
#include "afst/word_lookup.h"
#include "foundation/char_class.h"

namespace {

using qor::afst::AFst;
using qor::afst::InputSymbolKind;
using qor::afst::OutputSymbolKind;
using qor::afst::WordLookup;
using Matches = std::vector<std::pair<int, std::string>>;

// The walk as a recursion over the network. Symbol kinds come from the AFst
// (their classification has tests of its own).
class ReferenceWalk {
 public:
  ReferenceWalk(const fst::StdVectorFst& net, const AFst& afst, std::string text, bool whole)
      : net_(net), afst_(afst), text_(std::move(text)), whole_(whole) {}

  // The readings of up(word), sorted and unique.
  std::set<std::string> readings() {
    run();
    return std::set<std::string>(found_.begin(), found_.end());
  }
  // The prefix matches in the order found; nothing when a cap would apply.
  Matches matches(bool* capped) {
    run();
    *capped = steps_ > 10000 || prefix_matches_.size() > 21;
    return prefix_matches_;
  }
  size_t steps() const { return steps_; }

 private:
  struct Entry {
    int state;
    size_t position;
    int output;
  };

  void run() {
    if (net_.Start() == fst::kNoStateId) return;
    path_.push_back(Entry{net_.Start(), 0, -1});
    explore();
  }

  bool at_end(size_t position) const { return position == text_.size(); }
  bool can_end(size_t position) const {
    return at_end(position) || (!whole_ && text_[position] == ' ');
  }
  bool final(int state) const { return net_.Final(state) != fst::StdArc::Weight::Zero(); }
  uint32_t code_point(size_t position, size_t* after) const {
    auto it = text_.begin() + static_cast<std::ptrdiff_t>(position);
    uint32_t const c = utf8::next(it, text_.end());
    *after = static_cast<size_t>(it - text_.begin());
    return c;
  }

  void explore() {
    Entry const here = path_.back();
    // A state that reads text reads the character under the position first,
    // so malformed UTF-8 there is an error even where no arc matches.
    for (fst::ArcIterator<fst::StdVectorFst> it(net_, here.state); !it.Done(); it.Next()) {
      InputSymbolKind const kind = afst_.input_kind(it.Value().ilabel);
      if (!at_end(here.position) &&
          (kind == InputSymbolKind::literal || kind == InputSymbolKind::any ||
           kind == InputSymbolKind::character_class)) {
        size_t after = 0;
        code_point(here.position, &after);
        break;
      }
    }
    for (fst::ArcIterator<fst::StdVectorFst> it(net_, here.state); !it.Done(); it.Next()) {
      ++steps_;
      fst::StdArc const& arc = it.Value();
      std::string const& in = afst_.input_symbols()[arc.ilabel];
      bool const end = at_end(here.position);
      switch (afst_.input_kind(arc.ilabel)) {
        case InputSymbolKind::skip:
          break;
        case InputSymbolKind::epsilon:
          follow(arc, here.position);
          break;
        case InputSymbolKind::literal:
          if (end) break;
          if (utf8::distance(in.begin(), in.end()) == 1) {
            // One character: compared with the character there.
            size_t after = 0;
            if (code_point(here.position, &after) == utf8::peek_next(in.begin(), in.end())) {
              follow(arc, after);
            }
          } else if (text_.compare(here.position, in.size(), in) == 0 &&
                     (here.position + in.size() == text_.size() ||
                      (static_cast<unsigned char>(text_[here.position + in.size()]) & 0xC0) !=
                          0x80)) {
            // Several: the text spells all of them, ending on a character.
            follow(arc, here.position + in.size());
          }
          break;
        case InputSymbolKind::any:
        case InputSymbolKind::character_class:
          if (!end) {
            size_t after = 0;
            uint32_t const c = code_point(here.position, &after);
            bool const any = afst_.input_kind(arc.ilabel) == InputSymbolKind::any;
            if (any ? c != ' '
                    : qor::string::check_character_class(static_cast<int32_t>(c), in)) {
              follow(arc, after);
            }
          }
          break;
        case InputSymbolKind::marker:
          if (!final(arc.nextstate)) {
            push(arc, here.position);
          } else if (can_end(here.position) && afst_.is_end_marker(arc.ilabel)) {
            record(arc.olabel, here.position);
            if (whole_) push(arc, here.position);
          }
          break;
      }
    }
    ++steps_;  // leaving the state
  }

  void follow(const fst::StdArc& arc, size_t position) {
    if (final(arc.nextstate) && can_end(position)) record(arc.olabel, position);
    push(arc, position);
  }

  void push(const fst::StdArc& arc, size_t position) {
    for (size_t i = path_.size(); i-- > 0 && path_[i].position == position;) {
      if (path_[i].state == arc.nextstate) return;
    }
    path_.push_back(Entry{arc.nextstate, position, arc.olabel});
    explore();
    path_.pop_back();
  }

  void record(int last_output, size_t end) {
    std::vector<std::pair<int, std::pair<size_t, size_t>>> arcs;  // output, piece
    for (size_t i = 1; i < path_.size(); ++i) {
      arcs.push_back({path_[i].output, {path_[i - 1].position, path_[i].position}});
    }
    arcs.push_back({last_output, {path_.back().position, end}});
    std::string reading;
    if (!whole_) {
      for (auto const& arc : arcs) {
        if (afst_.output_kind(arc.first) != OutputSymbolKind::epsilon) {
          reading += afst_.output_symbols()[arc.first];
        }
      }
      prefix_matches_.emplace_back(static_cast<int>(end), reading);
      return;
    }
    // One piece of text per output, in order, skipping arcs that read nothing.
    size_t cursor = 0;
    auto piece_left = [&] {
      while (cursor < arcs.size() && arcs[cursor].second.first == arcs[cursor].second.second) {
        ++cursor;
      }
      return cursor < arcs.size();
    };
    for (auto const& arc : arcs) {
      switch (afst_.output_kind(arc.first)) {
        case OutputSymbolKind::input:
          if (reading.empty()) reading = text_;
          break;
        case OutputSymbolKind::in:
          if (piece_left()) {
            auto const piece = arcs[cursor++].second;
            reading += text_.substr(piece.first, piece.second - piece.first);
          }
          break;
        case OutputSymbolKind::text:
          reading += afst_.output_symbols()[arc.first];
          if (piece_left()) ++cursor;
          break;
        case OutputSymbolKind::epsilon:
          break;
      }
    }
    found_.push_back(reading);
  }

  const fst::StdVectorFst& net_;
  const AFst& afst_;
  std::string const text_;
  bool const whole_;
  std::vector<Entry> path_;
  std::vector<std::string> found_;
  Matches prefix_matches_;
  size_t steps_ = 0;
};

// Compares both lookups of `lookup` with the reference on every word; a word
// that one side refuses (malformed UTF-8) must be refused by the other.
void expect_same_as_reference(const std::shared_ptr<fst::StdVectorFst>& net,
                              const std::vector<std::string>& words) {
  WordLookup lookup(net, nullptr);
  AFst const& afst = *lookup.afst();
  size_t compared = 0;
  for (std::string const& word : words) {
    SCOPED_TRACE("word [" + word + "]");
    bool reference_threw = false;
    std::set<std::string> expected;
    try {
      expected = ReferenceWalk(*net, afst, word, true).readings();
    } catch (const utf8::exception&) {
      reference_threw = true;
    }
    if (reference_threw) {
      EXPECT_THROW(lookup.up(word), utf8::exception);
    } else {
      std::vector<std::string> readings;
      try {
        readings = lookup.up(word);
      } catch (const utf8::exception& e) {
        ADD_FAILURE() << "whole-word walk threw " << e.what();
      }
      EXPECT_EQ(std::set<std::string>(readings.begin(), readings.end()), expected);
      EXPECT_EQ(readings.size(), expected.size());
      ++compared;
    }
    std::string const text = word + " and more";
    bool capped = false;
    Matches expected_matches;
    try {
      expected_matches = ReferenceWalk(*net, afst, text, false).matches(&capped);
    } catch (const utf8::exception&) {
      continue;  // the prefix walk may stop before the bad byte; nothing to compare
    }
    if (!capped) {
      try {
        EXPECT_EQ(lookup.up(text.data(), text.data() + text.size(), {}), expected_matches);
      } catch (const utf8::exception& e) {
        ADD_FAILURE() << "prefix walk threw " << e.what();
      }
    }
  }
  EXPECT_GT(compared, words.size() / 2);
}

std::string random_word(std::mt19937& random, const std::string& alphabet, size_t max_length) {
  std::string word;
  for (size_t n = random() % (max_length + 1); n > 0; --n) {
    word += alphabet[random() % alphabet.size()];
  }
  return word;
}

// A generated lexicon with many readings, wide states (the start state reads
// letters of both cases and digits), character classes, wildcards, longer
// literals, markers and the special outputs, and words around its entries.
TEST(WordLookupReferenceTest, GeneratedLexicon) {
  std::mt19937 random(4711);
  std::string const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<std::string> lines = {
      "regex:[:digit:]([:digit:])*:[input][eps][+Num]",
      "regex:x[abc]y:[input][+T]",
      "regex:z[\xC3\xA4\xC3\xB6]",
      "regex:q.:[input][+Any]",
      "regex:w([:lower:])+:[+Low]",
      "foo[#end1]:foo[+End]",
      "regex:bar[#mark1]x:bar[+Mark]",
      "new york:new york[+Prop]",
      "\xC3\xA4pfel:apfel[+N+Pl]",
  };
  std::vector<std::string> words = {"", " ", "a", "123", "xabcy", "xay", "z\xC3\xA4\xC3\xB6",
                                    "qz", "q ", "wabc", "wab1", "foo", "foo#end1", "barx",
                                    "new york", "new", "\xC3\xA4pfel", "\xC3\x84pfel",
                                    "a\xFF", "\xC3", "ab\xC3", "\xE2\x82", "foo\xF0\x9F",
                                    // malformed after a beginning that no entry has
                                    "~\xFF", "q\xFF", "fooz\xC3", "12\xE2\x82"};
  static const char* const kEndings[] = {"", "s", "ed", "ing", "er"};
  static const char* const kTags[] = {"+N", "+V", "+A", "+N+Pl", "+V+Past"};
  for (int i = 0; i < 600; ++i) {
    std::string stem = random_word(random, letters, 6);
    if (stem.empty()) continue;
    std::string const ending = kEndings[random() % 5];
    std::string const word = stem + ending;
    for (int r = 0, n = 1 + static_cast<int>(random() % 3); r < n; ++r) {
      lines.push_back(word + ":" + stem + "[" + kTags[random() % 5] + "]");
    }
    if (random() % 10 == 0) lines.push_back("regex:" + stem + "(.)+:[input][+Guess]");
    words.push_back(word);
    words.push_back(word.substr(0, word.size() / 2));
    words.push_back(word + "s");
  }
  for (int i = 0; i < 2500; ++i) words.push_back(random_word(random, letters + " \xC3\xA4", 9));
  expect_same_as_reference(qor::afst::build_lexicon(lines), words);
}

// States whose one-character literals are searched rather than indexed (too
// few, or spread too widely for a direct index), from two to some hundred of
// them; a wildcard beside them in a deeper state. The words hit the first
// and the last character, fall below, above and between them, and go on past
// them.
TEST(WordLookupReferenceTest, SearchedStatesOfManyWidelySpreadCharacters) {
  for (int const count : {2, 5, 31, 32, 33, 40, 64, 300}) {
    SCOPED_TRACE("characters: " + std::to_string(count));
    auto const character = [](int i) {
      std::string text;
      utf8::append(static_cast<char32_t>(0x100 + 37 * i), std::back_inserter(text));
      return text;
    };
    std::vector<std::string> lines = {"regex:k.:[input][+Any]"};
    std::vector<std::string> words = {"", character(-1), character(count), "k", "kk"};
    for (int i = 0; i < count; ++i) {
      std::string const c = character(i);
      lines.push_back(c + "a:" + c + "[+N]");
      lines.push_back(c + "ab:" + c + "[+N+Pl]");
      lines.push_back("k" + c + ":k[+K]");
      for (std::string const& word : {c, c + "a", c + "ab", c + "b", "k" + c, "k" + c + c}) {
        words.push_back(word);
      }
      std::string between;
      utf8::append(static_cast<char32_t>(0x100 + 37 * i + 18), std::back_inserter(between));
      words.push_back(between + "a");
    }
    expect_same_as_reference(qor::afst::build_lexicon(lines), words);
  }
}

// A hand-made network with loops of arcs that read nothing, markers on the
// way, "in" outputs behind their inputs and states that lead nowhere; or the
// same network with a text in place of "in", whose walk need not keep the
// whole path.
std::shared_ptr<fst::StdVectorFst> loops_markers_and_dead_ends(bool in_outputs) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable symbols("s");
  for (const char* symbol : {"eps", "EPS", "a", "b", "#mark", "#end9", "+T", "in", "input", "??",
                             ":digit:", "ab", "+U"}) {
    symbols.AddSymbol(symbol);
  }
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  for (int i = 0; i < 8; ++i) net->AddState();
  net->SetStart(0);
  net->SetFinal(1, fst::StdArc::Weight::One());
  net->SetFinal(4, fst::StdArc::Weight::One());
  net->SetFinal(6, fst::StdArc::Weight::One());
  auto arc = [&](int from, int in, int out, int to) {
    net->AddArc(from, fst::StdArc(in, out, 0, to));
  };
  int const in = in_outputs ? 7 : 12;
  arc(0, 2, 2, 1);    // a:a
  arc(0, 0, in, 2);   // eps:in, its piece further on
  arc(0, 11, 8, 4);   // ab:input
  arc(1, 0, 6, 1);    // eps:+T, a loop on a final state
  arc(1, 0, 0, 3);    // eps:eps to 3 and back
  arc(3, 0, 0, 1);
  arc(3, 4, 0, 3);    // #mark, a loop on 3
  arc(3, 3, in, 1);   // b:in
  arc(1, 5, 12, 4);   // #end9:+U into a final state
  arc(2, 2, 0, 6);    // a:eps
  arc(2, 9, in, 2);   // ??:in, a loop
  arc(2, 10, 6, 6);   // :digit::+T
  arc(2, 11, 12, 6);  // ab:+U, after what the loop read
  arc(6, 1, 0, 7);    // EPS:eps to a state that leads nowhere
  arc(7, 4, 6, 5);    // #mark:+T to a dead end
  return net;
}

TEST(WordLookupReferenceTest, LoopsMarkersAndDeadEnds) {
  std::vector<std::string> words = {"", "a", "ab", "abb", "aa", "xa", "x1", "xya", "a b", "ba",
                                    "abab", "\xC3\xA4" "a", "a\xFF", "\xC3\xA4" "ab",
                                    "x\xE2\x82\xAC\xC3\xA4" "ab", "\xF0\x9F\x98\x80" "ab" "\xC3\xA4"};
  std::mt19937 random(99);
  for (int i = 0; i < 500; ++i) words.push_back(random_word(random, "ab1x ", 6));
  for (bool const in_outputs : {true, false}) {
    SCOPED_TRACE(in_outputs ? "with \"in\" outputs" : "without \"in\" outputs");
    expect_same_as_reference(loops_markers_and_dead_ends(in_outputs), words);
  }
}

// Prefix lookups of texts that run on far past their entries, as a document
// does: entries longer than the stretch of text decoded ahead of the walk,
// with spaces, characters of several bytes and a longer literal across the
// end of that stretch, and texts malformed behind their entries (not read,
// so no error) or inside them (read, so an error).
TEST(WordLookupReferenceTest, PrefixesOfLongTexts) {
  std::string const l40(40, 'l');
  std::string const m30(30, 'm');
  std::string const n31(31, 'n');
  std::vector<std::string> const lines = {
      l40 + ":L[+Long]",
      l40 + " " + l40 + ":LL[+Longer]",
      m30 + "\\<\xC3\xA4xyz\xC3\xB6>m:M[+Across]",
      n31 + "\xC3\xA4\xC3\xA4:N[+Wide]",
      "a:a[+A]",
      "a b:ab[+AB]",
      "regex:k(.)*:[input][+Any]",
  };
  std::shared_ptr<fst::StdVectorFst> const net = qor::afst::build_lexicon(lines);
  WordLookup lookup(net, nullptr);
  std::string const tail(300, 't');
  std::vector<std::string> texts;
  for (std::string const& entry :
       {l40, l40 + " " + l40, m30 + "\xC3\xA4xyz\xC3\xB6m", m30 + "\xC3\xA4xy",
        n31 + "\xC3\xA4\xC3\xA4", n31 + "\xC3\xA4", std::string("a"), std::string("a b"),
        std::string("k") + tail}) {
    for (std::string const& after : {std::string(), std::string(" "), " " + tail,
                                     std::string(" \xFF"), "x" + tail, " " + l40 + "\xFF"}) {
      texts.push_back(entry + after);
    }
  }
  texts.push_back(l40.substr(0, 35) + "\xFF" + tail);  // malformed inside the entry
  texts.push_back("k" + tail + "\xC3");
  size_t compared = 0;
  for (std::string const& text : texts) {
    SCOPED_TRACE("text [" + text + "]");
    bool capped = false;
    Matches expected;
    bool reference_threw = false;
    try {
      expected = ReferenceWalk(*net, *lookup.afst(), text, false).matches(&capped);
    } catch (const utf8::exception&) {
      reference_threw = true;
    }
    if (reference_threw) {
      EXPECT_THROW(lookup.up(text.data(), text.data() + text.size(), {}), utf8::exception);
      continue;
    }
    ASSERT_FALSE(capped);
    EXPECT_EQ(lookup.up(text.data(), text.data() + text.size(), {}), expected);
    ++compared;
  }
  EXPECT_GT(compared, texts.size() / 2);
}

}  // namespace
