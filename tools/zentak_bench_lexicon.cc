// zentak_bench_lexicon: writes the arc lines of a lexicon shaped like a real
// one, and the words a benchmark looks up in it, for the lookup benchmarks.
//
//   zentak_bench_lexicon LINES QUERIES [STEMS]
//
// The lexicon is English-like: stems of one to three syllables built from
// onsets, vowels and codas (so words share prefixes unevenly, as real ones
// do), inflected by paradigms with their spelling changes (e-drop, doubled
// consonants, y to i, irregular past forms), derived with prefixes and
// suffixes, compounded, and joined by capitalised names, numbers and
// abbreviations, so that a word starts with any letter of either case or a
// digit. Words that two paradigms make (a plural noun and a verb, a past and
// a participle) have several readings. The lines go to LINES, one entry each
// ("walked:walk[+V+Past]"), for zentak_lexicon to build.
//
// QUERIES gets 1,200,000 words, one a line, shuffled: 1,000,000 drawn from
// the lexicon with a Zipf-like frequency (the word of rank r with weight
// 1/(r+3)) and 200,000 that it does not hold (new stems, known words with a
// letter changed or an ending added). STEMS (35,000 when not given) sets the
// size: a smaller lexicon gets proportionally fewer queries.
//
// Everything follows from a fixed seed: the same files on every build.
// Exit status: 0 written, 1 a file could not be written, 2 usage.

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr int kStems = 35000;
constexpr int kKnownQueries = 1000000;

using Random = std::mt19937_64;

template <size_t N>
const char* pick(Random& random, const char* const (&list)[N]) {
  return list[random() % N];
}

bool chance(Random& random, int percent) { return static_cast<int>(random() % 100) < percent; }

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

std::string stem(Random& random) {
  static const char* const kOnsets[] = {
      "",   "",   "b",  "c",  "d",  "f",  "g",  "h",   "j",   "k",  "l",  "m",  "n",
      "p",  "r",  "s",  "t",  "v",  "w",  "y",  "z",   "bl",  "br", "ch", "cl", "cr",
      "dr", "fl", "fr", "gl", "gr", "pl", "pr", "sc",  "sh",  "sk", "sl", "sm", "sn",
      "sp", "st", "sw", "th", "tr", "tw", "wh", "qu",  "ph",  "str", "spr", "scr", "x"};
  static const char* const kVowels[] = {"a", "e", "i", "o", "u", "a", "e", "i",  "o",  "ai",
                                        "ea", "ee", "oa", "oo", "ou", "ie", "ay", "oi", "au", "y"};
  static const char* const kCodas[] = {
      "",   "",   "",   "b",  "ck", "d",  "ft", "g",  "ll", "lk", "lt", "m",  "mp",
      "n",  "nd", "ng", "nk", "nt", "p",  "r",  "rd", "rk", "rm", "rn", "rt", "s",
      "sh", "sk", "sp", "ss", "st", "t",  "tch", "th", "x",  "ve", "ze", "ce", "de", "ne"};
  static const char* const kMiddle[] = {"b", "c", "d", "l", "m", "n", "p", "r", "s", "t",
                                        "v", "ll", "nn", "rr", "tt", "st", "nd", "ct", "ph"};
  int const syllables = 1 + (chance(random, 60) ? 1 : 0) + (chance(random, 30) ? 1 : 0);
  std::string word = pick(random, kOnsets);
  for (int s = 0; s < syllables; ++s) {
    if (s > 0) word += pick(random, kMiddle);
    word += pick(random, kVowels);
  }
  word += pick(random, kCodas);
  return word;
}

// ---- Spelling ---------------------------------------------------------------

bool ends_with(const std::string& word, const std::string& end) {
  return word.size() >= end.size() && word.compare(word.size() - end.size(), end.size(), end) == 0;
}

// A short stem ending vowel + consonant doubles the consonant before a vowel.
bool doubles(const std::string& word) {
  size_t const n = word.size();
  if (n < 3 || n > 5) return false;
  char const last = word[n - 1];
  return !is_vowel(last) && last != 'w' && last != 'x' && last != 'y' && is_vowel(word[n - 2]) &&
         !is_vowel(word[n - 3]);
}

// The stem with a suffix that begins with a vowel (ed, ing, er, est, able).
std::string vowel_suffix(const std::string& word, const std::string& suffix) {
  if (ends_with(word, "e")) return word.substr(0, word.size() - 1) + suffix;
  if (ends_with(word, "y") && word.size() > 1 && !is_vowel(word[word.size() - 2]) &&
      suffix != "ing") {
    return word.substr(0, word.size() - 1) + "i" + suffix;
  }
  if (doubles(word)) return word + word.back() + suffix;
  return word + suffix;
}

