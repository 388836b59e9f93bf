/*
 * Writes a rule's syntax tree in two forms: the compact identity form through the stream operators
 * and StreamRule, and the spaced display form through PrintRule and print_zek_token. Each visitor
 * state writes its element and returns false, recursing through its own elements method, so the
 * generic visitor never descends by itself. Operators take their texts from one table indexed by
 * their type. make_id derives keys from the identity form by replacing quote characters.
 */
#include "compiler/frontend/rule_print.h"

#include <iostream>
#include <sstream>

#include "foundation/attribute_string.h"
#include "foundation/exception.h"

namespace qor {
namespace compiler {
namespace {

using ast::node::RuleOperator;

// The identity text and the display text of an operator type.
struct OperatorText {
  char const* identity;
  char const* display;
};

// The operator's enum value is the table index. For type 2 the identity text is "|" and the
// display text "| ".
OperatorText operator_text(RuleOperator const& op) {
  static constexpr OperatorText kTexts[] = {
      {">>", " "},    {"..", ".. "}, {"|", "| "},     {"%", "% "},
      {"%%", "%% "},  {"%%%", "%%% "}, {".?", ".? "}, {"...", "... "},
  };
  auto const type = static_cast<std::int32_t>(op.type);
  // Checked before indexing, so a type outside the eight table entries throws instead of reading
  // past the table.
  if (type < 0 || type >= static_cast<std::int32_t>(sizeof kTexts / sizeof kTexts[0])) {
    throw Exception("Duriviroz Parser: invalid operator.[" + std::to_string(type) + "]");
  }
  return kTexts[type];
}

// Writes "," before every part but the first one written.
class Parts {
 public:
  // Shared by the token writers so that commas fall only between the fields present. A token with
  // just a stem x and a part of speech N gives 'x',N.
  explicit Parts(std::ostream& out) : out_(out) {}
  std::ostream& next() {
    if (written_) out_ << ',';
    written_ = true;
    return out_;
  }
  bool written() const { return written_; }

