// The item rules of TokenGrammar, in a unit of their own so that neither
// half of the grammar is slow to compile.

// GCC reports the empty maximum of a length item (a boost::optional of a
// trivially copyable type) as maybe uninitialised where the grammar library
// value-initialises the item's attribute: a false positive of its optimiser
// on code instantiated all over this unit, so the whole unit is exempt.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "compiler/frontend/token_grammar.h"

#include "compiler/frontend/ast_adapted.h"
#include "compiler/frontend/closure_check.h"
#include "compiler/frontend/name_checks.h"

namespace qor {
namespace compiler {

namespace {

using ast::node::RuleToken;

// The item rules get the token being built as their inherited attribute,
// the second attribute of their context.
template <class Context>
RuleToken& token_of(Context& context) {
  return boost::fusion::at_c<1>(context.attributes);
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

struct CheckProperty {
  template <class Context>
  void operator()(std::string const& name, Context& /*context*/, bool& pass) const {
    pass = parser::action::is_valid_property(name);
  }
};

}  // namespace

void TokenGrammar::define_items() {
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

  common_item_ =
      qr_literal_[Replace<&RuleToken::literal>()] | qr_stem_[Replace<&RuleToken::stem>()] |
      head_[Replace<&RuleToken::head>()] | component_[Collect<&RuleToken::components>()] |
      qr_property_[Collect<&RuleToken::properties>()] |
      raw[qr_length_closure_[ReplaceLength()]][CheckLength()];
  bracketed_item_ = common_item_(qi::_r1) | raw[part_of_speech_][ReplaceCheckedPos()];
  bare_item_ = common_item_(qi::_r1) | part_of_speech_[ReplaceKnownPos()];
}

}  // namespace compiler
}  // namespace qor
