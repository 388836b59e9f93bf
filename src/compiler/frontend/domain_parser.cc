// The constructor of DomainParser and the messages and handlers of its
// rules.

#include "compiler/frontend/domain_parser.h"

#include "compiler/frontend/ast_adapted.h"

namespace qor {
namespace compiler {

// duriviroz_ is the grammar's start rule and gives the grammar its name through base_type. The
// literal entry grammar is built with check_entries true, so lexicon entry texts go through
// check_lexicon_entry, while the values after ':' are only cleaned.
DomainParser::DomainParser()
    : DomainParser::base_type(duriviroz_, "duriviroz"),
      lexicon_literal_(true),
      lexicon_value_(false),
      define_(true) {
  // Both lexicon grammars share one class, so this name sets the literal grammar apart from the
  // value grammar.
  lexicon_literal_.name("qr_lexicon_literal");
  define_rule_body();
  define_groups();
  define_lexicon();
  define_statements();
  define_namespaces();
  // Runs after every define_ call, once each rule it names has its definition.
  register_messages();
}

void DomainParser::register_messages() {
  Diagnostics& messages = get_parser_diagnostics();
  // A rule's name is also the key of its message in the diagnostics, so a failing rule is reported
  // with the text registered under its own name.
  auto const handle = [&messages](auto& rule, char const* name, char const* message) {
    rule.name(name);
    messages.add(name, message);
    attach_fail_handler(rule);
  };
  // Each lexicon entry is followed by a lookahead for ',' or '}'. A character no entry piece
  // reads, such as an unescaped '+' in an entry, fails here instead.
  handle(qr_valid_lexicon_entry_end_, "qr_valid_lexicon_entry_end",
         "Invalid regular expression character, if you want to use this character as is you "
         "will need to escape it");
  handle(qr_lexicon_entry_, "qr_lexicon_entry",
         "Begin of invalid lexicon entry, check for special characters.");
  handle(qr_lexicon_entries_, "qr_lexicon_entries", "Invalid lexicon syntax statement.");
  handle(qr_lexicon_colon_, "qr_lexicon_colon", "Missing ':' after keyword");
  handle(qr_lexicon_open_bracket_, "qr_lexicon_open_bracket", "Missing '{' after keyword");
  handle(qr_close_curly_bracket_, "qr_close_curly_bracket",
         "Missing closing bracket '}', or maybe you used a operator without round brackets. ( "
         "left %% right )");
  handle(qr_close_round_bracket_, "qr_close_round_bracket", "Missing closing bracket ')'");
  handle(qr_close_square_bracket_, "qr_close_square_bracket", "Missing closing bracket ']'");
  handle(qr_statement_end_, "qr_statement_end", "Missing ';' or '@' for attributes");
  handle(qr_lexicon_statement_, "qr_lexicon_statement",
         "Error in lexicon statement, syntax: 'lexicon:{ entry, ... } = Annotation;'");
  handle(qr_negation_close_round_bracket_, "qr_negation_close_round_bracket",
         "Invalid negation expression. Only tokens or concepts are allowed in expression. "
         "Operators, Capture and Groups are not allowed. ");
  handle(qr_capture_group_node_, "qr_capture_group_node",
         "Invalid expression. Missing < for a token or an invalid group name");
  handle(qr_rule_statement_, "qr_rule_statement", "Invalid rule syntax: rule:{ ... };");
  handle(qr_namespace_, "qr_namespace", "Invalid namespace syntax ex: namespace my_name {...}");
  handle(qr_priority_group_, "qr_priority_group", "Invalid chain syntax , ex: chain [ ... ] ");
  // This is the message of last resort, since duriviroz_ encloses every statement.
  handle(duriviroz_, "duriviroz", "Invalid zentakian syntax ");
}

}  // namespace compiler
}  // namespace qor
