// A transducer whose paths multiply without reading text, for the tests and
// fuzz inputs that keep the whole-word walk bounded: states 0 to `levels` in
// a row, each joined to the next by two arcs that read nothing ("eps" and
// "EPS"), then one arc reading and writing "a" into the final state. Looking
// "a" up meets 2^levels paths; at 60 levels the transducer file is under
// 3 KB and passes every load check.

#ifndef ZENTAK_TESTS_SUPPORT_EPSILON_CHAINS_H_
#define ZENTAK_TESTS_SUPPORT_EPSILON_CHAINS_H_

#include <memory>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

namespace zentak_test {

inline std::shared_ptr<fst::StdVectorFst> epsilon_chains(int levels) {
  auto chains = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable symbols("s");
  for (const char* symbol : {"eps", "EPS", "a"}) symbols.AddSymbol(symbol);
  chains->SetInputSymbols(&symbols);
  chains->SetOutputSymbols(&symbols);
  for (int i = 0; i <= levels + 1; ++i) chains->AddState();
  chains->SetStart(0);
  for (int i = 0; i < levels; ++i) {
    chains->AddArc(i, fst::StdArc(0, 0, 0, i + 1));
    chains->AddArc(i, fst::StdArc(1, 0, 0, i + 1));
  }
  chains->AddArc(levels, fst::StdArc(2, 2, 0, levels + 1));
  chains->SetFinal(levels + 1, fst::StdArc::Weight::One());
  return chains;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_EPSILON_CHAINS_H_
