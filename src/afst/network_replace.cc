// The one translation unit that instantiates OpenFst's replacement.

#include <utility>
#include <vector>

#include <fst/replace.h>
#include <fst/vector-fst.h>

#include "afst/network_algorithms.h"

namespace qor {
namespace afst {

void replace_nonterminal(const fst::StdVectorFst& root, int nonterminal,
                         const fst::StdVectorFst& expansion, fst::StdVectorFst* out) {
  constexpr int kRootLabel = 1;
  std::vector<std::pair<int, const fst::Fst<fst::StdArc>*>> const networks = {
      {kRootLabel, &root}, {nonterminal, &expansion}};
  fst::Replace(networks, out, kRootLabel, /*epsilon_on_replace=*/true);
}

}  // namespace afst
}  // namespace qor
