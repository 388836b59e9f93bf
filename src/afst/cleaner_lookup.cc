/*
 * Looks up words with stretched letters. up copies the word into a bounded buffer, and
 * clean_word_tree_consecutive_char shortens each run of three or more equal bytes to two,
 * recording where those runs now begin. generate_permutations then gathers every variant with any
 * subset of those runs cut to one byte, and the readings of each variant are tagged with
 * "+cleanup".
 */
#include "afst/cleaner_lookup.h"

#include <cstring>
#include <iostream>
#include <iterator>
#include <utility>

#include "afst/word_lookup.h"

namespace qor {
namespace afst {

CleanerLookup::CleanerLookup(std::shared_ptr<AFst> lexicon,
                             std::shared_ptr<ILookupConverter> converter)
    : lexicon_(std::make_unique<WordLookup>(std::move(lexicon), std::move(converter))) {}

CleanerLookup::~CleanerLookup() = default;

int CleanerLookup::type() const { return 6; }

std::vector<std::string> CleanerLookup::up(const std::string& word) {
  // The buffer holds at most kMaxWordBytes bytes plus the terminating zero byte.
  if (word.size() > static_cast<size_t>(kMaxWordBytes)) return {};
  char buffer[kMaxWordBytes + 1];
  int length = static_cast<int>(word.size());
  std::memcpy(buffer, word.data(), word.size());
  buffer[length] = '\0';

  std::vector<int> const runs = clean_word_tree_consecutive_char(buffer, length);
  // The length up to a zero byte: a word cut short by one is not worth a
  // guess either.
  if (runs.empty() || runs.size() > kMaxRuns || std::strlen(buffer) <= 2) return {};

  std::set<std::string> variants;
  generate_permutations(variants, buffer, length, runs);

  std::vector<std::string> result;
  for (const std::string& variant : variants) {
    std::vector<std::string> readings = lexicon_->up(variant);
    addProperty(readings);
    result.insert(result.end(), std::make_move_iterator(readings.begin()),
                  std::make_move_iterator(readings.end()));
  }
  return result;
}

void CleanerLookup::print_results(const std::string& word) {
  for (const std::string& reading : up(word)) std::cout << "  -g- " << reading << std::endl;
}

// For "coooool" (length 7) the run of five "o" starts at written index 1 and keeps two bytes,
// giving "cool", length 4 and runs {1}.
std::vector<int> clean_word_tree_consecutive_char(char* buffer, int& length) {
  std::vector<int> runs;
  int written = 0;
  for (int read = 0; read < length;) {
    int end = read + 1;
    while (end < length && buffer[end] == buffer[read]) ++end;
    int const run = end - read;
    if (run > 2) runs.push_back(written);
    int const kept = run > 2 ? 2 : run;
    for (int i = 0; i < kept; ++i) buffer[written++] = buffer[read];
    read = end;
  }
  buffer[written] = '\0';
  length = written;
  return runs;
}

void generate_permutations(std::set<std::string>& variants, char* buffer, int length,
                           const std::vector<int>& runs) {
  // A variant already in the set was reached with the same remaining runs, so all variants below
  // it are present too and the branch is cut.
  if (!variants.emplace(buffer, static_cast<size_t>(length)).second) return;
  for (size_t r = runs.size(); r-- > 0;) {
    char* const run = buffer + runs[r];
    // Shifts the bytes after the run's first byte left by one, which drops that byte; for "cool"
    // and run 1 this yields "col".
    size_t const after = static_cast<size_t>(length - runs[r] - 1);
    char const removed = *run;
    std::memmove(run, run + 1, after);
    std::vector<int> rest;
    rest.reserve(runs.size() - 1);
    for (size_t other = 0; other < runs.size(); ++other) {
      // Runs that lie after the cut one move one byte to the left.
      if (other != r) rest.push_back(other < r ? runs[other] : runs[other] - 1);
    }
    generate_permutations(variants, buffer, length - 1, rest);
    // Undoes the shift and puts the dropped byte back, so the next run is cut from the unchanged
    // buffer.
    std::memmove(run + 1, run, after);
    *run = removed;
  }
}

void addProperty(std::vector<std::string>& readings) {
  for (std::string& reading : readings) reading += "+cleanup";
}

}  // namespace afst
}  // namespace qor
