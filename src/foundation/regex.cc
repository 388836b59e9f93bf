/*
 * Wraps Boost.Regex behind qor's Regex, SMatch and iterator types: a Regex holds a shared const
 * compiled expression, and every search copies Boost's groups into an SMatch through
 * append_groups. RegexIterator repeats searches from where the last match ended, with its own rule
 * after empty matches. RegexFactory caches compiled expressions per case flag; get_regex and the
 * zek_ helpers go through one process-wide factory, created on first use under a mutex.
 */
#include "foundation/regex.h"

#include <mutex>

#include <boost/regex.hpp>

namespace qor {

// Defined only here, so the header needs no Boost include.
struct Regex::Compiled {
  boost::regex expression;
};

namespace {

// Both are constant-initialised, so requests made while other units are
// still being initialised find them ready.
std::mutex regex_factory_mutex;
std::shared_ptr<RegexFactory> gfactory;

// One SubMatch per Boost group, unmatched groups included with an empty str and matched false;
// reserve avoids repeated growth when appending behind earlier entries.
void append_groups(boost::smatch const& found, SMatch& match) {
  match.sub_matches.reserve(match.sub_matches.size() + found.size());
  for (std::size_t group = 0; group < found.size(); ++group) {
    boost::ssub_match const& sub = found[group];
    match.sub_matches.push_back({sub.str(), sub.matched, sub.first, sub.second});
  }
}

}  // namespace

Regex::Regex() = default;

Regex::Regex(std::string const& pattern, bool case_insensitive)
    : expression_(std::make_shared<Compiled const>(Compiled{boost::regex(
          pattern, case_insensitive ? boost::regex::perl | boost::regex::icase
                                    : boost::regex::perl)})) {}

Regex::~Regex() = default;

bool Regex::regex_search(std::string const& text, SMatch& match) const {
  return regex_search(text.begin(), text.end(), match);
}

bool Regex::regex_search(std::string::const_iterator first, std::string::const_iterator last,
                         SMatch& match) const {
  boost::smatch found;
  // `found` is local, so `match` is only touched after a successful search.
  if (empty() || !boost::regex_search(first, last, found, expression_->expression)) return false;
  append_groups(found, match);
  // Set after the groups so callers can turn a group into an offset, e.g. sub.first -
  // subject_begin.
  match.subject_begin = first;
  match.subject_end = last;
  return true;
}

bool Regex::regex_match(std::string const& text, SMatch& match) const {
  boost::smatch found;
  if (empty() || !boost::regex_match(text, found, expression_->expression)) return false;
  append_groups(found, match);
  return true;
}

bool Regex::regex_match(std::string const& text) const {
  return !empty() && boost::regex_match(text, expression_->expression);
}

bool Regex::regex_match(char const* first, char const* last) const {
  return !empty() && boost::regex_match(first, last, expression_->expression);
}

std::string RegexReplace(std::string const& text, Regex const& regex, std::string const& format) {
  // An empty Regex replaces nothing and returns a copy of the text.
  if (regex.empty()) return text;
  return boost::regex_replace(text, regex.expression_->expression, format);
}

RegexIterator::RegexIterator() = default;

RegexIterator::RegexIterator(Regex const& regex, std::string::const_iterator begin,
                             std::string::const_iterator end)
    : regex_(regex), position_(begin), begin_(begin), end_(end), at_end_(false) {
  // An empty text gives the end iterator at once, even for a pattern such as "a*" that matches the
  // empty string.
  if (begin_ == end_ || regex_.empty()) {
    at_end_ = true;
  } else {
    step();
  }
}

RegexIterator::~RegexIterator() = default;

void RegexIterator::step() {
  boost::regex const& expression = regex_.expression_->expression;
  // Read before match_ is cleared; on the first step match_ holds nothing, so this is false.
  bool const after_empty_match =
      !match_.sub_matches.empty() && match_[0].first == match_[0].second;
  match_.sub_matches.clear();
  boost::smatch found;
  // Searching again from an empty match would find it again: only a longer
  // match may start there, otherwise the search moves one character on
  // (never into the middle of a UTF-8 sequence).
  bool hit = after_empty_match &&
             boost::regex_search(position_, end_, found, expression,
                                 boost::match_not_null | boost::match_continuous);
  if (after_empty_match && !hit) {
    // With "é" (bytes C3 A9) after an empty match, the position moves two bytes, past the
    // continuation byte A9.
    do {
      ++position_;
    } while (position_ != end_ && (static_cast<unsigned char>(*position_) & 0xC0) == 0x80);
    if (position_ == end_) {
      at_end_ = true;
      return;
    }
  }
  if (!hit) hit = boost::regex_search(position_, end_, found, expression);
  if (!hit) {
    at_end_ = true;
    return;
  }
  append_groups(found, match_);
  match_.subject_begin = begin_;
  match_.subject_end = end_;
  // The next search starts where this match ended; for an empty match that is its own start, which
  // the next step handles.
  position_ = found[0].second;
}

RegexIterator& RegexIterator::operator++() {
  // A match that reached end_ makes the next increment the end, so no further empty match is
  // sought at the end of the text.
  if (position_ == end_) {
    at_end_ = true;
  } else if (!at_end_) {
    step();
  }
  return *this;
}

bool RegexIterator::operator==(RegexIterator const& other) const {
  // Any two end iterators are equal whatever text they walked; an end iterator never equals a live
  // one.
  if (at_end_ || other.at_end_) return at_end_ == other.at_end_;
  return position_ == other.position_ && begin_ == other.begin_ && end_ == other.end_;
}

RegexFactory::RegexFactory() = default;

RegexFactory::~RegexFactory() = default;

Regex RegexFactory::make_regex(std::string const& pattern, bool case_insensitive) {
  // Index 1 holds case-insensitive entries, so one pattern asked for with both flags is compiled
  // twice.
  auto& cache = cache_[case_insensitive ? 1 : 0];
  auto const found = cache.find(pattern);
  if (found != cache.end()) return found->second;
  // The Regex is compiled before emplace, so a compile error throws with nothing inserted; the
  // returned copy shares the cached compiled expression.
  return cache.emplace(pattern, Regex(pattern, case_insensitive)).first->second;
}

Regex RegexFactory::get_regex(std::string const& pattern, bool case_insensitive) {
  std::lock_guard<std::mutex> lock(regex_factory_mutex);
  if (!gfactory) gfactory = std::make_shared<RegexFactory>();
  return gfactory->make_regex(pattern, case_insensitive);
}

Regex zek_regex(std::string const& pattern) { return RegexFactory::get_regex(pattern, false); }

Regex zek_regex_case_insenitive(std::string const& pattern) {
  return RegexFactory::get_regex(pattern, true);
}

}  // namespace qor