std::string plural(const std::string& word) {
  if (ends_with(word, "s") || ends_with(word, "x") || ends_with(word, "sh") ||
      ends_with(word, "ch") || ends_with(word, "z")) {
    return word + "es";
  }
  if (ends_with(word, "y") && word.size() > 1 && !is_vowel(word[word.size() - 2])) {
    return word.substr(0, word.size() - 1) + "ies";
  }
  return word + "s";
}

std::string capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
  return word;
}

// ---- The lexicon --------------------------------------------------------------

class Lexicon {
 public:
  void add(const std::string& word, const std::string& lemma, const std::string& tags) {
    if (word.empty()) return;
    if (seen_.insert(word + '\t' + lemma + tags).second) {
      lines_.push_back(word + ":" + lemma + "[" + tags + "]");
    }
    if (known_.insert(word).second) words_.push_back(word);
  }

  // Nouns, verbs and adjectives fall into subclasses that their tags name,
  // as a real lexicon's do.
  void noun(Random& random, const std::string& s) {
    static const char* const kClasses[] = {"+N+Count", "+N+Mass", "+N+Hum", "+N+Loc", "+N+Abstr"};
    std::string const n = pick(random, kClasses);
    add(s, s, n + "+Sg");
    add(plural(s), s, n + "+Pl");
  }
  void verb(Random& random, const std::string& s) {
    static const char* const kClasses[] = {"+V+Tr", "+V+Intr", "+V+Ditr", "+V+Refl"};
    std::string const v = pick(random, kClasses);
    add(s, s, v + "+Inf");
    add(s, s, v + "+Pres");
    add(plural(s), s, v + "+Pres+3Sg");
    add(vowel_suffix(s, "ing"), s, v + "+Prog");
    if (chance(random, 50)) add(vowel_suffix(s, "ing"), vowel_suffix(s, "ing"), "+N+Sg");
    if (chance(random, 8)) {
      // An irregular past: the stem's last vowel changes.
      std::string past = s;
      size_t const vowel = past.find_last_of("aeiou");
      static const char kShift[] = {'o', 'a', 'u', 'e', 'o'};
      if (vowel != std::string::npos) past[vowel] = kShift[random() % 5];
      add(past, s, v + "+Past");
      add(past + "en", s, v + "+PastPart");
    } else {
      add(vowel_suffix(s, "ed"), s, v + "+Past");
      add(vowel_suffix(s, "ed"), s, v + "+PastPart");
      if (chance(random, 30)) add(vowel_suffix(s, "ed"), vowel_suffix(s, "ed"), "+A+Pos");
    }
    if (chance(random, 40)) add(vowel_suffix(s, "er"), vowel_suffix(s, "er"), "+N+Sg+Agent");
    if (chance(random, 20)) add(vowel_suffix(s, "able"), s, "+A+Able");
    if (chance(random, 15)) add(s + "ment", s + "ment", "+N+Sg");
  }
  void adjective(Random& random, const std::string& s) {
    static const char* const kClasses[] = {"+A", "+A+Attr", "+A+Pred"};
    std::string const a = pick(random, kClasses);
    add(s, s, a + "+Pos");
    if (s.size() < 7) {
      add(vowel_suffix(s, "er"), s, a + "+Comp");
      add(vowel_suffix(s, "est"), s, a + "+Sup");
    }
    add(ends_with(s, "y") ? s.substr(0, s.size() - 1) + "ily" : s + "ly", s, "+Adv");
    if (chance(random, 50)) add(s + "ness", s + "ness", "+N+Sg");
  }

  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<std::string>& words() const { return words_; }
  bool holds(const std::string& word) const { return known_.count(word) != 0; }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> words_;
  std::unordered_set<std::string> known_;
  std::unordered_set<std::string> seen_;
};

