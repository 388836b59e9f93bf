/*
 * Turns one line of arc text into (lower, upper) symbol pairs and feeds them to a Builder.
 * split_up_down cuts the line at its first colon outside escapes and brackets. parseline_raw pairs
 * the two sides symbol by symbol, while parseline, used for lines prefixed "regex:", also yields
 * "format" pairs for groups, alternatives and closures. push_arc_pairs turns plain pairs into arcs
 * and format pairs into group calls.
 */
#include <iostream>
#include <string>

#include "afst/builder.h"
#include "afst/text_input.h"
#include "foundation/utf8.h"

namespace qor {
namespace afst {

namespace {

using Iterator = std::string::iterator;
using qor::string::from_uint;
using qor::string::unicode::ErrorCode;
using qor::string::unicode::next;
using qor::string::unicode::next_parse_error_code;

// The text from `position` up to the next "]" (or the end), `position`
// moving past that "]".
std::string read_bracket(Iterator& position, Iterator end) {
  Iterator const start = position;
  while (position != end) {
    Iterator const at = position;
    if (next(position, end) == ']') return std::string(start, at);
  }
  // With no "]" the rest of the text is the content, and position is already at end.
  return std::string(start, end);
}

// The code point at `position` as it is written, or "" at the end.
std::string read_literal(Iterator& position, Iterator end) {
  if (position == end) return std::string();
  Iterator const start = position;
  // next steps over one whole code point, so the literal keeps all its bytes.
  next(position, end);
  return std::string(start, position);
}

// Skips a "[...]" whose "[" was just read, with escapes resolved; false when
// the text ends before the "]".
template <typename It>
bool skip_bracket(It& position, It end, const std::set<char>& escapable, ErrorCode& error) {
  while (position != end) {
    if (next_parse_error_code(position, end, escapable, &error) == ']') return true;
  }
  return false;
}

// The lower and upper texts of a line, as split_up_down gives them.
struct Sides {
  std::string lower;
  std::string upper;
  bool has_upper = false;
};

Sides split(const std::string& line, const std::set<char>& escapable) {
  std::vector<std::string> parts;
  split_up_down(parts, line, nullptr, escapable);
  Sides sides;
  // split_up_down pushes at least one part, so parts[0] exists even for an empty line.
  sides.lower = std::move(parts[0]);
  // Two parts only when a splitting colon was found; without one the line has no upper side.
  if (parts.size() == 2) {
    sides.upper = std::move(parts[1]);
    sides.has_upper = true;
  }
  return sides;
}

}  // namespace

const std::set<char>& transducer_escapable() {
  static const std::set<char> escapable = {'.', '*', '\\', '+', '?', '(', ')',
                                           '[', ']', '{', '}', ',', '|', '$'};
  return escapable;
}

void split_up_down(std::vector<std::string>& out, const std::string& line, char const*,
                   const std::set<char>& escapable) {
  ErrorCode error;
  auto position = line.cbegin();
  auto const end = line.cend();
  // A line that is not split, including one left open by a bracket or a trailing backslash, is
  // pushed whole, after any recorded parse error is printed.
  auto whole_line = [&]() {
    if (error.code != 0) std::cerr << error.message << '\n';
    out.push_back(line);
  };
  while (position != end) {
    auto const start = position;
    uint32_t const c = next(position, end);
    if (c == '\\') {
      if (position == end) break;
      char const following = *position;
      if (following == ':') {
        next_parse_error_code(position, end, escapable, &error);
      } else if (following == '\\') {
        ++position;
        // An escaped backslash may end the line.
        if (position != end) next_parse_error_code(position, end, escapable, &error);
      } else if (following == '[') {
        ++position;
        if (!skip_bracket(position, end, escapable, error)) break;
      } else {
        // The whole character after the backslash, not just its first byte.
        next(position, end);
      }
    } else if (c == '[') {
      // A colon inside brackets does not split; an unclosed bracket stops the scan and keeps the
      // line whole.
      if (!skip_bracket(position, end, escapable, error)) break;
    } else if (c == ':') {
      // The colon belongs to neither side: "ab:c" gives "ab" and "c".
      out.emplace_back(line.cbegin(), start);
      out.emplace_back(position, end);
      return;
    }
  }
  whole_line();
}

SymbolPairs parseline_raw(const std::string& line, const std::set<char>& escapable,
                          ErrorCode& error) {
  Sides sides = split(line, escapable);
  Iterator lower = sides.lower.begin();
  Iterator const lower_end = sides.lower.end();
  Iterator upper = sides.upper.begin();
  Iterator const upper_end = sides.upper.end();
  SymbolPairs pairs;
  // The sides are read in step, one pair per step, the shorter padded with "eps": "ab:c" gives
  // (a,c), (b,eps); "a:bc" gives (a,b), (eps,c).
  while (lower != lower_end || upper != upper_end) {
    std::string in = "eps";
    if (lower != lower_end) {
      uint32_t const c = next_parse_error_code(lower, lower_end, escapable, &error);
      if (c == '[') {
        // Only an end marker is a bracketed symbol on this side.
        Iterator after = lower;
        // Read on a copy, so that when the content is no end marker the "[" stands alone and the
        // text after it is read again as ordinary symbols.
        std::string content = read_bracket(after, lower_end);
        if (content.compare(0, 4, "#end") == 0) {
          in = std::move(content);
          lower = after;
        } else {
          in = "[";
        }
      } else if (c == '\\') {
        in = read_literal(lower, lower_end);
      } else {
        in = from_uint(c);
      }
    }
    // Every output is "in" when the line has no upper side; with one, an exhausted upper side
    // gives "eps".
    std::string out = "in";
    if (sides.has_upper) {
      out = "eps";
      if (upper != upper_end) {
        uint32_t const c = next_parse_error_code(upper, upper_end, escapable, &error);
        if (c == '[') {
          out = read_bracket(upper, upper_end);
        } else if (c == '\\') {
          out = read_literal(upper, upper_end);
        } else {
          out = from_uint(c);
        }
      }
    }
    pairs.emplace_back(std::move(in), std::move(out));
  }
  return pairs;
}

SymbolPairs parseline(const std::string& line, const std::set<char>& escapable,
                      ErrorCode& error) {
  Sides sides = split(line, escapable);
  Iterator lower = sides.lower.begin();
  Iterator const lower_end = sides.lower.end();
  Iterator upper = sides.upper.begin();
  Iterator const upper_end = sides.upper.end();
  // Groups open so far; a ")" with none open rejects the whole line.
  int depth = 0;
  SymbolPairs pairs;
  while (lower != lower_end || upper != upper_end) {
    std::string in = "eps";
    std::string out;
    if (lower != lower_end) {
      Iterator const start = lower;
      uint32_t const c = next_parse_error_code(lower, lower_end, escapable, &error);
      if (c == '.' && *start == '.') {
        in = "??";
      } else if (c == '[') {
        in = read_bracket(lower, lower_end);
      } else if (c == '(' || c == '|') {
        // Format pairs take no upper symbol, as the check below skips the upper side for them.
        in.assign(1, static_cast<char>(c));
        out = "format";
        if (c == '(') ++depth;
      } else if (c == ')') {
        if (depth == 0) {
          std::cerr << "Error missing open bracket in FST push [" << line << "]" << '\n';
          // An empty list, so the caller pushes nothing for this line.
          return {};
        }
        --depth;
        out = "format";
        Iterator group_end = start;
        // get_closure_string reads one code point past ")": with "*", "+", "?" or "{...}" the
        // token becomes e.g. ")*" or "){2,3}"; otherwise it is ")" and lower is rewound to just
        // after the one-byte ")".
        if (!get_closure_string(group_end, lower, lower_end, in)) lower = start + 1;
      } else if (c == '\\') {
        in = lower == lower_end
                 ? std::string()
                 : from_uint(next_parse_error_code(lower, lower_end, escapable, &error));
      } else {
        in = from_uint(c);
      }
    }
    if (out != "format") {
      out = "in";
      if (sides.has_upper) {
        out = "eps";
        if (upper != upper_end) {
          uint32_t const c = next_parse_error_code(upper, upper_end, escapable, &error);
          out = c == '[' ? read_bracket(upper, upper_end) : from_uint(c);
        }
      }
    }
    pairs.emplace_back(std::move(in), std::move(out));
  }
  if (error.code != 0) std::cerr << error.message << '\n';
  return pairs;
}

SymbolPairs parseline(std::string_view line, const std::set<char>& escapable, ErrorCode& error) {
  return parseline(std::string(line), escapable, error);
}

bool get_closure_string(std::string::iterator& group_end, std::string::iterator& position,
                        const std::string::iterator& end, std::string& closure) {
  if (position == end) {
    closure = ")";
    return false;
  }
  // For anything but a closure this code point is consumed, so the caller has to rewind.
  uint32_t const c = qor::string::unicode::next_parse(position, end, transducer_escapable());
  if (c == '*' || c == '+' || c == '?') {
    closure.assign(group_end, position);
    return true;
  }
  if (c == '{') {
    // Reads through "}"; without one the closure runs to the end and closing_modifier later
    // rejects it.
    while (position != end && next(position, end) != '}') {
    }
    closure.assign(group_end, position);
    return true;
  }
  closure = ")";
  return false;
}

bool closing_modifier(const std::string& token, std::string* modifier) {
  modifier->clear();
  // ")*" gives "*", "){2,3}" gives "2,3", a bare ")" an empty modifier.
  if (token.size() == 2) {
    modifier->assign(1, token[1]);
  } else if (token.size() > 2 && token[1] == '{') {
    size_t const close = token.find('}');
    if (close == std::string::npos) return false;
    modifier->assign(token, 2, close - 2);
  }
  return true;
}

int push_arc_pairs(Builder& builder, const SymbolPairs& pairs) {
  std::string modifier;
  for (auto const& [lower, upper] : pairs) {
    if (upper != "format") {
      builder.pushArc(lower, upper);
    } else if (lower == "(") {
      builder.open_group();
    } else if (!lower.empty() && lower[0] == ')') {
      // When closing_modifier fails, close_group is not called for this ")".
      if (closing_modifier(lower, &modifier)) builder.close_group(modifier);
    } else if (lower == "|") {
      builder.separator("union");
    } else {
      // Stops at the first unknown format pair; arcs pushed before it stay in the builder.
      std::cerr << "unknown format string." << std::endl;
      return -2;
    }
  }
  return 0;
}

int push_arcs_line(Builder& builder, const std::string& line) {
  // 1 for an empty line, 0 once its pairs are pushed, -2 for an unknown format pair.
  if (line.empty()) return 1;
  ErrorCode ignored;
  static const std::string kRegexPrefix = "regex:";
  // Parse errors are not passed on; parseline prints them itself.
  SymbolPairs const pairs =
      line.compare(0, kRegexPrefix.size(), kRegexPrefix) == 0
          ? parseline(line.substr(kRegexPrefix.size()), transducer_escapable(), ignored)
          : parseline_raw(line, transducer_escapable(), ignored);
  return push_arc_pairs(builder, pairs);
}

}  // namespace afst
}  // namespace qor
