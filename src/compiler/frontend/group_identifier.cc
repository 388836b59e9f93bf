#include "compiler/frontend/group_identifier.h"

#include "compiler/frontend/name_checks.h"

namespace qor {
namespace compiler {

namespace {

// Keeps the identifier as written when check_concept_names accepts it; a
// refused one leaves the caller's attribute alone.
struct CheckName {
  template <class Context>
  void operator()(SourceRange const& range, Context& context, bool& pass) const {
    pass = parser::action::check_concept_names(range);
    if (pass) boost::fusion::at_c<0>(context.attributes).assign(range.begin(), range.end());
  }
};

}  // namespace

GroupIdentifier::GroupIdentifier()
    : GroupIdentifier::base_type(r_group_identifier_, "group_identifier") {
  using qi::char_;
  using qi::lit;
  r_namespace_separator_ = qi::raw[lit(':') > lit(':')];
  // A dot may stand anywhere but first. A first part of one character may
  // be followed by "::" ("a::b::c"); a lone one ("x") is too short.
  r_group_identifier_ =
      qi::raw[((char_("A-Za-z0-9_") >> -(&lit("::") >> r_namespace_separator_)) |
               r_namespace_separator_) >
              +(+char_("A-Za-z0-9_.") >> -r_namespace_separator_)][CheckName()];

  r_group_identifier_.name("r_group_identifier");
  r_namespace_separator_.name("r_namespace_separator");
  Diagnostics& messages = get_parser_diagnostics();
  messages.add("r_group_identifier",
               "Invalid group name should be more than one Character and only contain "
               "A-Za-z0-9_:");
  attach_fail_handler(r_group_identifier_);
  messages.add("r_namespace_separator", "Invalid group name namespace separator be '::' not ':' ");
  attach_fail_handler(r_namespace_separator_);
}

}  // namespace compiler
}  // namespace qor
