/*
 * Rewrites a rule's element lists in place so that each token whose literal, or failing that whose
 * stem, holds spaces becomes one token per word. expand_multi_tokens starts at the rule body;
 * visit walks each list, recursing into captures, groups and concept references, and hands every
 * token to expand_multi_token. That call splits the text, keeps the first word in the token,
 * inserts one copy per further word right after it, and returns the count of copies so that visit
 * steps past them.
 */
#include "compiler/builder/multi_tokens.h"

#include <string>
#include <vector>

#include <boost/optional.hpp>

#include "foundation/split_join.h"

namespace qor {
namespace compiler {
namespace detail {
namespace {

using ast::node::RuleToken;

bool has_space(boost::optional<std::string> const& text) {
  return text && text->find(' ') != std::string::npos;
}

}  // namespace

void expand_multi_tokens(ast::node::Rule& rule) { visit(rule.body.elements); }

void visit(ast::node::RuleElements& elements) {
  // The list grows while it is walked. The copies inserted for a token are
  // passed over: a copy of a token split at its literal keeps the spaced
  // stem whole.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    ast::node::RuleElement& element = elements[i];
    if (auto* token = boost::get<RuleToken>(&element)) {
      // The insert can reallocate `elements`, so `element` and `token` are not used after this
      // call.
      i += expand_multi_token(*token, elements, i);
    } else if (auto* capture = boost::get<ast::node::RuleCapture>(&element)) {
      visit(capture->elements);
    } else if (auto* group = boost::get<ast::node::RuleGroup>(&element)) {
      visit(group->elements);
    } else if (auto* concept_ref = boost::get<ast::node::RuleConcept>(&element)) {
      visit(concept_ref->elements);
    }
  }
}

std::size_t expand_multi_token(RuleToken& token, ast::node::RuleElements& elements,
                               std::size_t position) {
  // A pointer to member picks the split field, so one path serves both; the literal wins when both
  // hold spaces.
  boost::optional<std::string> RuleToken::*field = nullptr;
  if (has_space(token.literal)) {
    field = &RuleToken::literal;
  } else if (has_space(token.stem)) {
    field = &RuleToken::stem;
  } else {
    return 0;
  }
  std::vector<std::string> const words = string::split_vector(*(token.*field), ' ', true);
  // E.g. "New York" gives {"New", "York"}: the token keeps "New", one copy gets "York", and 1 is
  // returned.
  if (words.empty()) return 0;
  token.*field = words[0];
  ast::node::RuleElements copies;
  copies.reserve(words.size() - 1);
  for (std::size_t i = 1; i < words.size(); ++i) {
    RuleToken copy = token;
    copy.*field = words[i];
    copies.emplace_back(std::move(copy));
  }
  // Inserting at position + 1 keeps the words in their written order after the first.
  elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(position) + 1, copies.begin(),
                  copies.end());
  return copies.size();
}

}  // namespace detail
}  // namespace compiler
}  // namespace qor
