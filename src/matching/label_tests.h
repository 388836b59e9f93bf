// The tests of single annotations that both rule matchers make for the
// attribute and property labels of a rule, and the steps along the
// annotation list that their token and concept tests share.

#ifndef ZENTAK_MATCHING_LABEL_TESTS_H_
#define ZENTAK_MATCHING_LABEL_TESTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "document/annotation.h"
#include "document/attributes.h"
#include "foundation/regex.h"
#include "matching/matcher_interface.h"

namespace qor {
namespace matcher {

inline bool is_live_concept(Annotation const* a) {
  return a->type == Annotation::kConcept && !static_cast<Concept const*>(a)->state[Concept::deleted];
}

// The first Token from `from` on (itself included), stepping over every
// other annotation; null when `end` or the end of the list comes first.
inline Annotation* first_token(Annotation* from, Annotation const* end) {
  while (from != end && from != nullptr && from->type != Annotation::kToken) from = next_live(from);
  return from == end ? nullptr : from;
}

// The first annotation from `from` on that is neither an end marker nor a
// deleted concept; null at `end` or the end of the list.
inline Annotation* skip_end_markers(Annotation* from, Annotation const* end) {
  while (from != end && from != nullptr &&
         (from->type == Annotation::kEndAnnotation || is_deleted_concept(from))) {
    from = from->next;
  }
  return from == end ? nullptr : from;
}

// The live annotation after the concept node `c` among the concepts in
// front of one token, past the end markers standing there that close only
// concepts covering no token; null at `end` or the end of the list. A
// document read from JSON may hold concepts between two tokens or without
// width, whose nodes and markers stand there together, and a concept test
// walks over them to the concepts after them. An analysis of text has no
// such marker: a concept node is followed by another or by its token.
Annotation* next_in_run(Annotation const* c, Annotation const* end);

// The end marker of the concept node `c` when it comes before `end` and
// before any token that begins at or after the concept's end; null
// otherwise. A concept test goes on from there: each concept is matched at
// its own extent, whatever other concepts of its id close before it.
inline Annotation* own_end(Annotation const* c, Annotation const* end) {
  Annotation const* const marker = static_cast<Concept const*>(c)->end_annotation;
  for (Annotation* w = c->next; w != end && w != nullptr; w = w->next) {
    if (w == marker) return w;
    if (w->type == Annotation::kToken && w->begin_offset >= c->end_offset) return nullptr;
  }
  return nullptr;
}

// Whether the end marker `a` closes a concept that answers has(id); that
// concept, or null.
inline Concept const* closes(Annotation const* a, uint32_t id) {
  if (a->type != Annotation::kEndAnnotation) return nullptr;
  for (Annotation const* listed : static_cast<EndAnnotation const*>(a)->concepts) {
    if (listed->has(id)) return static_cast<Concept const*>(listed);
  }
  return nullptr;
}

// One attribute label, parsed and its pattern compiled.
struct AttributeTest {
  enum Kind { kContains, kMatch, kPairs };
  Kind kind = kPairs;
  Attributes pairs;
  Regex regex;  // empty when the pattern did not compile: nothing passes
};

// The attribute tests of one matcher by symbol number, each made from its
// symbol text on first use.
class AttributeTests {
 public:
  AttributeTest const& get(uint32_t symbol, std::string const& text);

 private:
  std::unordered_map<uint32_t, AttributeTest> tests_;
};

// Whether concept `c` passes the test: "_contains" looks for its text (or
// pattern, in slashes) anywhere in the canonical text, case-insensitively,
// or else in the concept's source text; "_match" matches the pattern
// against the whole canonical text; other pairs must all hold
// (Concept::match), and at least one must be there.
bool passes(AttributeTest const& test, Concept const* c);

// The property name of a property label's text: what follows its first "+"
// ("" when there is none).
std::string_view property_name(std::string const& text);

// Whether the token has the property, or a reading with it as a feature.
bool has_property(Token const* t, std::string_view name);

}  // namespace matcher
}  // namespace qor

#endif  // ZENTAK_MATCHING_LABEL_TESTS_H_
