// GCC reports the empty maximum of a length item (a boost::optional of a
// trivially copyable type) as maybe uninitialised where the grammar library
// value-initialises the item's attribute: a false positive of its optimiser
// on code instantiated all over this unit, so the whole unit is exempt.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "compiler/frontend/token_grammar.h"

#include <boost/spirit/include/qi_copy.hpp>

#include "compiler/frontend/ast_adapted.h"
#include "compiler/frontend/closure_check.h"
#include "compiler/frontend/name_checks.h"

namespace qor {
namespace compiler {

namespace {

using ast::node::RuleToken;

// The actions of the items run in the context of the rule "token", whose
// first attribute is the token being built.
template <class Context>
RuleToken& token_of(Context& context) {
  return boost::fusion::at_c<0>(context.attributes);
}

template <boost::optional<std::string> RuleToken::*field>
struct Replace {
  template <class Context>
  void operator()(std::string const& text, Context& context, bool& /*pass*/) const {
    token_of(context).*field = text;
  }
};

template <std::set<std::string> RuleToken::*field>
struct Collect {
  template <class Context>
  void operator()(std::string const& text, Context& context, bool& /*pass*/) const {
    (token_of(context).*field).insert(text);
  }
};

struct ReplaceLength {
  template <class Length, class Context>
  void operator()(Length const& length, Context& context, bool& /*pass*/) const {
    token_of(context).length = length;
  }
};

struct CheckLength {
  template <class Context>
  void operator()(SourceRange const& item, Context& /*context*/, bool& pass) const {
    pass = parser::action::check_length_closure_value_location(item);
  }
};

// Inside brackets: an unknown tag is stored, filed and refused.
struct ReplaceCheckedPos {
  template <class Context>
  void operator()(SourceRange const& tag, Context& context, bool& pass) const {
    token_of(context).pos = std::string(tag.begin(), tag.end());
    pass = parser::action::is_valid_pos_iter(tag);
  }
};

// Bare: an unknown tag is silently no token.
struct ReplaceKnownPos {
  template <class Context>
  void operator()(std::string const& tag, Context& context, bool& pass) const {
    pass = parser::action::is_valid_pos(tag);
    if (pass) token_of(context).pos = tag;
  }
};

struct SetClosure {
  template <class Context>
  void operator()(std::string const& closure, Context& context, bool& /*pass*/) const {
    token_of(context).closure = closure;
  }
};

struct CheckProperty {
  template <class Context>
  void operator()(std::string const& name, Context& /*context*/, bool& pass) const {
    pass = parser::action::is_valid_property(name);
  }
};

}  // namespace

TokenGrammar::TokenGrammar() : TokenGrammar::base_type(token_, "TokenGrammar") {
  using qi::char_;
  using qi::lit;
  using qi::raw;

  quote_ = lit('\'');
  qr_stem_close_ = lit('\'');
  qr_token_open_ = lit('<');
  qr_token_close_ = *lit(' ') >> lit('>');
  close_round_bracket_ = lit(')');
  qr_short_ = qi::short_;
  qr_literal_ %= lit('"') > entry_ > lit('"');
  qr_stem_ %= quote_ > (entry_ >> qr_stem_close_);
  head_ %= lit("h'") > entry_ > qr_stem_close_;
  component_ %= lit("c'") > entry_ > qr_stem_close_;
  part_of_speech_ = +char_("A-Za-z0-9_-");
  property_name_ = +(char_("A-Za-z0-9_") | char_('\\') | char_('-'));
  qr_property_ %= lit('+') > property_name_[CheckProperty()];
  // The optional part can always match: expecting it changes nothing, and
  // keeps qr_short the expected item after "length(".
  qr_length_closure_ %= lit("length(") > qr_short_ >
                        -(lit(',') >> (qr_short_ | qi::attr(std::int16_t{200}))) >
                        close_round_bracket_;

  // Both forms try the same items; only the part of speech differs.
  auto const common_items = qi::copy(
      qr_literal_[Replace<&RuleToken::literal>()] | qr_stem_[Replace<&RuleToken::stem>()] |
      head_[Replace<&RuleToken::head>()] | component_[Collect<&RuleToken::components>()] |
      qr_property_[Collect<&RuleToken::properties>()] |
      raw[qr_length_closure_[ReplaceLength()]][CheckLength()]);
  auto const bracketed_item = qi::copy(common_items | raw[part_of_speech_][ReplaceCheckedPos()]);
  auto const bare_item = qi::copy(common_items | part_of_speech_[ReplaceKnownPos()]);
  token_ = (qr_token_open_ > (-bracketed_item % lit(',')) >
            qi::no_skip[qr_token_close_ >> -closure_[SetClosure()]]) |
           qi::lexeme[bare_item >> *(lit(',') >> bare_item) >> -closure_[SetClosure()]];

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
