/*
 * Decides whether a text holds any pattern character, stopping at the first hit; the
 * zero-terminated and counted forms share one character test.
 */
#include "compiler/passes/wildcards.h"

namespace qor {
namespace compiler {
namespace {

bool is_wildcard(char c) {
  switch (c) {
    case '(':
    case '*':
    case '+':
    case '.':
    case '?':
    case '[':
    case '\\':
    case '{':
    case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool has_wildcards(char const* text) {
  for (; *text != '\0'; ++text) {
    if (is_wildcard(*text)) return true;
  }
  return false;
}

bool has_wildcards(char const* text, std::size_t length) {
  // Embedded zero bytes do not stop the counted scan.
  for (char const* end = text + length; text != end; ++text) {
    if (is_wildcard(*text)) return true;
  }
  return false;
}

}  // namespace compiler
}  // namespace qor
