/*
 * Decides whether a sentence is a header from the shapes of its tokens. is_header checks the
 * option, then the first token's punctuation readings and header-prefix flag, and only then falls
 * back on the shape count that is_header_new uses alone. count_shapes walks the sentence's members
 * once, skips annotations that are not tokens, and stops at the first token that rules the
 * sentence out.
 */
#include "language/header_detection.h"

#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/token_predicates.h"
#include "language/tokenizer.h"

namespace qor {
namespace {

struct ShapeCount {
  bool rejected = false;
  unsigned capitalised = 0;
  unsigned short_words = 0;
};

Token const* first_token(zentak::common::RawPtrList<Annotation> const& members) {
  for (Annotation const* node = members.head; node != nullptr; node = node->next) {
    if (node->type == Annotation::kToken) return static_cast<Token const*>(node);
  }
  return nullptr;
}

ShapeCount count_shapes(zentak::common::RawPtrList<Annotation> const& members) {
  ShapeCount count;
  bool first = true;
  for (Annotation const* node = members.head; node != nullptr; node = node->next) {
    if (node->type != Annotation::kToken) continue;
    auto const* token = static_cast<Token const*>(node);
    bool const capitalised = init_cap(token) || all_caps(token);
    // Only the first token must be capitalised; a lower-case first token rejects the sentence at
    // once, whatever follows.
    if (first && !capitalised) {
      count.rejected = true;
      return count;
    }
    first = false;
    if (capitalised) {
      ++count.capitalised;
    } else if (has_pos(token, pos_roots::kNum) || is_punctuation(token)) {
      continue;
    } else if (token->literal.size() > 5) {
      count.rejected = true;
      return count;
    } else {
      ++count.short_words;
    }
  }
  return count;
}

}  // namespace

bool is_header(Blackboard const& blackboard,
               zentak::common::RawPtrList<Annotation> const& members) {
  if (!blackboard.blackboard_options.detect_headers) return false;
  Token const* const first = first_token(members);
  if (first == nullptr) return false;
  bool const prefix = (first->flags & token_flags::kHeaderPrefix) != 0;
  if (has_pos(first, pos_roots::kPunct)) return prefix || has_pos(first, "Punct-Line");
  if (prefix) return true;
  ShapeCount const count = count_shapes(members);
  // Example: "Annual Report 12 of the" gives capitalised 2 and short_words 2; since 2 > 2 is
  // false, it is no header, while "Annual Report of" (2 > 1) is one.
  return !count.rejected && count.short_words <= 3 && count.capitalised > count.short_words;
}

bool is_header_new(zentak::common::RawPtrList<Annotation> const& members) {
  ShapeCount const count = count_shapes(members);
  return !count.rejected && count.capitalised > 0;
}

}  // namespace qor
