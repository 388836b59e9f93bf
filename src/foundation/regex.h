// Compiled regular expressions (Perl syntax) and their caches.
//
// A qor::Regex shares one immutable compiled expression between its copies,
// so copies are cheap and may be used from several threads at once. Patterns
// requested again and again come from a cache: an engine holds a
// RegexFactory of its own, and the process-wide cache behind get_regex(),
// zek_regex() and zek_regex_case_insenitive() compiles each pattern once.
//
// An invalid pattern throws Boost.Regex's error, a std::runtime_error whose
// message names the problem and its position. Matching never fails.

#ifndef ZENTAK_FOUNDATION_REGEX_H_
#define ZENTAK_FOUNDATION_REGEX_H_

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

// One capture group of a match.
struct SubMatch {
  std::string str;  // the matched text; empty when the group took no part
  bool matched = false;
  std::string::const_iterator first;   // equal to `second` when the group
  std::string::const_iterator second;  // took no part
};

// The groups of a match: index 0 is the whole match, then one entry per
// capture group in the order of their opening parentheses, unmatched groups
// included. `subject_begin` and `subject_end` give the searched text, so that
// callers can turn a group into an offset.
struct SMatch {
  std::vector<SubMatch> sub_matches;
  std::string::const_iterator subject_begin;
  std::string::const_iterator subject_end;

  std::size_t size() const { return sub_matches.size(); }
  SubMatch const& operator[](std::size_t group) const { return sub_matches[group]; }
};

class Regex {
 public:
  // An empty expression, which matches nothing.
  Regex();
  // Compiles `pattern`; throws Boost.Regex's error for an invalid one.
  Regex(std::string const& pattern, bool case_insensitive);
  ~Regex();

  bool empty() const { return expression_ == nullptr; }

  // True when both share one compiled expression, as copies and repeated
  // requests to one cache do.
  bool operator==(Regex const& other) const { return expression_ == other.expression_; }
  bool operator!=(Regex const& other) const { return !(*this == other); }

  // Finds the leftmost match. On success appends the groups to `match` (what
  // it held stays in front of them) and sets its subject to the text; on
  // failure leaves `match` untouched.
  bool regex_search(std::string const& text, SMatch& match) const;
  // As above over [first, last), which is searched as a text of its own: "^"
  // and "\b" may match at `first` whatever precedes it.
  bool regex_search(std::string::const_iterator first, std::string::const_iterator last,
                    SMatch& match) const;

  // True when the whole text matches. The first form appends the groups to
  // `match` and leaves its subject as it was.
  bool regex_match(std::string const& text, SMatch& match) const;
  bool regex_match(std::string const& text) const;
  bool regex_match(char const* first, char const* last) const;

 private:
  struct Compiled;
  friend class RegexIterator;
  friend std::string RegexReplace(std::string const& text, Regex const& regex,
                                  std::string const& format);

  std::shared_ptr<Compiled const> expression_;
};

// `text` with every non-overlapping match, from left to right, replaced by
// `format` in Perl format syntax ($&, $1, ${1}, $`, $', $$ and backslash
// escapes).
std::string RegexReplace(std::string const& text, Regex const& regex, std::string const& format);

// An input iterator over the successive matches of an expression in a text;
// a default-constructed iterator is the end. Each search resumes where the
// previous match ended and, like the range form of Regex::regex_search,
// treats that position as the start of the text: "^" and "\b" can match
// there again. After an empty match the next one starts at least one
// character further, so every walk ends. Each match's subject is the whole
// text. The text must outlive the iterator.
class RegexIterator {
 public:
  RegexIterator();
  RegexIterator(Regex const& regex, std::string::const_iterator begin,
                std::string::const_iterator end);
  ~RegexIterator();

  SMatch const& operator*() const { return match_; }
  SMatch const* operator->() const { return &match_; }
  RegexIterator& operator++();

  bool operator==(RegexIterator const& other) const;
  bool operator!=(RegexIterator const& other) const { return !(*this == other); }

 private:
  // Searches from `position_`; becomes the end iterator when nothing is left.
  void step();

  Regex regex_;
  std::string::const_iterator position_;
  std::string::const_iterator begin_;
  std::string::const_iterator end_;
  SMatch match_;
  bool at_end_ = true;
};

// A cache of compiled expressions by pattern text and case flag. Not
// synchronised: a caller that shares one between threads serialises its
// calls.
class RegexFactory {
 public:
  RegexFactory();
  ~RegexFactory();

  // The cached expression of `pattern` compiled with `case_insensitive`,
  // compiling and caching it on first request. A compile error propagates
  // and caches nothing.
  Regex make_regex(std::string const& pattern, bool case_insensitive);

  // make_regex() on the process-wide cache, under one mutex for the whole
  // lookup, so concurrent first requests for a pattern compile it once.
  static Regex get_regex(std::string const& pattern, bool case_insensitive);

 private:
  // One map per case flag, indexed by the flag.
  std::unordered_map<std::string, Regex> cache_[2];
};

// The process-wide cached expression of `pattern`, case-sensitive and
// case-insensitive.
Regex zek_regex(std::string const& pattern);
Regex zek_regex_case_insenitive(std::string const& pattern);

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_REGEX_H_
