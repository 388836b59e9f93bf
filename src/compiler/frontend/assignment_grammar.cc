/*
 * Parses an assignment target, a group identifier with an optional "@(" attribute list ")", and
 * builds the AssignCaptureGroup in one semantic action.
 */
#include "compiler/frontend/assignment_grammar.h"

#include <boost/optional.hpp>

namespace qor {
namespace compiler {

namespace {

// From the URI and the optional attribute list.
struct BuildTarget {
  template <class Parsed, class Context>
  void operator()(Parsed const& parsed, Context& context, bool& /*pass*/) const {
    // Empty when no "@" followed, so the target then gets an empty attribute list.
    boost::optional<AttributeList> const& attributes = boost::fusion::at_c<1>(parsed);
    boost::fusion::at_c<0>(context.attributes) = ast::node::AssignCaptureGroup(
        boost::fusion::at_c<0>(parsed), attributes ? *attributes : AttributeList());
  }
};

}  // namespace

AssignmentGrammar::AssignmentGrammar() : AssignmentGrammar::base_type(start_, "AssignmentGrammar") {
  using qi::lit;
  qr_addsign_ = lit('@');
  // The optional part is joined with ">>", so leaving it out is no error; once "@" is read, the
  // rest is expected.
  start_ = (group_identifier_ >> -(qr_addsign_ > lit('(') > attributes_ > lit(')')))[BuildTarget()];

  qr_addsign_.name("qr_addsign");
  get_parser_diagnostics().add("qr_addsign", "Missing @");
  attach_fail_handler(qr_addsign_);
}

}  // namespace compiler
}  // namespace qor