 private:
  std::ostream& out_;
  bool written_ = false;
};

// Wraps each text in before and after, with the separator between them; an empty set writes
// nothing. With before c', after ' and separator ';', the set {a, b} gives c'a';c'b'.
template <class Set>
void write_joined(std::ostream& out, Set const& texts, char const* before, char const* after,
                  char separator) {
  bool first = true;
  for (auto const& text : texts) {
    if (!first) out << separator;
    first = false;
    out << before << text << after;
  }
}

// Works on its own copy. Replacing ' with s and " with l leaves the key without quote characters.
std::string replace_quotes(std::string text) {
  for (char& c : text) {
    if (c == '\'') {
      c = 's';
    } else if (c == '"') {
      c = 'l';
    }
  }
  return text;
}

template <class T>
std::string identity_text(T const& node) {
  std::ostringstream out;
  out << node;
  return replace_quotes(out.str());
}

}  // namespace

std::string make_id(ast::node::RuleToken const& token) { return identity_text(token); }
std::string make_id(ast::node::Rule const& rule) { return identity_text(rule); }
// Unlike the token and rule ids, the concept and capture ids do not pass through replace_quotes.
std::string make_id(ast::node::RuleConcept const& concept_ref) { return concept_ref.uri; }
std::string make_id(ast::node::RuleCapture const& capture) { return capture.target.uri(); }

std::ostream& operator<<(std::ostream& out, attribute_printer const& attributes) {
  if (!attributes.list.empty()) out << "@(" << attributes.list << ")";
  return out;
}

// Fields come in a fixed order. A token with length (2, 3) and literal x gives len(2,3),"x": the
// first part writes no comma, the second does.
std::ostream& operator<<(std::ostream& out, ast::node::RuleToken const& token) {
  Parts parts(out);
  if (token.length) {
    parts.next() << "len(" << token.length->first;
    // The upper bound is optional; without it the text reads len(2).
    if (token.length->second) out << ',' << *token.length->second;
    out << ')';
  }
  if (token.literal) parts.next() << '"' << *token.literal << '"';
  if (token.stem) parts.next() << '\'' << *token.stem << '\'';
  if (token.pos) parts.next() << *token.pos;
  // Identity properties are joined with ';' and have no prefix, whereas the display form uses ','
  // and a '+' prefix.
  if (!token.properties.empty()) write_joined(parts.next(), token.properties, "", "", ';');
  if (!token.components.empty()) write_joined(parts.next(), token.components, "c'", "'", ';');
  if (token.head) parts.next() << "h'" << *token.head << '\'';
  return out;
}

std::ostream& operator<<(std::ostream& out, ast::node::RuleConcept const& concept_ref) {
  return out << concept_ref.uri << attribute_printer{concept_ref.attributes};
}

std::ostream& operator<<(std::ostream& out, ast::node::RuleCapture const& capture) {
  return out << capture.target.uri();
}

// The body capture's own uri and attributes head the text. Its elements follow inside braces, each
// written by a StreamRule visit.
std::ostream& operator<<(std::ostream& out, ast::node::Rule const& rule) {
  auto const& target = rule.body.target;
  out << "rule:" << target.uri() << attribute_printer{target.attributes()} << '{';
  StreamRule state(out);
  ast::Visitor<StreamRule> const visitor(state);
  for (auto const& element : rule.body.elements) boost::apply_visitor(visitor, element);
  return out << '}';
}

void StreamRule::elements(ast::node::RuleElements const& list) {
  ast::Visitor<StreamRule> const visitor(*this);
  for (auto const& element : list) boost::apply_visitor(visitor, element);
}

// Returning false here and in the other enter methods stops the generic visitor from descending.
// Nested elements are written by elements(), where they belong between brackets or braces.
bool StreamRule::enter(ast::node::RuleToken const& token) {
  out_ << token;
  return false;
}

bool StreamRule::enter(ast::node::RuleConcept const& concept_ref) {
  out_ << concept_ref;
  // Brackets appear only for a non-empty element list, so a bare concept reference is just its uri
  // and attributes.
  if (!concept_ref.elements.empty()) {
    out_ << '[';
    elements(concept_ref.elements);
    out_ << ']';
  }
  return false;
}

bool StreamRule::enter(ast::node::RuleCapture const& capture) {
  out_ << capture.target.uri() << attribute_printer{capture.target.attributes()} << '{';
  elements(capture.elements);
  out_ << '}';
  return false;
}

bool StreamRule::enter(ast::node::RuleGroup const& group) {
  if (group.negated) out_ << '!';
  out_ << '(';
  elements(group.elements);
  out_ << ')';
  auto const& suffix = group.closure;
  // The three closure marks are written bare. Any other non-empty closure text goes in square
  // brackets, so a closure x gives (...)[x].
  if (suffix == "+" || suffix == "*" || suffix == "?") {
    out_ << suffix;
  } else if (!suffix.empty()) {
    out_ << '[' << suffix << ']';
  }
  return false;
}

bool StreamRule::enter(ast::node::RuleOperator const& op) {
  out_ << operator_text(op).identity;
  return false;
}

void PrintRule::elements(ast::node::RuleElements const& list) {
  ast::Visitor<PrintRule> const visitor(*this);
  for (auto const& element : list) boost::apply_visitor(visitor, element);
}

bool PrintRule::enter(ast::node::RuleToken const& token) {
  print_zek_token(out_, token) << ' ';
  return false;
}

// A space is written after the attributes and another after the element, with or without nested
// elements. A concept without them therefore shows as its uri followed by two spaces.
bool PrintRule::enter(ast::node::RuleConcept const& concept_ref) {
  out_ << concept_ref.uri;
  print_attributes(out_, concept_ref.attributes);
  bool const nested = !concept_ref.elements.empty();
  if (nested) out_ << '[';
  out_ << ' ';
  elements(concept_ref.elements);
  if (nested) out_ << ']';
  out_ << ' ';
  return false;
}

// The display form puts the target after the body, { ... }= uri, whereas the identity form puts it
// before.
bool PrintRule::enter(ast::node::RuleCapture const& capture) {
  out_ << "{ ";
  elements(capture.elements);
  out_ << "}= " << capture.target.uri();
  print_attributes(out_, capture.target.attributes()) << ' ';
  return false;
}

bool PrintRule::enter(ast::node::RuleGroup const& group) {
  if (group.negated) out_ << '!';
  out_ << "( ";
  elements(group.elements);
  out_ << ')';
  auto const& suffix = group.closure;
  if (!suffix.empty()) {
    char const first = suffix.front();
    // Only the first character is tested here. A closure starting with ?, * or + is written bare
    // whatever follows, and any other closure goes in braces rather than square brackets.
    if (first == '?' || first == '*' || first == '+') {
      out_ << suffix;
    } else {
      out_ << '{' << suffix << '}';
    }
  }
  out_ << ' ';
  return false;
}

bool PrintRule::enter(ast::node::RuleOperator const& op) {
  out_ << operator_text(op).display;
  return false;
}

// Entering the body capture directly makes a rule's display form that of its body capture.
std::ostream& ast_print(std::ostream& out, ast::node::Rule const& rule) {
  PrintRule state(out);
  state.enter(rule.body);
  return out;
}

std::ostream& print_zek_token(std::ostream& out, ast::node::RuleToken const& token) {
  Parts parts(out);
  if (token.literal) parts.next() << '"' << *token.literal << '"';
  if (token.stem) parts.next() << '\'' << *token.stem << '\'';
  if (token.pos) parts.next() << *token.pos;
  if (!token.properties.empty()) write_joined(parts.next(), token.properties, "+", "", ',');
  if (!token.components.empty()) write_joined(parts.next(), token.components, "c'", "'", ';');
  if (token.head) parts.next() << "h'" << *token.head << '\'';
  // Tested after every field, so <> appears only when no part was written.
  if (!parts.written()) out << "<>";
  return out;
}

std::ostream& print_attributes(std::ostream& out, AttributeList const& list) {
  if (list.empty()) return out;
  out << "@(";
  write_joined(out, list, "", "", ',');
  return out << ')';
}

void tab(int count) {
  for (int i = 0; i < count; ++i) std::cout << ' ';
}

}  // namespace compiler
}  // namespace qor
