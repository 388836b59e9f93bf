// The whole analysis road at a realistic scale, for the road benchmark and
// the test that keeps its results: an English-like language over a
// generated lexicon, a domain with a large lexicon and rules of every kind,
// and documents of realistic token shapes, all following from fixed seeds.
//
// The lexicon comes from tools/zentak_bench_lexicon (its LINES and QUERIES
// files, and the network zentak_lexicon builds of the lines); everything
// else is made here:
//
//   road::Words words = road::read_words(lines_path, queries_path);
//   road::Scale scale;                      // or a smaller one for tests
//   road::write_installation(dapset, morph_path, words, scale);
//   for (std::string const& text : road::documents(words, scale, 1 << 20, 7)) ...
//
// The language "road" is the tiny test language's tokenizer, abbreviations,
// apostrophes and measures over the lexicon, with a cleaner lookup for the
// words it lacks. The domain "road_domain" holds:
//   - a lexicon of `scale.entries` entries: four in five on the literal
//     stream (names of one to three capitalised words, as Person, Company
//     or Place), one in five on the lemma stream (a known word's lemma
//     followed by another, as Term);
//   - an encoder for the `scale.encoded_words` most frequent words;
//   - `scale.rules` rules in the namespaces grammar, entities and
//     unknown_things, cycling through eight kinds: token sequences, gaps,
//     an unknown word after a frequent one, nested captures, "$" concepts
//     on an earlier rule's concept, filter calls over a pair, a lexicon
//     concept before a frequent word, and a frequent word before a year;
//     the last tenth of the rules fall into ten priority groups. Each rule's
//     pre-filter asks for what it reads.
// The documents: sentences of 6 to 25 tokens of the lexicon's words drawn
// with a power-law skew (the word of rank r with weight 1/(r+3)),
// capitalised sentence starts, one word in ten the lexicon lacks, domain
// names laid in, numbers, amounts, codes like "x86", abbreviations before
// names, apostrophes, commas, parentheses and quotations, in paragraphs of
// about five sentences, cut into documents of about 4 KB.

#ifndef ZENTAK_TESTS_SUPPORT_ROAD_ROAD_WORKLOAD_H_
#define ZENTAK_TESTS_SUPPORT_ROAD_ROAD_WORKLOAD_H_

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/domfix/domain_layout.h"

namespace road {

struct Scale {
  std::size_t entries = 100000;
  int encoded_words = 2000;
  int rules = 1000;
};

// The lexicon's words (the lower sides of its lines, first occurrence
// order, which is no frequency order) and the queried words it lacks.
struct Words {
  std::vector<std::string> known;
  std::vector<std::string> unknown;
};

// Reads the files of zentak_bench_lexicon; throws std::runtime_error when
// one cannot be read or holds no word.
Words read_words(std::filesystem::path const& lines, std::filesystem::path const& queries);

// The domain described above.
domfix::DomainLayout domain(Words const& words, Scale const& scale);

// A domain of names alone, for gazetteer measurements: about
// `scale.entries` names on the literal stream (the names of domain(), which
// documents() lays in, and a quarter more that no document holds), as
// Person, Company or Place, and nothing else.
domfix::DomainLayout gazetteer(Words const& words, Scale const& scale);

// Documents of about 4 KB, together about `bytes` long.
std::vector<std::string> documents(Words const& words, Scale const& scale, std::size_t bytes,
                                   unsigned seed);

// Adds to `dapset`, a copy of the tiny installation's resource folder, the
// language "road" over the lexicon network at `morph`, the domain
// "road_domain" and the domain "road_gazetteer".
void write_installation(std::filesystem::path const& dapset, std::filesystem::path const& morph,
                        Words const& words, Scale const& scale);

}  // namespace road

#endif  // ZENTAK_TESTS_SUPPORT_ROAD_ROAD_WORKLOAD_H_
