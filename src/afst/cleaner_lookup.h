// The cleaner lookup (type code 6): readings for words written with
// stretched letters, as in informal text ("soooo", "coool").
//
//   qor::afst::CleanerLookup cleaner(lexicon_afst, nullptr);
//   cleaner.up("coooool");   // the readings of "col" and of "cool",
//                            // each followed by "+cleanup"
//
// Every run of three or more equal bytes is shortened to two; the variants in
// which any of those runs is cut further to one byte are looked up in the
// lexicon, in ascending byte order, and all their readings are returned. A
// word without such a run, with more than three of them, of more than 79
// bytes, or whose shortened form is at most two bytes long gets nothing.
// Runs are runs of equal bytes: a repeated non-ASCII letter forms none.
//
// The lexicon is read through a WordLookup, which keeps its search state
// between calls: one cleaner lookup serves one thread at a time.

#ifndef ZENTAK_AFST_CLEANER_LOOKUP_H_
#define ZENTAK_AFST_CLEANER_LOOKUP_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "afst/lookup.h"

namespace qor {
namespace afst {

class AFst;
class WordLookup;

class CleanerLookup : public LookupInterface {
 public:
  // The longest word handled.
  static constexpr int kMaxWordBytes = 79;
  // The most stretched runs a word may have: up to 2^3 variants are looked up.
  static constexpr size_t kMaxRuns = 3;

  // `converter` (may be empty) is applied to every variant before it is
  // looked up.
  CleanerLookup(std::shared_ptr<AFst> lexicon, std::shared_ptr<ILookupConverter> converter);
  ~CleanerLookup() override;

  CleanerLookup(CleanerLookup const&) = delete;
  CleanerLookup& operator=(CleanerLookup const&) = delete;

  int type() const override;  // 6
  std::vector<std::string> up(const std::string& word) override;
  // Writes "  -g- " and the reading, one line each, flushing every line.
  void print_results(const std::string& word) override;

 private:
  std::unique_ptr<WordLookup> lexicon_;
};

// Shortens in place every run of three or more equal bytes of the first
// `length` bytes of `buffer` to two, terminates the result with a zero byte
// (`buffer` must hold `length` + 1 bytes) and sets `length` to its length.
// Returns, for each shortened run, the index of its first byte in the result.
std::vector<int> clean_word_tree_consecutive_char(char* buffer, int& length);

// Adds to `variants` the first `length` bytes of `buffer` and every variant
// in which some of the runs starting at `runs` (two equal bytes each) are cut
// to one byte. `buffer` is changed during the call and restored.
void generate_permutations(std::set<std::string>& variants, char* buffer, int length,
                           const std::vector<int>& runs);

// Appends "+cleanup" to each reading.
void addProperty(std::vector<std::string>& readings);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_CLEANER_LOOKUP_H_
