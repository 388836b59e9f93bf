/*
 * Builds a synthetic workload from a word list and a query list. read_words splits them into known
 * and unknown words. domain and gazetteer lay out domain files with lexicons, encoder paths,
 * concepts and rules; documents writes texts from the same words and names; write_installation
 * puts both domain files and a language description into a dapset folder. Each random choice comes
 * from a std::mt19937 with a fixed seed (the caller's, for documents), so the same inputs always
 * give the same layout and texts. entries and ranked are each redrawn by every caller, so all
 * callers see one list of names and one frequency order.
 */
#include "support/road/road_workload.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace road {
namespace {

namespace fs = std::filesystem;

// Gives each line without its newline; a file that cannot be opened throws std::runtime_error
// naming the path.
std::vector<std::string> read_lines(fs::path const& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True only for a non-empty word made entirely of ASCII lowercase letters; capitals, digits or any
// other byte reject it.
bool is_lower_word(std::string const& word) {
  for (char c : word) {
    if (c < 'a' || c > 'z') return false;
  }
  return !word.empty();
}

// The caller must pass a non-empty word: only the first byte goes through std::toupper, and the
// rest is left as it is.
std::string capitalised(std::string word) {
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return word;
}

// The concept ids of the domain: the lexicon's classes first, then two per
// rule (its own and, for nested captures, the inner one), then the filter.
char const* const kLexiconClasses[] = {"Person", "Company", "Place", "Term"};
constexpr std::uint32_t kLexiconIds = 4;

// Lexicon classes hold ids 1 to 4, so rule 0 gets 5. With scale.rules = 10, rules take 5 to 14,
// inner captures 15 to 24 and the filter 25.
std::uint32_t rule_concept(int rule) { return kLexiconIds + 1 + static_cast<std::uint32_t>(rule); }
std::uint32_t inner_concept(Scale const& scale, int rule) {
  return rule_concept(scale.rules + rule);
}
std::uint32_t filter_concept(Scale const& scale) { return rule_concept(2 * scale.rules); }

// The lexicon's entries, by stream. The same words make the names that
// documents() lays into the text.
struct Entries {
  std::vector<domfix::LexiconEntry> literal;
  std::vector<domfix::LexiconEntry> lemma;
};

// Draws from known lowercase words longer than two letters until scale.entries distinct texts
// exist. When n % 5 == 4 the entry is a lemma term of two such words; otherwise it is a literal
// name of one to three capitalised words, classed by n % 3. Place entries also get a country (us
// for odd n, uk for even), and when n % 7 == 0 the name is its own canonical form.
Entries entries(Words const& words, Scale const& scale) {
  std::vector<std::string const*> lower;
  for (std::string const& word : words.known) {
    if (is_lower_word(word) && word.size() > 2) lower.push_back(&word);
  }
  std::mt19937 random(31);
  Entries made;
  std::unordered_set<std::string> seen;
  while (made.literal.size() + made.lemma.size() < scale.entries) {
    std::size_t const n = made.literal.size() + made.lemma.size();
    if (n % 5 == 4) {
      std::string const term = *lower[random() % lower.size()] + " " + *lower[random() % lower.size()];
      if (seen.insert(term).second) made.lemma.push_back({term, kLexiconClasses[3], "", {}});
      continue;
    }
    std::string name;
    for (int k = 0, length = 1 + static_cast<int>(random() % 3); k < length; ++k) {
      if (k > 0) name += ' ';
      name += capitalised(*lower[random() % lower.size()]);
    }
    // A repeated text is dropped and the next draw runs with the same n, so the seed alone fixes
    // the whole sequence.
    if (!seen.insert(name).second) continue;
    qor::AttributeList attributes;
    char const* const kind = kLexiconClasses[n % 3];
    if (n % 3 == 2) attributes.emplace_back("country", n % 2 ? "us" : "uk");
    made.literal.push_back({name, kind, n % 7 == 0 ? name : "", attributes});
  }
  return made;
}

// "0 1 l0\n1 2 l1\n...\nfinal n" for the labels in order.
std::string chain(std::vector<std::string> const& labels) {
  std::string text;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    text += std::to_string(i) + " " + std::to_string(i + 1) + " " + labels[i] + "\n";
  }
  return text + "final " + std::to_string(labels.size());
}

// The words by frequency rank: the lexicon's own order holds no frequency,
// so ranks are a fixed shuffle of it.
std::vector<std::string const*> ranked(Words const& words) {
  std::vector<std::string const*> order;
  for (std::string const& word : words.known) order.push_back(&word);
  // The seed is fixed, so rank r names the same word in domain() and documents(): encoder id r + 1
  // and sampling weight 1/(r + 3) refer to one word.
  std::mt19937 random(3);
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

}  // namespace

// A known word is the text before the first ':' of its line (the whole line when there is none),
// kept once in first-seen order. Query lines already seen in either list are skipped, and
// std::runtime_error follows if either list ends up empty.
Words read_words(fs::path const& lines, fs::path const& queries) {
  Words words;
  std::unordered_set<std::string> seen;
  for (std::string const& line : read_lines(lines)) {
    std::string word = line.substr(0, line.find(':'));
    if (!word.empty() && seen.insert(word).second) words.known.push_back(std::move(word));
  }
  for (std::string& query : read_lines(queries)) {
    if (seen.insert(query).second) words.unknown.push_back(std::move(query));
  }
  if (words.known.empty() || words.unknown.empty()) {
    throw std::runtime_error("no words in " + lines.string() + " or " + queries.string());
  }
  return words;
}

domfix::DomainLayout domain(Words const& words, Scale const& scale) {
  domfix::DomainLayout layout;
  Entries made = entries(words, scale);
  layout.lexicons["literal"] = std::move(made.literal);
  layout.lexicons["lemma"] = std::move(made.lemma);

  std::vector<std::string const*> const order = ranked(words);
  // The top `encoded` ranked words get ids 1 to encoded; a scale asking for more words than exist
  // is cut to the word count.
  int const encoded = std::min<int>(scale.encoded_words, static_cast<int>(order.size()));
  for (int r = 0; r < encoded; ++r) {
    domfix::EncoderPath path;
    path.literal = *order[static_cast<std::size_t>(r)];
    path.id = static_cast<std::uint32_t>(r + 1);
    layout.encoder.push_back(path);
  }
  // The years the documents mention, all one id.
  std::uint32_t const number_id = static_cast<std::uint32_t>(encoded + 1);
  for (int year = 1900; year < 2030; ++year) {
    domfix::EncoderPath number;
    number.literal = std::to_string(year);
    number.id = number_id;
    layout.encoder.push_back(number);
  }

  layout.concepts.emplace();
  for (std::uint32_t c = 0; c < kLexiconIds; ++c) {
    (*layout.concepts)[kLexiconClasses[c]] = qor::compiler::IdInfo{c + 1};
  }
  std::uint32_t const filter = filter_concept(scale);
  (*layout.concepts)["zek::filter"] = qor::compiler::IdInfo{filter};

  std::mt19937 random(5);
  // Frequent words, so that rules match now and then.
  auto const token = [&random, encoded](int spread) {
    return "tk:" + std::to_string(1 + random() % static_cast<unsigned>(std::min(spread, encoded)));
  };
  static char const* const spaces[] = {"grammar", "entities", "unknown_things"};
  for (int i = 0; i < scale.rules; ++i) {
    std::uint32_t const id = rule_concept(i);
    std::string const c = std::to_string(id);
    std::string const a = token(60);
    std::string const b = token(300);
    std::string name = "R" + std::to_string(i);
    std::vector<std::string> labels;
    std::vector<std::string> needed{a, b};
    // Rule i takes its shape from i % 8. labels becomes the rule's network, and needed becomes its
    // bitset chain, by default the two frequent tokens.
    switch (i % 8) {
      case 0:  // a sequence
        labels = {"cap:" + c, a, b, "capend:" + c};
        break;
      case 1:  // a gap
        labels = {"cap:" + c, a, "short", b, "capend:" + c};
        break;
      case 2:  // an unknown word after a frequent one
        labels = {"cap:" + c, a, "any", "prop:nf", "capend:" + c};
        needed = {a};
        break;
      case 3: {  // nested captures
        std::uint32_t const inner = inner_concept(scale, i);
        (*layout.concepts)["N" + std::to_string(i)] = qor::compiler::IdInfo{inner};
        std::string const n = std::to_string(inner);
        labels = {"cap:" + c, "cap:" + n, a, "capend:" + n, b, "capend:" + c};
        break;
      }
      case 4: {  // the concept of the sequence rule before, as a "$" concept
        name = "$R" + std::to_string(i);
        // When i % 8 == 4, rule i - 4 is a case-0 sequence rule, so this rule needs that rule's
        // concept before its token.
        std::string const earlier = "cn:" + std::to_string(rule_concept(i - 4));
        labels = {"cap:" + c, earlier, a, "capend:" + c};
        needed = {earlier, a};
        break;
      }
      case 5:  // a filter call over a pair
        // The capture uses the filter id, so no name is bound to this rule's own id; the trailing
        // symbol names case-0 rule i - 5 as R followed by its number.
        name.clear();
        labels = {"cap:" + std::to_string(filter), a, b, "capend:" + std::to_string(filter),
                  "sym:@concept=\"R" + std::to_string(i - 5) + "\""};
        break;
      case 6: {  // a lexicon concept before a frequent word
        // 1 + i % 3 picks lexicon id 1, 2 or 3 (Person, Company or Place); for i = 6 that is 1.
        std::string const found = "cn:" + std::to_string(1 + static_cast<std::uint32_t>(i) % 3);
        labels = {"cap:" + c, found, a, "capend:" + c};
        needed = {found, a};
        break;
      }
      default:  // a frequent word before a number
        labels = {"cap:" + c, a, "tk:" + std::to_string(number_id), "capend:" + c};
        needed = {a, "tk:" + std::to_string(number_id)};
        break;
    }
    if (!name.empty()) (*layout.concepts)[name] = qor::compiler::IdInfo{id};
    domfix::RuleLayout rule;
    rule.namespaces = {spaces[i % 3]};
    rule.file = "road.zek";
    rule.line = i + 1;
    rule.identity = "rule:" + c;
    rule.network = chain(labels);
    rule.bitset = chain(needed);
    // The last tenth of the rules moves to grammar, in a group whose last digit is (i / 10) % 10:
    // with 100 rules, rules 90 to 99 share the group ending in 9. Fewer than ten rules gives no
    // group.
    if (i >= scale.rules - scale.rules / 10) {
      rule.namespaces = {"grammar"};
      rule.group = "00000000-0000-0000-0000-00000000000" + std::to_string((i / 10) % 10);
      rule.group_counter = i;
    }
    layout.rules.push_back(rule);
  }
  // Copied only after every rule name and inner capture is added, so captures and concepts hold
  // the same entries.
  layout.captures = layout.concepts;
  return layout;
}

domfix::DomainLayout gazetteer(Words const& words, Scale const& scale) {
  // A quarter more entries than the domain's, four in five of them names:
  // the domain's names come first, as the entries are drawn in one order.
  Scale more = scale;
  // For example, 1000 entries become 1250.
  more.entries = scale.entries + scale.entries / 4;
  domfix::DomainLayout layout;
  // Only the literal names are kept; the lemma terms drawn along the way are dropped.
  layout.lexicons["literal"] = std::move(entries(words, more).literal);
  layout.concepts.emplace();
  for (std::uint32_t c = 0; c < kLexiconIds; ++c) {
    (*layout.concepts)[kLexiconClasses[c]] = qor::compiler::IdInfo{c + 1};
  }
  layout.captures = layout.concepts;
  return layout;
}

std::vector<std::string> documents(Words const& words, Scale const& scale, std::size_t bytes,
                                   unsigned seed) {
  std::vector<std::string const*> const order = ranked(words);
  std::vector<double> weights(order.size());
  for (std::size_t r = 0; r < weights.size(); ++r) {
    // The rank-0 word is three times as likely as rank 6: 1/3 against 1/9.
    weights[r] = 1.0 / (static_cast<double>(r) + 3.0);
  }
  std::discrete_distribution<std::size_t> rank(weights.begin(), weights.end());
  // Same draw as domain(), so the names laid into the text are the domain's own lexicon entries.
  Entries const names = entries(words, scale);
  std::mt19937 random(seed);
  auto const numeral = [&random] {
    // Four equally likely kinds: a year in the encoder's 1900 to 2029 range, a decimal such as
    // 42.7, a dollar amount from 1 to 500 that may end in bn, or a number below 1000.
    switch (random() % 4) {
      case 0: return std::to_string(1900 + random() % 130);
      case 1: return std::to_string(random() % 100) + "." + std::to_string(random() % 10);
      case 2: return "$" + std::to_string(1 + random() % 500) + (random() % 2 ? "bn" : "");
      default: return std::to_string(random() % 1000);
    }
  };
  std::vector<std::string> texts;
  std::size_t total = 0;
  std::string text;
  // total counts only finished chunks, so the open chunk is added here; generation stops once the
  // sum reaches `bytes`, overshooting by at most one sentence and its separator.
  while (total + text.size() < bytes) {
    // Sentences are 6 to 25 words long, and one in fifteen is wrapped in quotes.
    int const length = 6 + static_cast<int>(random() % 20);
    bool const quoted = random() % 15 == 0;
    if (quoted) text += '"';
    for (int i = 0; i < length; ++i) {
      std::string word;
      // Out of 1000: 10% unknown words, 3% literal names, 1% lemma terms and 3.5% numerals, then
      // small shares of unit-like tokens, titles, contractions and parenthesised words; everything
      // else is a ranked word. A title never opens a sentence and a parenthesis never falls among
      // the last two words; those picks drop to a later branch.
      unsigned const pick = random() % 1000;
      if (pick < 100) {
        word = words.unknown[random() % words.unknown.size()];
      } else if (pick < 130) {
        word = names.literal[random() % names.literal.size()].text;
      } else if (pick < 140) {
        word = names.lemma[random() % names.lemma.size()].text;
      } else if (pick < 175) {
        word = numeral();
      } else if (pick < 180) {
        word = random() % 2 ? "x86" : "5kg";
      } else if (pick < 185 && i > 0) {
        word = (random() % 2 ? "Dr. " : "Mr. ") +
               capitalised(*order[random() % std::min<std::size_t>(order.size(), 500)]);
      } else if (pick < 195) {
        word = random() % 3 == 0 ? "it's" : (random() % 2 ? "don't" : "John's");
      } else if (pick < 200 && i + 2 < length) {
        word = "(" + *order[rank(random)] + ")";
      } else {
        word = *order[rank(random)];
      }
      // The first word is always capitalised; std::toupper leaves a leading digit, '$' or '('
      // unchanged.
      if (i == 0) word = capitalised(word);
      text += word;
      if (i + 1 < length) text += random() % 10 == 0 ? ", " : " ";
    }
    static char const* const ends[] = {".", ".", ".", ".", ".", ".", "?", "!"};
    text += ends[random() % 8];
    if (quoted) text += '"';
    // A chunk closes at the first sentence end at or past 4096 bytes. Otherwise sentences are
    // joined by a space, or one time in five by a blank line.
    if (text.size() >= 4096) {
      total += text.size();
      texts.push_back(std::move(text));
      text.clear();
    } else {
      text += random() % 5 == 0 ? "\n\n" : " ";
    }
  }
  if (!text.empty()) texts.push_back(std::move(text));
  return texts;
}

void write_installation(fs::path const& dapset, fs::path const& morph, Words const& words,
                        Scale const& scale) {
  // Overwrites any earlier road.morph, so the installation can be written again into the same
  // folder.
  fs::copy_file(morph, dapset / "road.morph", fs::copy_options::overwrite_existing);
  // Names tiny.* files that must already be in the dapset, and uses road.morph both in the morph
  // chain and in the not-found step.
  std::ofstream(dapset / "road.language")
      << R"({"tokenizer": "tiny.rules", "abbreviations": "tiny.abbrev",)"
      << R"( "apostrophe": "tiny.apostrophe", "measure": "tiny.measure",)"
      << R"( "morph_chain": [{"file": "road.morph"}],)"
      << R"( "not_found": [{"lookup": "cleaner", "file": "road.morph"}]})";
  // Both layouts redraw the entries from the same seed, so the domain's literal names come first
  // in the gazetteer too.
  domfix::write_domain(domain(words, scale), dapset / "road_domain.dom");
  domfix::write_domain(gazetteer(words, scale), dapset / "road_gazetteer.dom");
}

}  // namespace road
