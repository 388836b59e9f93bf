#include "afst/lexicon_source.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <set>
#include <stdexcept>
#include <utility>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "afst/builder.h"
#include "afst/minimal_acyclic.h"
#include "afst/network_algorithms.h"
#include "afst/network_paths.h"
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

// The UTF-8 text of a code point of the supplementary private use area.
std::string private_use(uint32_t offset) {
  uint32_t const c = 0xF0000 + offset;
  return {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

// The multi-character input symbols "\<...>" of a plain line's lower side,
// each replaced by a private-use character that parseline_raw reads as one
// symbol; `symbols` receives the texts in order. Lines without them stay as
// they are (the escape "\<" is an error elsewhere, so no line that builds
// otherwise changes its reading).
std::string take_input_symbols(const std::string& line, std::vector<std::string>& symbols) {
  if (line.find("\\<") == std::string::npos) return line;
  std::vector<std::string> sides;
  split_up_down(sides, line, nullptr, lexicon_escapable());
  size_t const lower_end = sides.size() == 2 ? sides[0].size() : line.size();
  std::string result;
  size_t i = 0;
  while (i < lower_end) {
    if (line[i] != '\\' || i + 1 >= lower_end) {
      result += line[i++];
      continue;
    }
    if (line[i + 1] != '<') {
      result.append(line, i, 2);
      i += 2;
      continue;
    }
    size_t const close = line.find('>', i + 2);
    if (close == std::string::npos || close >= lower_end || close == i + 2) {
      throw std::runtime_error("'\\<' without a symbol and its '>'");
    }
    std::string const placeholder = private_use(static_cast<uint32_t>(symbols.size()));
    if (line.find(placeholder) != std::string::npos) {
      throw std::runtime_error("the line holds the private-use character U+F00xx");
    }
    symbols.push_back(line.substr(i + 2, close - i - 2));
    result += placeholder;
    i = close + 1;
  }
  return result + line.substr(lower_end);
}

// The pairs of one non-empty line, or std::runtime_error saying why the line
// cannot be pushed as written.
SymbolPairs checked_pairs(const std::string& raw_line) {
  static const std::string kRegexPrefix = "regex:";
  bool const regex = raw_line.compare(0, kRegexPrefix.size(), kRegexPrefix) == 0;
  std::vector<std::string> symbols;
  std::string const line = regex ? raw_line : take_input_symbols(raw_line, symbols);
  qor::string::unicode::ErrorCode error;
  SymbolPairs pairs = regex
                          ? parseline(line.substr(kRegexPrefix.size()), lexicon_escapable(), error)
                          : parseline_raw(line, lexicon_escapable(), error);
  if (error.code != 0) throw std::runtime_error(error.message);
  for (size_t i = 0; i < symbols.size(); ++i) {
    std::string const placeholder = private_use(static_cast<uint32_t>(i));
    for (auto& pair : pairs) {
      if (pair.first == placeholder) pair.first = symbols[i];
    }
  }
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

// The most paths one regex line may add to the direct build; a line with more
// leaves the lexicon to the builder's minimisation.
constexpr std::size_t kMaxLinePaths = 4096;

bool is_structural(const SymbolPairs& pairs) {
  return std::any_of(pairs.begin(), pairs.end(),
                     [](const auto& pair) { return pair.second == "format"; });
}

// The label pairs of one path with its epsilon pairs left out: the word that
// minimisation over label pairs (after epsilon removal) reads.
std::vector<uint64_t> pair_word(const std::vector<uint32_t>& input,
                                const std::vector<uint32_t>& output) {
  std::vector<uint64_t> word;
  word.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] != 0 || output[i] != 0) word.push_back(pair_label(input[i], output[i]));
  }
  return word;
}

// Calls `next_line` (false at the end) for each line, giving `take` the
// checked pairs of each non-empty one; errors carry the line number.
template <class NextLine, class Take>
void read_lines(NextLine next_line, Take take) {
  std::string line;
  for (size_t number = 1; next_line(line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    try {
      take(checked_pairs(line));
    } catch (const std::exception& e) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
    }
  }
}

// The lexicon through the builder: every line a rule, the union minimised
// over label pairs. For lines whose paths cannot be listed.
std::shared_ptr<fst::StdVectorFst> build_by_minimisation(const std::vector<SymbolPairs>& lines) {
  Builder builder;
  for (const SymbolPairs& pairs : lines) {
    builder.open_rule();
    push_arc_pairs(builder, pairs);
    builder.close_rule();
  }
  builder.applyUnion(0);
  minimize_label_pairs(builder.simple_copy().get());
  return builder.simple_copy();
}

// The same network built directly from the lines' paths (minimal_acyclic.h),
// with the symbols added to the tables in the builder's order; null when a
// regex line's paths cannot be listed or there are none.
std::shared_ptr<fst::StdVectorFst> build_directly(const std::vector<SymbolPairs>& lines) {
  Builder builder;
  std::vector<std::vector<uint64_t>> words;
  words.reserve(lines.size());
  for (const SymbolPairs& pairs : lines) {
    if (is_structural(pairs)) {
      builder.open_rule();
      push_arc_pairs(builder, pairs);
      builder.close_rule();
      bool const listed = for_each_path(
          *builder.current->network, kMaxLinePaths,
          [&](const std::vector<uint32_t>& input, const std::vector<uint32_t>& output) {
            words.push_back(pair_word(input, output));
          });
      builder.pop();
      if (!listed) return nullptr;
      continue;
    }
    std::vector<uint64_t> word;
    word.reserve(pairs.size());
    for (const auto& [lower, upper] : pairs) {
      auto const input = static_cast<uint32_t>(intern_symbol(*builder.lower_table, lower));
      auto const output = static_cast<uint32_t>(intern_symbol(*builder.upper_table, upper));
      if (input != 0 || output != 0) word.push_back(pair_label(input, output));
    }
    words.push_back(std::move(word));
  }
  if (words.empty()) return nullptr;
  std::sort(words.begin(), words.end());
  MinimalAcyclicBuilder minimal;
  for (const std::vector<uint64_t>& word : words) minimal.add(word, 1);
  std::vector<std::vector<uint64_t>>().swap(words);
  MinimalAcyclic const automaton = std::move(minimal).finish();
  builder.push_network(builder.newNetwork());
  to_vector_fst(automaton, pair_label(0, 0), builder.current->network.get());
  return builder.simple_copy();
}

// Reads every line, then builds the network directly when it can.
template <class NextLine>
std::shared_ptr<fst::StdVectorFst> build(NextLine next_line) {
  std::vector<SymbolPairs> lines;
  read_lines(next_line, [&](SymbolPairs pairs) { lines.push_back(std::move(pairs)); });
  std::shared_ptr<fst::StdVectorFst> network = build_directly(lines);
  return network ? network : build_by_minimisation(lines);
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
