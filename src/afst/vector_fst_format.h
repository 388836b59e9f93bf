// A structural check of OpenFst's binary form of a vector transducer over the
// standard arc, run on stored payloads before OpenFst reads them.
//
// OpenFst trusts the counts and lengths in that form: a damaged count makes it
// reserve memory or loop for sizes the bytes cannot hold, and a damaged state
// id gives a network that reads fine and fails wherever it is used later.

#ifndef ZENTAK_AFST_VECTOR_FST_FORMAT_H_
#define ZENTAK_AFST_VECTOR_FST_FORMAT_H_

#include <string_view>

namespace qor {
namespace afst {

// True when `bytes` are laid out as VectorFst::Write lays out a vector
// transducer over the standard arc (header, optional symbol tables, states
// and arcs), every count and length fits in the bytes that follow it, and the
// start state and every arc's target are states of the network. Bytes after
// the last state are allowed, as OpenFst ignores them.
bool is_well_formed_vector_fst(std::string_view bytes);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_VECTOR_FST_FORMAT_H_
