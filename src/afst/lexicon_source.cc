#include "afst/lexicon_source.h"

#include <istream>
#include <set>
#include <stdexcept>

#include "afst/builder.h"
#include "afst/network_algorithms.h"
#include "afst/text_input.h"

namespace qor {
namespace afst {

namespace {

const std::set<char>& lexicon_escapable() {
  static const std::set<char> escapable = [] {
    std::set<char> set = transducer_escapable();
    set.insert(':');
    return set;
  }();
  return escapable;
}

// The pairs of one non-empty line, or std::runtime_error saying why the line
// cannot be pushed as written.
SymbolPairs checked_pairs(const std::string& line) {
  static const std::string kRegexPrefix = "regex:";
  bool const regex = line.compare(0, kRegexPrefix.size(), kRegexPrefix) == 0;
  qor::string::unicode::ErrorCode error;
  SymbolPairs pairs = regex
                          ? parseline(line.substr(kRegexPrefix.size()), lexicon_escapable(), error)
                          : parseline_raw(line, lexicon_escapable(), error);
  if (error.code != 0) throw std::runtime_error(error.message);
  if (pairs.empty()) {
    throw std::runtime_error(regex && line.size() > kRegexPrefix.size() ? "')' without '('"
                                                                        : "no symbols");
  }
  int depth = 0;
  std::string modifier;
  for (auto const& [lower, upper] : pairs) {
    if (upper != "format") continue;
    if (lower == "(") {
      ++depth;
    } else if (!lower.empty() && lower[0] == ')') {
      if (!closing_modifier(lower, &modifier)) {
        throw std::runtime_error("the count after ')' has no '}'");
      }
      --depth;
    } else if (lower == "|") {
      if (depth == 0) throw std::runtime_error("'|' outside a group");
    } else {
      throw std::runtime_error("'" + lower + "' is written where a group token belongs");
    }
  }
  if (depth != 0) throw std::runtime_error("a group is not closed");
  return pairs;
}

// Pushes each line that `next_line` gives (false at the end) as one rule and
// finishes the network.
template <class NextLine>
std::shared_ptr<fst::StdVectorFst> build(NextLine next_line) {
  Builder builder;
  std::string line;
  for (size_t number = 1; next_line(line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    try {
      SymbolPairs const pairs = checked_pairs(line);
      builder.open_rule();
      push_arc_pairs(builder, pairs);
      builder.close_rule();
    } catch (const std::exception& e) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
    }
  }
  builder.applyUnion(0);
  minimize_label_pairs(builder.simple_copy().get());
  return builder.simple_copy();
}

}  // namespace

std::shared_ptr<fst::StdVectorFst> build_lexicon(std::istream& lines) {
  auto network =
      build([&](std::string& line) { return static_cast<bool>(std::getline(lines, line)); });
  if (lines.bad()) throw std::runtime_error("the lines could not be read");
  return network;
}

std::shared_ptr<fst::StdVectorFst> build_lexicon(const std::vector<std::string>& lines) {
  auto next = lines.begin();
  return build([&](std::string& line) {
    if (next == lines.end()) return false;
    line = *next++;
    return true;
  });
}

}  // namespace afst
}  // namespace qor
