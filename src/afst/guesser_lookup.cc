/*
 * Answers a word with guessed readings: up screens the word, runs the guesser session over it, and
 * hands the session's candidates to filter, which sorts them and keeps the readings of one of
 * them. The session and the lexicon's WordLookup are owned here and reused by every call, and
 * filter sorts the session's own result vector in place.
 */
#include "afst/guesser_lookup.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include <unicode/uchar.h>

#include "afst/guesser_session.h"
#include "afst/word_lookup.h"
#include "foundation/utf8.h"

namespace qor {
namespace afst {

namespace {

// Appends the marker and then "+nf" to each reading in place; with "+guess", "house+Noun" becomes
// "house+Noun+guess+nf".
void mark_guessed(std::vector<std::string>& readings, std::string_view marker) {
  for (std::string& reading : readings) {
    reading += marker;
    reading += "+nf";
  }
}

}  // namespace

GuesserLookup::GuesserLookup(std::shared_ptr<AFst> guesser, std::shared_ptr<AFst> lexicon,
                             std::shared_ptr<ILookupConverter> converter)
    : session_(std::make_unique<GuesserLookupSession>(std::move(guesser))) {
  // Without a lexicon lexicon_ stays null, which makes filter return the candidates themselves.
  if (lexicon) lexicon_ = std::make_unique<WordLookup>(std::move(lexicon), std::move(converter));
}

GuesserLookup::~GuesserLookup() = default;

int GuesserLookup::type() const { return 7; }

std::vector<std::string> GuesserLookup::up(const std::string& word) {
  // The byte limit is checked before the UTF-8 scan; an empty word passes both tests and is
  // searched.
  if (word.size() > GuesserFactory::kMaxWordBytes || !all_lowecase(word)) return {};
  std::vector<ResultEntry>& entries = session_->lookup(word);
  // The session's word, with long runs shortened, is the text the candidates were built from, so
  // filter's prefix test compares like with like.
  return filter(lexicon_.get(), session_->word(), entries);
}

void GuesserLookup::print_results(const std::string& word) {
  for (const std::string& reading : up(word)) std::cout << "  -g- " << reading << std::endl;
}

bool all_lowecase(const std::string& text) {
  const char* position = text.data();
  const char* const end = position + text.size();
  while (position != end) {
    if (!u_islower(static_cast<UChar32>(qor::string::unicode::next(position, end)))) return false;
  }
  return true;
}

std::vector<std::string> filter(WordLookup* lexicon, std::string_view word,
                                std::vector<ResultEntry>& entries) {
  // Fewest repairs first, then highest score; std::sort is not stable, so entries equal on both
  // keys keep no set order.
  std::sort(entries.begin(), entries.end(), [](const ResultEntry& a, const ResultEntry& b) {
    if (a.fixes != b.fixes) return a.fixes < b.fixes;
    return a.score > b.score;
  });
  for (const ResultEntry& entry : entries) {
    // False when the analysis is shorter than the word; true for every entry when the word is
    // empty.
    bool const extends_word = entry.analysis.compare(0, word.size(), word) == 0;
    if (lexicon == nullptr) {
      std::vector<std::string> result;
      if (extends_word) result.push_back(entry.analysis);
      result.push_back(entry.analysis + std::string(entry.marker));
      return result;
    }
    std::vector<std::string> readings = lexicon->up(entry.analysis);
    // A candidate that begins with the word ends the scan even when the lexicon gives it no
    // reading.
    if (extends_word || !readings.empty()) {
      mark_guessed(readings, entry.marker);
      return readings;
    }
  }
  return {};
}

}  // namespace afst
}  // namespace qor
