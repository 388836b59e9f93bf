// Lexicon networks from text: one arc line (afst/text_input.h) per entry,
//
//   haus:haus[+Nn]
//   haus:haus[+Verb]
//   new york:new york[+Prop]
//   regex:(a|b)+c
//
// united into one transducer that is minimal over its (input, output) symbol
// pairs, so a word may have several readings. The network is built directly
// from the lines' paths in sorted order (minimal_acyclic.h); a regex line
// whose paths cannot be listed (a repeating closure) leaves the whole
// lexicon to the builder's determinisation and minimisation, which give the
// same network. Empty
// lines (and a carriage return at the end of a line) are ignored. This is how
// the project makes the transducer resources of its language modules and
// tests; the zentak_lexicon program (tools/) wraps it for the build.
//
// The lines are read as push_arcs_line reads them, with one difference: "\:"
// is a colon on the lower side, so the escapable set here is the toolkit's
// plus ":". Every line is checked before it is pushed, and a line that
// push_arcs_line would push only in part, or not as written, is an error:
// an invalid escape, a ")" without "(", a group left open, or a structural
// token the builder does not know.
//
// One addition to the plain form: "\<text>" on the lower side is one input
// symbol spelling `text` (as the context symbols of a postagger, "+p1"), so
//   V-Pres\<+p1>Nn-:[#3]
// reads V, -, P, r, e, s, "+p1", N, n, -. Outside this notation "\<" is an
// invalid escape, so every line that built before reads as it did.

#ifndef ZENTAK_AFST_LEXICON_SOURCE_H_
#define ZENTAK_AFST_LEXICON_SOURCE_H_

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

// The lexicon network of `lines`, with the builder's "lower" and "upper"
// symbol tables. A faulty line throws std::runtime_error
// "line <n>: <what is wrong>" (lines are numbered from 1); malformed UTF-8 is
// reported the same way. No lines give a network that matches nothing.
std::shared_ptr<fst::StdVectorFst> build_lexicon(std::istream& lines);
std::shared_ptr<fst::StdVectorFst> build_lexicon(const std::vector<std::string>& lines);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_LEXICON_SOURCE_H_
