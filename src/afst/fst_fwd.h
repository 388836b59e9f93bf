// Declarations of the OpenFst types that our interfaces name, so that headers
// included widely need not parse OpenFst (nor receive its global LOG/CHECK
// macros and integer type names). Sources that work on networks include the
// OpenFst headers themselves.

#ifndef ZENTAK_AFST_FST_FWD_H_
#define ZENTAK_AFST_FST_FWD_H_

#include <memory>

namespace fst {

class SymbolTable;
struct FstWriteOptions;

template <class T>
class TropicalWeightTpl;
template <class Weight>
struct ArcTpl;
template <class Arc, class Allocator>
class VectorState;
template <class Arc, class State>
class VectorFst;

// The same types that <fst/fst-decl.h> names, spelt out because default
// template arguments may only be given once.
using StdArc = ArcTpl<TropicalWeightTpl<float>>;
using StdVectorFst = VectorFst<StdArc, VectorState<StdArc, std::allocator<StdArc>>>;

}  // namespace fst

#endif  // ZENTAK_AFST_FST_FWD_H_
