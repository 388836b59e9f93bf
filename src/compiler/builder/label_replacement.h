// Label replacement: after a rule (or pre-filter) network is built, every
// arc whose input symbol text names a numeric label ("0x" and hexadecimal
// digits, label_text.h) gets that label:
//
//   "0x10000005"        -> 0x10000005
//   "0xa0000000+nf"     -> 0xA0000000 | the text's symbol key
//   "0x50000000@k=v"    -> 0x50000000 | the text's symbol key
//   "eps", "@k=v", raw labels without a text   -> unchanged
//
// The texts stay in the input symbol table, so the runtime finds property
// names and attribute tests through the key in the low 24 bits. Output
// labels are not touched.

#ifndef ZENTAK_COMPILER_BUILDER_LABEL_REPLACEMENT_H_
#define ZENTAK_COMPILER_BUILDER_LABEL_REPLACEMENT_H_

#include <cstdint>
#include <set>

#include "afst/arc_visitor.h"
#include "afst/fst_fwd.h"

namespace qor {
namespace compiler {

// Replaces the labels of `network` in place and returns the labels written,
// other than those of the kinds attribute test and property. Throws
// qor::FatalException "too many ids for the label encoding" when a symbol
// key that a label carries is 0x1000000 or more; arcs visited before keep
// their new labels.
std::set<std::uint32_t> replace_rule_ids(fst::StdVectorFst& network);

namespace detail {

class ReplaceVisitor : public afst::Visitor {
 public:
  using afst::Visitor::Visitor;
  using afst::Visitor::visit;

  void visit(int state, fst::StdArc& arc) override;

  std::set<std::uint32_t>& written() { return written_; }

 private:
  std::set<std::uint32_t> written_;
};

}  // namespace detail
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_LABEL_REPLACEMENT_H_
