/*
 * Builds the attribute tests of a rule's labels from their symbol text and runs them against
 * concepts, finds the next concept in a run of concepts in front of one token, and looks up token
 * properties. An attribute test is parsed once per symbol number: its "@" part becomes attribute
 * pairs, and a "_contains" or "_match" pair also becomes a compiled regular expression. passes
 * then picks its check by the test's kind. The AttributeTests cache belongs to one matcher and
 * fills on first use.
 */
#include "matching/label_tests.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "document/annotation_string.h"
#include "matching/attribute_grammar.h"

namespace qor {
namespace matcher {
namespace {

// The characters that a regular expression reads as operators.
std::string escape_literal(std::string const& text) {
  std::string escaped;
  for (char c : text) {
    // Each operator character gets a backslash in front, so "a.b" becomes "a\.b" and matches only
    // a literal dot.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The value of an attribute test without its mark: the opening quote or
// slash that the matcher grammar keeps (a triple-quoted value has none).
std::string unmarked(std::string const& value) {
  // For example, "\"foo" and "/fo+" give "foo" and "fo+".
  return !value.empty() && (value[0] == '"' || value[0] == '/') ? value.substr(1) : value;
}

Regex compile(std::string const& pattern, bool case_insensitive) {
  try {
    return case_insensitive ? zek_regex_case_insenitive(pattern) : zek_regex(pattern);
  } catch (std::exception const& e) {
    std::cerr << "Could not parse regular expression. " << pattern << ": " << e.what() << '\n';
    // A pattern that fails to compile gives an empty Regex, and passes rejects every concept for
    // it.
    return Regex();
  }
}

AttributeTest make_attribute_test(std::string const& symbol) {
  std::size_t const at = symbol.find('@');
  AttributeTest test;
  // A symbol without '@' parses an empty string.
  test.pairs = parse_attributes_matcher(at == std::string::npos ? std::string() : symbol.substr(at));
  auto const find = [&](char const* key) {
    return std::find_if(test.pairs.begin(), test.pairs.end(),
                        [&](Attributes::value_type const& p) { return p.first == key; });
  };
  // When both keys are present, "_contains" is used; with neither, the kind stays kPairs.
  if (auto contains = find("_contains"); contains != test.pairs.end()) {
    std::string const& value = qor::to_string(contains->second);
    // A quoted value is a text to look for; a slash value a pattern.
    std::string const inner =
        !value.empty() && value[0] == '/' ? unmarked(value) : escape_literal(unmarked(value));
    test.kind = AttributeTest::kContains;
    // The ".*" on each side lets a whole-string match find the text anywhere: "\"a.b" becomes
    // ".*a\.b.*".
    test.regex = compile(".*" + inner + ".*", true);
  } else if (auto match = find("_match"); match != test.pairs.end()) {
    test.kind = AttributeTest::kMatch;
    test.regex = compile(unmarked(qor::to_string(match->second)), false);
  }
  return test;
}

// Whether every concept that `marker` closes stands before it with no
// token between them.
bool closes_only_concepts_without_tokens(EndAnnotation const& marker) {
  // A marker that closes nothing is not stepped over.
  if (marker.concepts.empty()) return false;
  for (Annotation const* closed : marker.concepts) {
    Annotation const* walk = closed->next;
    while (walk != nullptr && walk != &marker && walk->type != Annotation::kToken) {
      walk = walk->next;
    }
    // The walk met a token, or the list ended, before reaching this marker.
    if (walk != &marker) return false;
  }
  return true;
}

}  // namespace

Annotation* next_in_run(Annotation const* c, Annotation const* end) {
  Annotation* next = next_live(c);
  while (next != end && next != nullptr && next->type == Annotation::kEndAnnotation &&
         closes_only_concepts_without_tokens(static_cast<EndAnnotation const&>(*next))) {
    next = next_live(next);
  }
  return next == end ? nullptr : next;
}

AttributeTest const& AttributeTests::get(uint32_t symbol, std::string const& text) {
  auto found = tests_.find(symbol);
  // Only the first text seen for a symbol number is parsed; later texts for the same number are
  // ignored.
  if (found == tests_.end()) found = tests_.emplace(symbol, make_attribute_test(text)).first;
  return found->second;
}

bool passes(AttributeTest const& test, Concept const* c) {
  switch (test.kind) {
    case AttributeTest::kContains: {
      if (test.regex.empty()) return false;
      std::string const canonical = get_canonical(c);
      if (test.regex.regex_match(canonical)) return true;
      std::string const source = get_annotation_real_string(
          RawPtrIterator(const_cast<Concept*>(c)), RawPtrIterator(c->end_annotation));
      // The source text is tried only when it differs from the canonical text, which already
      // failed.
      return source != canonical && test.regex.regex_match(source);
    }
    case AttributeTest::kMatch:
      return !test.regex.empty() && test.regex.regex_match(get_canonical(c));
    case AttributeTest::kPairs:
      // An empty pair list fails rather than passing trivially.
      if (test.pairs.size() == 0) return false;
      for (auto const& pair : test.pairs) {
        if (!c->match(pair)) return false;
      }
      return true;
  }
  return false;
}

std::string_view property_name(std::string const& text) {
  std::size_t const plus = text.find('+');
  // Everything after the first '+' counts, so "a+b+c" gives "b+c".
  return plus == std::string::npos ? std::string_view() : std::string_view(text).substr(plus + 1);
}

bool has_property(Token const* t, std::string_view name) {
  for (auto const& p : t->properties) {
    if (p == name) return true;
  }
  for (auto const& reading : t->morph_data) {
    for (auto const& feature : reading.features) {
      if (feature == name) return true;
    }
  }
  return false;
}

}  // namespace matcher
}  // namespace qor
