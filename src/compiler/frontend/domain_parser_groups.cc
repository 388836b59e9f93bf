// The round and negation groups of DomainParser's rule body.

#include "compiler/frontend/ast_adapted.h"
#include "compiler/frontend/domain_parser.h"
#include "compiler/frontend/group_operators.h"
#include "compiler/frontend/node_actions.h"

namespace qor {
namespace compiler {

namespace {

using ast::node::RuleGroup;
using ast::node::RuleOperator;

// A group operator, read with where it begins, counts only when the
// group's operators stay of one kind; refused, it stays in the list but its
// text stays unread.
struct AppendCheckedOperator {
  template <class Parsed, class Context>
  void operator()(Parsed& parsed, Context& context, bool& pass) const {
    auto& elements = node_of(context).elements;
    append_moving(elements, boost::fusion::at_c<1>(parsed));
    pass = check_group_operators(elements, boost::fusion::at_c<0>(parsed));
  }
};

struct SetNegated {
  template <class Context>
  void operator()(qi::unused_type, Context& context, bool& /*pass*/) const {
    node_of(context).negated = true;
  }
};

}  // namespace

void DomainParser::define_groups() {
  using InGroup = AppendTo<&RuleGroup::elements>;
  negation_body_ =
      qi::eps[SetNegated()] > +negatable_[InGroup()] > qr_negation_close_round_bracket_;
  round_body_ = qi::eps >
                +(qr_capture_group_node_[InGroup()] >>
                  -(sequence_operator_[InGroup()] |
                    (qi::raw[qi::eps] >> group_operator_)[AppendCheckedOperator()])) >
                qi::no_skip[qr_close_round_bracket_ >> -closure_[SetField<&RuleGroup::closure>()]];
  negation_group_ = nested("!(", negation_body_);
  round_group_ = nested("(", round_body_);
  group_ = negation_group_ | round_group_;
}

}  // namespace compiler
}  // namespace qor
