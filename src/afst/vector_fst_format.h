// OpenFst's binary form of a vector transducer over the standard arc: a
// structural check, and a reader that runs it before OpenFst parses the bytes.
//
// OpenFst trusts the counts and lengths in that form: a damaged count makes it
// reserve memory or loop for sizes the bytes cannot hold, and a damaged state
// id gives a network that reads fine and fails wherever it is used later.

#ifndef ZENTAK_AFST_VECTOR_FST_FORMAT_H_
#define ZENTAK_AFST_VECTOR_FST_FORMAT_H_

#include <memory>
#include <string>
#include <string_view>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

// True when `bytes` are laid out as VectorFst::Write lays out a vector
// transducer over the standard arc (header, optional symbol tables, states
// and arcs), every count and length fits in the bytes that follow it, and the
// start state and every arc's target are states of the network. Bytes after
// the last state are allowed, as OpenFst ignores them.
bool is_well_formed_vector_fst(std::string_view bytes);

// The network held in `bytes`, parsed in place; null when the bytes are not
// well formed or OpenFst refuses them. `source` names the bytes in OpenFst's
// messages. Damaged bytes thus never reach libfst.so's own readers, which
// would print and trust them (docs/transducer-errors.md).
std::unique_ptr<fst::StdVectorFst> read_vector_fst(std::string_view bytes,
                                                   const std::string& source);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_VECTOR_FST_FORMAT_H_
