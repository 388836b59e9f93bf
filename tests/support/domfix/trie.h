// Networks made of symbol sequences, the shape of encoder and lexicon
// networks. Internal to domfix.

#ifndef ZENTAK_TESTS_SUPPORT_DOMFIX_TRIE_H_
#define ZENTAK_TESTS_SUPPORT_DOMFIX_TRIE_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afst/fst_fwd.h"

namespace domfix {
namespace detail {

// One path: its arcs as (input, output) symbol texts, "eps" for none.
using SymbolPath = std::vector<std::pair<std::string, std::string>>;

// The union of the paths, arcs shared along equal beginnings; symbol
// tables "eps", "EPS", then the texts in order of first use.
std::shared_ptr<fst::StdVectorFst> trie(std::vector<SymbolPath> const& paths);

// The UTF-8 characters of `text`, one string each.
std::vector<std::string> characters(std::string const& text);

}  // namespace detail
}  // namespace domfix

#endif  // ZENTAK_TESTS_SUPPORT_DOMFIX_TRIE_H_
