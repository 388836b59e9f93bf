/*
 * Builds the shared entry grammar. Each piece of an entry appends its text to the rule's own
 * string attribute through small semantic actions. The start rule then hands the body's source
 * range and its assembled text to the end action, whose result decides whether the entry is
 * accepted. Character classes and closures are checked as they are read, at their source position.
 * The two derived grammars only choose the stop set, the names, the message and the end action.
 */
#include "compiler/frontend/entry_grammar.h"

#include "compiler/frontend/closure_check.h"
#include "compiler/frontend/entry_text.h"
#include "compiler/frontend/lexicon_entry.h"

namespace qor {
namespace compiler {

namespace {

// Semantic actions over the rule's own text, the first attribute of the
// context.
template <class Context>
std::string& text_of(Context& context) {
  // Each rule's synthesized string is first in context.attributes. So every action writes into the
  // text of the rule it is attached to: body_, group_contents_ or start_.
  return boost::fusion::at_c<0>(context.attributes);
}

struct Append {
  template <class Context>
  void operator()(std::string const& piece, Context& context, bool& /*pass*/) const {
    text_of(context) += piece;
  }
};

struct AppendCodePoint {
  template <class Context>
  void operator()(std::string const& digits, Context& context, bool& /*pass*/) const {
    text_of(context) += parser::action::hex_to_string(digits);
  }
};

// From where the class begins in the source and its class text.
struct AppendCharacterClass {
  template <class Parsed, class Context>
  void operator()(Parsed const& parsed, Context& context, bool& /*pass*/) const {
    // parsed holds the empty range that marks where the class starts, followed by the class text.
    // The range is used only to locate errors.
    text_of(context) += parser::action::check_character_class(boost::fusion::at_c<1>(parsed),
                                                               boost::fusion::at_c<0>(parsed));
  }
};

struct SetRangeClass {
  template <class Context>
  void operator()(SourceRange const& inside, Context& context, bool& /*pass*/) const {
    // For example, [0-9] becomes "[:range(0-9):]". AppendCharacterClass hands this to
    // check_character_class, which returns "[:#0-9#:]".
    text_of(context) = "[:range(" + std::string(inside.begin(), inside.end()) + "):]";
  }
};

struct SetGroup {
  template <class Context>
  void operator()(std::string const& body, Context& context, bool& /*pass*/) const {
    text_of(context) = "(" + body + ")";
  }
};

struct AppendClosure {
  template <class Context>
  void operator()(std::string const& closure, Context& context, bool& /*pass*/) const {
    std::string text = closure;
    // For ((ab)?c){1,2}, the inner group gives "(ab)" plus "?", then the outer group gives
    // "((ab)?c)" plus "{1,2}".
    text_of(context) += parser::action::check_closure_value(text);
  }
};

struct CheckClosure {
  template <class Context>
  void operator()(SourceRange const& range, Context& context, bool& pass) const {
    text_of(context).assign(range.begin(), range.end());
    pass = parser::action::check_closure_value_location(range);
  }
};

struct SetText {
  template <class Context>
  void operator()(std::string const& body, Context& context, bool& /*pass*/) const {
    text_of(context) = body;
  }
};

template <class EndAction>
struct RunEndAction {
  EndAction end_action;

  template <class Context>
  void operator()(SourceRange const& range, Context& context, bool& pass) const {
    pass = end_action(range, text_of(context));
  }
};

}  // namespace

EntryGrammar::EntryGrammar(char const* grammar_name, char const* stop_set, char const* start_name,
                           char const* start_message, char const* body_name, EndAction end_action)
    : EntryGrammar::base_type(start_, grammar_name) {
  using qi::char_;
  using qi::lit;
  using qi::raw;

  escape = raw[lit('\\') >> char_];
  named_class_ = raw[lit("[:") >> +char_("a-zA-Z0-9_()\\-") >> lit(":]")];
  bracket_expression_ = (lit('[') >> raw[+(char_ - ']')] >> lit(']'))[SetRangeClass()];
  plain_ = raw[~char_(stop_set)];
  group_ = nested("(", group_contents_);
  group_contents_ = body_[SetGroup()] >> lit(')') >> -closure_[AppendClosure()];
  closure_ = raw[(lit('{') >> +qi::digit >> -(lit(',') >> +qi::digit) >> lit('}')) | char_("+*?")]
                [CheckClosure()];
  code_point_escape = lit("\\u") >> raw[qi::repeat(4)[qi::xdigit]];
  body_ = +(code_point_escape[AppendCodePoint()] |
            (raw[qi::eps] >> named_class_)[AppendCharacterClass()] |
            (raw[qi::eps] >> bracket_expression_)[AppendCharacterClass()] | group_[Append()] |
            escape[Append()] | plain_[Append()]);
  // raw around body_ gives the end action the source range of the whole entry as well as the
  // assembled text.
  start_ = raw[body_[SetText()]][RunEndAction<EndAction>{end_action}];

  if (body_name != nullptr) body_.name(body_name);
  get_parser_diagnostics().add(start_name, start_message);
  start_.name(start_name);
  attach_fail_handler(start_);
  attach_fail_handler(plain_);
}

// Quotes stop a plain run here, since token item texts sit between quotes, while ',' and ':' do
// not.
RuleEntryGrammar::RuleEntryGrammar()
    : EntryGrammar("RuleEntryGrammar", "}{()+*?[]\"'$", "rule_grammar",
                   "Could not parse rule entry", nullptr,
                   qor::compiler::parser::action::cleanup_location_token_entry) {}

// Here ',' and ':' stop a plain run, since they separate entries and values in a lexicon
// statement, while quotes do not.
LexiconEntryGrammar::LexiconEntryGrammar(bool check_entries)
    : EntryGrammar("LexiconEntryGrammar", ",:}{()+*?[]$", "lexicon_grammar",
                   "Could not parse lexicon entry.", "lexicon_entry",
                   check_entries ? qor::compiler::parser::action::check_lexicon_entry
                                 : qor::compiler::parser::action::cleanup_location_lexicon_entry) {}

}  // namespace compiler
}  // namespace qor
