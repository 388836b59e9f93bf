#include "language/hyphen_joins.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include <unicode/uchar.h>

#include "document/annotation.h"
#include "foundation/utf8.h"

namespace qor {
namespace {

constexpr int kMostBlanks = 6;
constexpr int kMostLineFeeds = 3;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// Whether a hyphen followed by blanks and a line break lies in the text.
bool has_hyphen_at_line_end(char const* text, std::size_t length) {
  char const* const end = text + length;
  for (char const* hyphen = static_cast<char const*>(std::memchr(text, '-', length));
       hyphen != nullptr;
       hyphen = static_cast<char const*>(
           std::memchr(hyphen + 1, '-', static_cast<std::size_t>(end - hyphen - 1)))) {
    char const* after = hyphen + 1;
    while (after != end && is_blank(*after)) ++after;
    if (after != end && is_line_break(*after)) return true;
  }
  return false;
}

}  // namespace

HyphenJoins::HyphenJoins(char const* text, std::size_t length, bool resolve)
    : text_(text) {
  if (resolve && length != 0 && has_hyphen_at_line_end(text, length)) {
    copy_.assign(text, length);
    text_ = copy_.data();
  }
}

bool HyphenJoins::join(std::size_t hyphen) {
  if (copy_.empty() || hyphen == 0 || hyphen >= copy_.size()) return false;
  char* const begin = &copy_[0];
  char* const end = begin + copy_.size();
  if (begin[hyphen] != '-' || begin[hyphen - 1] == '-') return false;
  char* position = begin + hyphen + 1;
  for (int blanks = 0; blanks < kMostBlanks && position != end && is_blank(*position); ++blanks) {
    ++position;
  }
  if (position == end || !is_line_break(*position)) return false;
  int line_feeds = 1;
  for (++position; position != end && is_line_break(*position); ++position) {
    if (*position == '\n' && ++line_feeds > kMostLineFeeds) return false;
  }
  if (position == end || *position < 'a' || *position > 'z') return false;
  char* const continuation = position;
  char const* scan = continuation;
  try {
    while (scan != end) {
      if (!u_isalpha(static_cast<UChar32>(string::unicode::next(scan, end)))) break;
    }
  } catch (std::exception const&) {
    return false;  // a failed look-ahead leaves the text alone
  }
  auto const first = static_cast<std::uint32_t>(hyphen);
  auto const rest = static_cast<std::uint32_t>(continuation - begin);
  auto const moved = static_cast<std::uint32_t>(scan - continuation);
  // Where the stretch lies in the client's text: the joins before count.
  stretches_.push_back({end_at(first), rest});
  joins_.push_back({first, rest, moved});
  std::memmove(begin + first, continuation, moved);
  std::memset(begin + first + moved, ' ', rest - first);
  return true;
}

std::uint32_t HyphenJoins::begin_at(std::uint32_t offset) const {
  return client_offset(offset, true);
}

std::uint32_t HyphenJoins::end_at(std::uint32_t offset) const {
  return client_offset(offset, false);
}

std::uint32_t HyphenJoins::client_offset(std::uint32_t offset, bool begins) const {
  // The last join whose hyphen is not after the offset; the ones after it
  // changed nothing before their hyphens.
  auto join = std::upper_bound(joins_.begin(), joins_.end(), offset,
                               [](std::uint32_t value, Join const& j) { return value < j.hyphen; });
  while (join != joins_.begin()) {
    --join;
    std::uint32_t const moved_end = join->hyphen + join->length;
    std::uint32_t const changed_end = join->continuation + join->length;
    // Past what the join changed, and so past every earlier join.
    if (offset >= changed_end) return offset;
    // The spaces that filled what the continuation left.
    if (offset > moved_end) return changed_end;
    if (offset > join->hyphen || begins) return offset + (join->continuation - join->hyphen);
    // The first piece ends at the hyphen, which an earlier join may have
    // moved there.
  }
  return offset;
}

void HyphenJoins::place(Sentence& sentence) const {
  if (joins_.empty()) return;
  auto const place_span = [this](Annotation& annotation) {
    std::uint32_t const end = end_at(annotation.end_offset);
    // An end marker is where its sentence ends.
    annotation.begin_offset = annotation.begin_offset == annotation.end_offset
                                  ? end
                                  : begin_at(annotation.begin_offset);
    annotation.end_offset = end;
  };
  place_span(sentence);
  for (Annotation& member : sentence.annotations) place_span(member);
}

void HyphenJoins::finish(Blackboard& blackboard) {
  if (joins_.empty()) return;
  for (ProtectedSpan& span : blackboard.protected_spans) {
    span.begin = begin_at(span.begin);
    span.end = end_at(span.end);
  }
  blackboard.hyphen_joins = std::move(stretches_);
}

}  // namespace qor