Lexicon make_lexicon(Random& random, int stem_count) {
  Lexicon lexicon;
  std::unordered_set<std::string> used;
  std::vector<std::string> stems;
  static const char* const kPrefixes[] = {"un", "re", "dis", "over", "pre", "mis", "out"};
  while (static_cast<int>(stems.size()) < stem_count) {
    std::string const s = stem(random);
    if (s.size() < 2 || !used.insert(s).second) continue;
    stems.push_back(s);
    int const kind = static_cast<int>(random() % 100);
    if (kind < 45) {
      lexicon.noun(random, s);
    } else if (kind < 70) {
      lexicon.verb(random, s);
    } else if (kind < 82) {
      lexicon.noun(random, s);
      lexicon.verb(random, s);
    } else if (kind < 94) {
      lexicon.adjective(random, s);
    } else {
      lexicon.add(capitalised(s), capitalised(s), "+Prop");
      if (chance(random, 50)) lexicon.add(capitalised(s) + "s", capitalised(s), "+Prop+Gen");
    }
    if (kind < 94 && chance(random, 10)) {
      std::string const prefix = pick(random, kPrefixes);
      lexicon.add(prefix + s, prefix + s, kind < 45 ? "+N+Sg" : "+V+Inf");
    }
  }
  // Compounds of two stems, and names made of them.
  for (int i = 0; i < stem_count / 5; ++i) {
    std::string const compound = stems[random() % stems.size()] + stems[random() % stems.size()];
    if (compound.size() > 12) continue;
    lexicon.noun(random, compound);
    if (chance(random, 25)) lexicon.add(capitalised(compound), capitalised(compound), "+Prop");
  }
  // Numbers and ordinals, and capitalised abbreviations.
  static const char* const kOrdinal[] = {"th", "st", "nd", "rd"};
  for (int n = 0; n < 2000; ++n) {
    std::string const number = std::to_string(n);
    lexicon.add(number, number, "+Num+Card");
    int const last = n % 10;
    bool const teen = n % 100 >= 11 && n % 100 <= 13;
    lexicon.add(number + kOrdinal[teen || last > 3 ? 0 : last], number, "+Num+Ord");
  }
  for (int i = 0; i < 1500; ++i) {
    std::string abbreviation;
    for (int c = 0, n = 2 + static_cast<int>(random() % 3); c < n; ++c) {
      abbreviation += static_cast<char>('A' + random() % 26);
    }
    lexicon.add(abbreviation, abbreviation, "+Abbr");
  }
  return lexicon;
}

// A word the lexicon does not hold.
std::string unknown_word(Random& random, const Lexicon& lexicon) {
  for (;;) {
    std::string word;
    int const kind = static_cast<int>(random() % 4);
    if (kind < 2) {
      word = stem(random) + (kind == 0 ? "" : "ing");
    } else {
      word = lexicon.words()[random() % lexicon.words().size()];
      if (kind == 2) {
        word[random() % word.size()] = static_cast<char>('a' + random() % 26);
      } else {
        word += "ish";
      }
    }
    if (!lexicon.holds(word)) return word;
  }
}

std::vector<std::string> make_queries(Random& random, const Lexicon& lexicon, int known_queries) {
  // Frequency ranks in no relation to the order of the lines.
  std::vector<std::string> ranked = lexicon.words();
  std::shuffle(ranked.begin(), ranked.end(), random);
  std::vector<double> cumulative(ranked.size());
  double total = 0;
  for (size_t r = 0; r < ranked.size(); ++r) cumulative[r] = total += 1.0 / (r + 3.0);
  std::uniform_real_distribution<double> uniform(0, total);
  std::vector<std::string> queries;
  int const unknown_queries = known_queries / 5;
  queries.reserve(static_cast<size_t>(known_queries + unknown_queries));
  for (int i = 0; i < known_queries; ++i) {
    size_t const rank =
        std::upper_bound(cumulative.begin(), cumulative.end(), uniform(random)) -
        cumulative.begin();
    queries.push_back(ranked[std::min(rank, ranked.size() - 1)]);
  }
  for (int i = 0; i < unknown_queries; ++i) queries.push_back(unknown_word(random, lexicon));
  std::shuffle(queries.begin(), queries.end(), random);
  return queries;
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::string const& line : lines) out << line << '\n';
  out.close();
  if (!out) std::cerr << "zentak_bench_lexicon: could not write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  int stems = kStems;
  if (argc == 4) stems = std::atoi(argv[3]);
  if ((argc != 3 && argc != 4) || stems < 1 || stems > kStems) {
    std::cerr << "usage: zentak_bench_lexicon LINES QUERIES [STEMS, 1 to " << kStems << "]\n";
    return 2;
  }
  Random random(20261212);
  Lexicon const lexicon = make_lexicon(random, stems);
  std::vector<std::string> const queries =
      make_queries(random, lexicon, static_cast<int>(static_cast<long long>(kKnownQueries) * stems / kStems));
  return write_lines(argv[1], lexicon.lines()) && write_lines(argv[2], queries) ? 0 : 1;
}
