/*
 * Parser actions that check the numbers of a closure or a length item. The text of a source range
 * is trimmed and its first bytes and last byte are stripped. The inside is split at commas, and
 * check_range reads either one count or a minimum and an optional maximum. A bad number goes
 * through refuse, which files an error and then throws.
 */
#include "compiler/frontend/closure_check.h"

#include <boost/lexical_cast.hpp>

#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/entry_text.h"
#include "foundation/split_join.h"

namespace qor {
namespace compiler {
namespace parser {
namespace action {

namespace {

using Location = std::pair<std::int32_t, std::int32_t>;

// Files the error first and then throws, so the error is stored before the parse unwinds.
[[noreturn]] void refuse(std::string const& reason, std::string const& text, Location location) {
  compiler_error("Invalid closure value: " + reason + " [" + text + "]", location.first,
                 location.second, "", 0);
  throw ParseException();
}

int read_bound(std::string const& piece, std::string const& text, Location location) {
  try {
    return boost::lexical_cast<int>(piece);
  } catch (boost::bad_lexical_cast const&) {
    refuse("not an unsigned int.", text, location);
  }
}

// The text between the first `head` bytes and the last byte of `text`.
std::vector<std::string> bounds_of(std::string const& text, std::size_t head) {
  // A text too short to hold the head and the last byte gives no pieces, which check_range files
  // as an invalid range. With head 1, the text {2,5} gives the pieces 2 and 5.
  if (text.size() < head + 1) return {};
  return string::split_vector(text.substr(head, text.size() - head - 1), ',');
}

}  // namespace

std::string check_closure_value(std::string& closure) {
  closure = trim_blank_bytes(closure);
  return closure;
}

bool check_closure_value_location(SourceRange const& range) {
  std::string const text = trim_blank_bytes(std::string(range.begin(), range.end()));
  if (text == "*" || text == "+" || text == "?") return true;
  // The answer of check_range is dropped, so a wrong piece count is only filed.
  check_range(bounds_of(text, 1), text, range, true);
  return true;
}

bool check_length_closure_value_location(SourceRange const& range) {
  std::string const text = trim_blank_bytes(std::string(range.begin(), range.end()));
  return check_range(bounds_of(text, 7), text, range, false);
}

bool check_range(std::vector<std::string> const& bounds, std::string const& text,
                 SourceRange const& range, bool allow_zero) {
  Location const location = get_location(range);
  // A single piece is only read as an int; neither its sign nor zero is checked.
  if (bounds.size() == 1) {
    read_bound(bounds[0], text, location);
    return true;
  }
  if (bounds.size() != 2) {
    compiler_error("Invalid iterator type or range.", location.first, location.second, "", 0);
    return false;
  }
  int const minimum = read_bound(bounds[0], text, location);
  if (!allow_zero && minimum < 1) refuse("left must be > 0.", text, location);
  if (allow_zero && minimum < 0) refuse("left must be >= 0.", text, location);
  // An empty second piece, as in 2, with nothing after the comma, means there is no maximum.
  if (bounds[1].empty()) return true;
  if (minimum > read_bound(bounds[1], text, location)) {
    refuse("left is bigger than the right value.", text, location);
  }
  return true;
}

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor
