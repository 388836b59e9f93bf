/*
 * Assembles the start rule "token" from the item rules that define_items builds, then names the
 * rules and registers one message per name before attaching the fail handler to that rule. Both
 * forms pass the token being built (_val) to every item, so all items of one token fill the same
 * node.
 */
#include "compiler/frontend/token_grammar.h"

#include "compiler/frontend/ast_adapted.h"

namespace qor {
namespace compiler {

namespace {

// In the rule "token", whose own attribute is the token.
struct SetClosure {
  template <class Context>
  void operator()(std::string const& closure, Context& context, bool& /*pass*/) const {
    // Writes the parsed closure into the token, which is the rule's own attribute at index 0 of
    // its context.
    boost::fusion::at_c<0>(context.attributes).closure = closure;
  }
};

}  // namespace

TokenGrammar::TokenGrammar() : TokenGrammar::base_type(token_, "TokenGrammar") {
  using qi::lit;
  define_items();
  // Items may be empty, so "<>" is a token with no items. The close runs without the skipper, so
  // only spaces may precede ">" and the closure must follow it directly. The bare form is one
  // lexeme: it skips once before the first item and never between items.
  token_ = (qr_token_open_ > (-bracketed_item_(qi::_val) % lit(',')) >
            qi::no_skip[qr_token_close_ >> -closure_[SetClosure()]]) |
           qi::lexeme[bare_item_(qi::_val) >> *(lit(',') >> bare_item_(qi::_val)) >>
                      -closure_[SetClosure()]];

  qr_property_.name("qr_property");
  qr_length_closure_.name("qr_length_closure");
  qr_short_.name("qr_short");
  token_.name("token");
  qr_literal_.name("qr_literal");
  qr_stem_.name("qr_stem");
  qr_stem_close_.name("qr_stem_close");
  qr_token_open_.name("qr_token_open");
  qr_token_close_.name("qr_token_close");
  close_round_bracket_.name("close_round_bracket");

  Diagnostics& messages = get_parser_diagnostics();
  messages.add("qr_property", "Properties should be in lowercase in strict mode.");
  attach_fail_handler(qr_property_);
  messages.add("qr_length_closure", "Invalid Token length format.");
  attach_fail_handler(qr_length_closure_);
  messages.add("qr_short",
               "Invalid Token length format, requires a value, ex: length(5) or length(5,10)");
  attach_fail_handler(qr_short_);
  messages.add("token",
               "Invalid token format: use \" for literal , ' for the stem, + for a property, and "
               "nothing for the POS.");
  attach_fail_handler(token_);
  messages.add("qr_literal", "Invalid character in token literal");
  attach_fail_handler(qr_literal_);
  messages.add("qr_stem", "Invalid character in the stem section of the token");
  attach_fail_handler(qr_stem_);
  messages.add("qr_stem_close", "Missing closing stem delimiter '");
  attach_fail_handler(qr_stem_close_);
  messages.add("qr_token_open", "Missing open token <");
  attach_fail_handler(qr_token_open_);
  messages.add("qr_token_close", "Missing close token >");
  attach_fail_handler(qr_token_close_);
  qi::on_success(token_, AnnotationLocation());
}

}  // namespace compiler
}  // namespace qor
