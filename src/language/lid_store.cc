/*
 * Implements the store. The constructor turns the options into the allowed-code set, a 65536-entry
 * flag table for two-byte codes and the reporting settings, and it validates the default language.
 * identify_language drives WordScanner over the text, and score adds each word's model votes, or
 * its block votes, to per-code tallies. get_probability decides at checkpoints, at the end, or
 * from character ranges. decide and reported_name then turn the chosen code into the result.
 */
#include "language/lid_store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "foundation/language_table.h"
#include "foundation/options.h"
#include "foundation/split_join.h"
#include "language/lid_blocks.h"
#include "language/lid_ranking.h"
#include "language/lid_words.h"

namespace qor {
namespace lid {

std::set<std::string> const valid_options = {
    "tessaroche",   "verbose",          "data",          "root_path",
    "long_names",   "section_data",     "default_language", "language_codes",
};

namespace {

// Scored words between two early decisions.
constexpr int kWordsPerCheck = 250;
constexpr char kInvalidText[] = "invalid utf8";

// A vote's weight: the decimal number after its two-byte code, read as
// strtol reads it (no digits give 0), and held within 32 bits. Plain digits,
// the usual form, are read without strtol's locale and sign handling.
int32_t vote_weight(std::string const& vote) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Skipping at most two bytes leaves a vote shorter than two bytes at its terminator, which gives
  // weight 0.
  char const* digits = vote.c_str() + std::min<std::size_t>(vote.size(), 2);
  if (*digits >= '0' && *digits <= '9') {
    int64_t weight = 0;
    // The check before each step keeps weight * 10 + 9 inside 64 bits. Example: "EN10" gives 10,
    // and "EN99999999999" stops after ten digits and is held at 2147483647.
    for (; *digits >= '0' && *digits <= '9' && weight <= kMax; ++digits) {
      weight = weight * 10 + (*digits - '0');
    }
    return static_cast<int32_t>(std::min(weight, kMax));
  }
  // Anything else, such as a sign or leading white space, goes to strtol; "EN-5" weighs -5.
  long const weight = std::strtol(digits, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(weight, std::numeric_limits<int32_t>::min(), kMax));
}

// The index of a two-byte code in LIDStore::allowed_pairs_.
std::size_t pair_index(std::string_view code) {
  // Needs at least two bytes, read unsigned so high bytes do not sign-extend. Example: "EN" gives
  // 0x45 << 8 | 0x4E = 17742.
  return static_cast<unsigned char>(code[0]) << 8 | static_cast<unsigned char>(code[1]);
}

// A model with huge weights must not overflow a score.
int32_t saturating_add(int32_t a, int32_t b) {
  int64_t const sum = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

LIDStoreInterface::~LIDStoreInterface() = default;

LIDStore::LIDStore(std::shared_ptr<afst::AFst> model, std::shared_ptr<IOptions> options)
    : options_(std::move(options)), lookup_(std::move(model), nullptr) {
  std::set<std::string> const all_codes = language::get_language_codes();
  language_codes_.insert(all_codes.begin(), all_codes.end());
  if (options_) {
    section_data_ = options_->get_bool("section_data", false);
    long_names_ = options_->get_bool("long_names", true);
    std::string const codes = options_->get("language_codes");
    // A non-empty option replaces the whole table set rather than adding to it.
    if (!codes.empty()) {
      std::set<std::string> pieces;
      string::split_set(pieces, codes, ',');
      language_codes_.clear();
      language_codes_.insert(pieces.begin(), pieces.end());
    }
    default_language_ = options_->get("default_language", default_language_);
  }
  // Filled after the codes are final. Codes of other lengths are found only through
  // language_codes_.
  allowed_pairs_.assign(1 << 16, false);
  for (std::string const& code : language_codes_) {
    if (code.size() == 2) allowed_pairs_[pair_index(code)] = true;
  }
  // Checked against the final code set, so a custom "language_codes" must include the default
  // language.
  if (default_language_.empty() || language_codes_.count(default_language_) == 0) {
    std::ostringstream message;
    message << "Invalid default_language option, or is not in the default set: ["
            << default_language_ << "]";
    throw Exception(message);
  }
}

LIDStore::~LIDStore() = default;

SectionDetectionResult LIDStore::identify_language(char const* text, std::size_t length) {
  SectionDetectionResult result;
  try {
    WordScanner words(text, length);
    int since_check = 0;
    while (words.next(word_)) {
      score(word_, result);
      // Example: a 600-word text is ranked with default_condition after words 250 and 500. If
      // neither ranking decides, small_buffer_condition ranks it at the end.
      if (++since_check < kWordsPerCheck) continue;
      ProbabilityResult const ranked =
          get_probability(result.languages, result.word_count, default_condition);
      if (!ranked.language.empty()) {
        decide(ranked, result);
        return result;
      }
      since_check = 0;
    }
    ProbabilityResult ranked =
        get_probability(result.languages, result.word_count, small_buffer_condition);
    if (!ranked.language.empty()) {
      decide(ranked, result);
      return result;
    }
    // The character-range tallies are ranked but not stored, so decide, which reads hits from
    // result.languages, cannot be used. The fields are set inline, and hits keeps its value.
    result.languages.clear();
    ranked = get_probability(character_range_detection(text, length).languages,
                             static_cast<double>(length), small_buffer_condition);
    if (!ranked.language.empty()) {
      result.detected = true;
      result.probability = ranked.probability;
      result.language = reported_name(ranked.language);
    } else {
      result.language = reported_name(default_language_);
    }
  } catch (std::exception const&) {
    result.language = kInvalidText;
  }
  return result;
}

void LIDStore::score(std::string const& word, SectionDetectionResult& result) {
  // Counted before the lookup, so words without votes still add to word_count.
  ++result.word_count;
  std::vector<std::string> const votes = lookup_.up(word);
  if (votes.empty()) {
    // Block votes are not filtered by allowed().
    add_word_block_votes(word.data(), word.data() + word.size(), result.languages);
    return;
  }
  for (std::string const& vote : votes) {
    std::string_view const code = std::string_view(vote).substr(0, 2);
    if (!allowed(code)) continue;
    auto tally = result.languages.find(code);
    if (tally == result.languages.end()) {
      tally = result.languages.emplace(std::string(code), LidLanguageData{}).first;
    }
    tally->second.score = saturating_add(tally->second.score, vote_weight(vote));
    // count grows once per vote, so a word with two votes for one code counts twice.
    ++tally->second.count;
  }
}

bool LIDStore::allowed(std::string_view code) const {
  // The std::less<> comparator lets the set compare the string_view without building a string.
  if (code.size() == 2) return allowed_pairs_[pair_index(code)];
  return language_codes_.find(code) != language_codes_.end();
}

void LIDStore::decide(ProbabilityResult const& ranked, SectionDetectionResult& result) const {
  result.detected = true;
  result.probability = ranked.probability;
  // ranked.language must be a key of result.languages; the iterator from find is used without a
  // check.
  result.hits = result.languages.find(ranked.language)->second.count;
  result.language = reported_name(ranked.language);
}

std::string LIDStore::reported_name(std::string const& code) const {
  if (!long_names_) return code;
  // Two-byte codes are upper-cased only to test the language map, and a code missing from it is
  // returned in its original case. Codes of other lengths go straight to longname.
  if (code.size() == 2) {
    std::string const upper{static_cast<char>(std::toupper(static_cast<unsigned char>(code[0]))),
                            static_cast<char>(std::toupper(static_cast<unsigned char>(code[1])))};
    if (language::get_language_map().count(upper) == 0) return code;
  }
  return language::longname(code, false);
}

}  // namespace lid
}  // namespace qor
