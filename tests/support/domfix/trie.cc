/*
 * Builds a prefix-sharing network from symbol paths, and splits UTF-8 text into single characters.
 * trie walks each path from the start state. It reuses an arc when one with the same labels
 * already leaves the current state, and otherwise adds a state and an arc; the path's last state
 * is then marked final.
 */
#include "support/domfix/trie.h"

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include <cstdint>
#include <map>

namespace domfix {
namespace detail {
namespace {

fst::SymbolTable epsilon_table(char const* name) {
  fst::SymbolTable table(name);
  table.AddSymbol("eps");
  table.AddSymbol("EPS");
  return table;
}

}  // namespace

std::shared_ptr<fst::StdVectorFst> trie(std::vector<SymbolPath> const& paths) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable inputs = epsilon_table("lower");
  fst::SymbolTable outputs = epsilon_table("upper");
  // Maps (state, (input key, output key)) to the state the arc reaches; emplacing -1 both finds an
  // existing arc and reserves the slot for a new one.
  std::map<std::pair<int, std::pair<std::int64_t, std::int64_t>>, int> next;
  net->SetStart(net->AddState());
  for (SymbolPath const& path : paths) {
    int state = net->Start();
    for (auto const& arc : path) {
      auto const labels =
          std::make_pair(inputs.AddSymbol(arc.first), outputs.AddSymbol(arc.second));
      auto const found = next.emplace(std::make_pair(state, labels), -1);
      if (found.second) {
        found.first->second = net->AddState();
        net->AddArc(state,
                    fst::StdArc(static_cast<int>(labels.first), static_cast<int>(labels.second),
                                fst::TropicalWeight::One(), found.first->second));
      }
      state = found.first->second;
    }
    // An empty path makes the start state final; a duplicate path adds nothing.
    net->SetFinal(state, fst::TropicalWeight::One());
  }
  net->SetInputSymbols(&inputs);
  net->SetOutputSymbols(&outputs);
  return net;
}

std::vector<std::string> characters(std::string const& text) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < text.size();) {
    auto const lead = static_cast<unsigned char>(text[i]);
    // The lead byte decides the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // otherwise four. substr stops at the end, so a cut-off character yields a shorter last piece.
    std::size_t const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    pieces.push_back(text.substr(i, length));
    i += length;
  }
  return pieces;
}

}  // namespace detail
}  // namespace domfix
