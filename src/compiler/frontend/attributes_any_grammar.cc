/*
 * Parses the comma-separated entries of an annotation definition. Each entry rule writes its key
 * into the entry's pair through SetKey and its value through SetValue, so the pair is filled by
 * actions, not by attribute propagation. The start rule collects the entries in source order, and
 * each rule has its own message and fail handler.
 */
#include "compiler/frontend/attributes_any_grammar.h"

#include "compiler/frontend/ast_adapted.h"

namespace qor {
namespace compiler {

namespace {

// Entry actions run in the context of an entry rule, whose first attribute
// is the (key, value) pair.
struct SetKey {
  template <class Context>
  void operator()(std::string const& key, Context& context, bool& /*pass*/) const {
    // at_c<0> of the context attributes is the entry rule's own (key, value) pair.
    boost::fusion::at_c<0>(context.attributes).first = key;
  }
};

// Stores the alternative of the value that `value` has.
struct SetValue {
  template <class Value, class Context>
  void operator()(Value const& value, Context& context, bool& /*pass*/) const {
    // Assigning to the variant picks the alternative of Value's type: a string for scope, an
    // AttributeList for attributes, one AssignCaptureGroup or a vector of them for triggers.
    boost::fusion::at_c<0>(context.attributes).second = value;
  }
};

}  // namespace

AttributesAnyGrammar::AttributesAnyGrammar()
    : AttributesAnyGrammar::base_type(qr_on_annotation_attributes_, "AttributesAnyGrammar") {
  using qi::char_;
  using qi::lit;

  word_ = +char_("a-zA-Z0-9_");
  quoted_word_ %= lit('"') >> word_ >> lit('"');
  scope_key_ = qi::string("scope");
  attributes_key_ = qi::string("attributes");
  // Both spellings store the same key "trigger"; lit yields no attribute, so qi::attr supplies it.
  trigger_key_ = (lit("triggers") | lit("map")) >> qi::attr(std::string("trigger"));

  qr_pair_scope_ = scope_key_[SetKey()] > lit('=') > quoted_word_[SetValue()];
  qr_pair_attributes_ = attributes_key_[SetKey()] > lit('=') >
                        (lit("@(") >> attributes_ >> lit(')'))[SetValue()];
  qr_pair_triggers_ =
      trigger_key_[SetKey()] > lit('=') >
      (assignment_[SetValue()] | (lit('[') > (assignment_ % lit(',')) > lit(']'))[SetValue()]);
  qr_on_annotation_attributes_ %=
      (qr_pair_attributes_ | qr_pair_scope_ | qr_pair_triggers_) % lit(',') >> -lit(',');

  qr_pair_scope_.name("qr_pair_scope");
  qr_pair_attributes_.name("qr_pair_attributes");
  qr_pair_triggers_.name("qr_pair_triggers");
  qr_on_annotation_attributes_.name("qr_on_annotation_attributes");

  Diagnostics& messages = get_parser_diagnostics();
  messages.add("qr_pair_scope", "The scope attribute should have a valid string object.");
  attach_fail_handler(qr_pair_scope_);
  messages.add("qr_pair_attributes",
               "The attributes should have the same format as the Annotation attributes: @( "
               "att=\"value\" )");
  attach_fail_handler(qr_pair_attributes_);
  messages.add("qr_pair_triggers",
               "The attributes should have the same format as the Annotation : "
               "::python::module::function@( att=\"value\" ) or a array [ ... ] of annotation "
               "functions");
  attach_fail_handler(qr_pair_triggers_);
  messages.add("qr_on_annotation_attributes",
               "Invalid attribute key, supported name are [scope, attributes, triggers] ");
  attach_fail_handler(qr_on_annotation_attributes_);
}

}  // namespace compiler
}  // namespace qor
