/*
 * Builds the attribute-list parser: a checked key, "=" and a value text in one of four forms,
 * pairs joined by commas.
 */
#include "compiler/frontend/attributes_grammar.h"

#include <boost/fusion/include/std_pair.hpp>

#include "compiler/frontend/name_checks.h"

namespace qor {
namespace compiler {

namespace {

struct CheckKey {
  template <class Context>
  void operator()(SourceRange const& range, Context& context, bool& pass) const {
    // The key is stored before the check; setting pass to false rejects the match when the name
    // check fails.
    boost::fusion::at_c<0>(context.attributes).assign(range.begin(), range.end());
    pass = parser::action::check_attribute_key_names(range);
  }
};

}  // namespace

AttributesGrammar::AttributesGrammar() : AttributesGrammar::base_type(start_, "AttributesGrammar") {
  using qi::char_;
  using qi::lit;
  using qi::raw;
  key_ = raw[char_("a-zA-Z_") >> *char_("a-zA-Z0-9_:")][CheckKey()];
  value_ =
      (lit("\"\"\"") >> raw[+(char_ - lit("\"\"\""))] >> lit("\"\"\"")) |
      raw[lit('"') >> +(entry_.code_point_escape | entry_.escape | (char_ - '"')) >> lit('"')] |
      raw[lit('/') >> +(char_ - '/') >> lit('/')] | fstring_;
  pair_ = key_ > lit('=') > value_;
  start_ = pair_ % lit(',');

  value_.name("attribute_value");
  get_parser_diagnostics().add("attribute_value", "Invalid attribute value.");
  attach_fail_handler(value_);
}

}  // namespace compiler
}  // namespace qor
