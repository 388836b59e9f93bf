// A check of a language's tokenizer break rules before ICU compiles them.
//
// ICU 72's rule compiler does not stop at a quoted literal that is still
// open at the end of the rules ("$x = 'a"): it allocates until the process
// runs out of memory. Rules are therefore scanned for such a quote first,
// the way ICU reads them: "''" is a quote character inside or outside a
// literal, and outside literals a backslash escapes the next character and
// "#" starts a comment up to the end of its line (not inside "[...]").

#ifndef ZENTAK_ENGINE_TOKENIZER_RULES_CHECK_H_
#define ZENTAK_ENGINE_TOKENIZER_RULES_CHECK_H_

#include <optional>
#include <string_view>

namespace qor {

// A place in rule text: line from 1, offset in code points from 1.
struct RulePlace {
  int line;
  int offset;
};

// The place of the quote that opens a literal the UTF-8 `rules` never close;
// none when every literal is closed.
std::optional<RulePlace> find_unclosed_quote(std::string_view rules);

}  // namespace qor

#endif  // ZENTAK_ENGINE_TOKENIZER_RULES_CHECK_H_
