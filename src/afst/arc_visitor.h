// A walk over every arc of a network, state by state, for passes that read
// or rewrite arc labels after a network is built (label replacement, the
// pre-filter optimisations of the rule compiler).
//
//   class Counter : public qor::afst::Visitor {
//    public:
//     using Visitor::Visitor;
//     using Visitor::visit;
//     void visit(int state, fst::StdArc& arc) override { ++arcs; }
//     int arcs = 0;
//   };
//   Counter counter(net);
//   counter.travers();
//
// The network is edited in place: an arc that visit(state, arc) changes is
// written back, so every holder of the network sees the change.

#ifndef ZENTAK_AFST_ARC_VISITOR_H_
#define ZENTAK_AFST_ARC_VISITOR_H_

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

class Visitor {
 public:
  // Takes the network's symbol tables as they are now. The network must
  // outlive the visitor.
  explicit Visitor(fst::StdVectorFst& network);
  virtual ~Visitor() = default;

  Visitor(Visitor const&) = delete;
  Visitor& operator=(Visitor const&) = delete;

  // Calls visit(state, arc) for every arc of `state`, in arc order, and
  // writes back each arc the call changed.
  virtual void visit(int state);
  // Does nothing.
  virtual void visit(int state, fst::StdArc& arc);

  // visit(start state) when there is one, then visit(s) for every other
  // state in ascending order.
  void travers();

 protected:
  fst::StdVectorFst& network_;
  // Null when the network has none.
  fst::SymbolTable const* input_symbols_;
  fst::SymbolTable const* output_symbols_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_ARC_VISITOR_H_
