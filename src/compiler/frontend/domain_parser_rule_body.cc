// The rule body of DomainParser: elements, captures, concept references and
// the operators between elements.

#include "compiler/frontend/ast_adapted.h"
#include "compiler/frontend/domain_parser.h"
#include "compiler/frontend/node_actions.h"

namespace qor {
namespace compiler {

namespace {

using ast::node::RuleCapture;
using ast::node::RuleConcept;
using ast::node::RuleOperator;

// When the '^' was written, the marker holds the string "*". Otherwise it stays an empty optional.
template <boost::optional<std::string> RuleConcept::*marker>
struct SetMarker {
  template <class Context>
  void operator()(qi::unused_type, Context& context, bool& /*pass*/) const {
    node_of(context).*marker = std::string("*");
  }
};

// The element list of a concept, read into a concept of its own.
struct TakeConceptBody {
  template <class Context>
  void operator()(RuleConcept& body, Context& context, bool& /*pass*/) const {
    // concept_list_ fills a separate RuleConcept. Only the markers and elements are moved over, so
    // the uri and attributes read before the '[' are kept.
    RuleConcept& node = node_of(context);
    node.leading_marker = std::move(body.leading_marker);
    node.elements = std::move(body.elements);
    node.trailing_marker = std::move(body.trailing_marker);
  }
};

}  // namespace

void DomainParser::define_rule_body() {
  using qi::lit;

  qr_close_curly_bracket_ = lit('}');
  qr_close_round_bracket_ = lit(')');
  qr_close_square_bracket_ = lit(']');
  qr_negation_close_round_bracket_ = lit(')');

  // Qi symbols take the longest match, so "..." reads as any_gap rather than ".." followed by '.'.
  // Likewise "%%%" wins over "%%" and "%".
  sequence_operators_.add("..", RuleOperator::gap)(".?", RuleOperator::gap_shortest)(
      "...", RuleOperator::any_gap);
  group_operators_.add("|", RuleOperator::alternative)("%", RuleOperator::adjacent)(
      "%%", RuleOperator::shortest)("%%%", RuleOperator::longest);
  sequence_operator_ = sequence_operators_[SetField<&RuleOperator::type>()];
  group_operator_ = group_operators_[SetField<&RuleOperator::type>()];

  qr_capture_group_node_ = group_[SetNode()] | qr_capture_group_[SetNode()] | token_[SetNode()] |
                           concept_[SetNode()];
  // Only tokens and concepts can be negated. Groups and captures are excluded, which is what the
  // negation message reports.
  negatable_ = token_[SetNode()] | concept_[SetNode()];

  using InCapture = AppendTo<&RuleCapture::elements>;
  // qi::eps > turns everything after the '{' into expectations, so a malformed element inside a
  // capture fails hard instead of backtracking.
  capture_body_ = qi::eps >
                  +(qr_capture_group_node_[InCapture()] >> -sequence_operator_[InCapture()]) >
                  qr_close_curly_bracket_ >
                  -(lit('=') > assignment_[SetField<&RuleCapture::target>()]);
  qr_capture_group_ = nested("{", capture_body_);

  using InConcept = AppendTo<&RuleConcept::elements>;
  // A '^' may precede the first element or follow the last. For example, Person@(k="v")[^ <"c"> ]
  // sets only leading_marker.
  concept_body_ = -lit('^')[SetMarker<&RuleConcept::leading_marker>()] >
                  +(qr_capture_group_node_[InConcept()] >> -sequence_operator_[InConcept()]) >
                  -lit('^')[SetMarker<&RuleConcept::trailing_marker>()] >
                  qr_close_square_bracket_;
  concept_ =
      group_identifier_[SetField<&RuleConcept::uri>()] >>
      -(lit("@(") > attributes_[SetField<&RuleConcept::attributes>()] > qr_close_round_bracket_) >>
      -concept_list_[TakeConceptBody()];
  concept_list_ = nested("[", concept_body_);
  qi::on_success(concept_, AnnotationLocation());

  // This rule is named but has no message, so its failures are reported by the innermost enclosing
  // rule that has one.
  qr_capture_group_.name("qr_capture_group");
}

}  // namespace compiler
}  // namespace qor
