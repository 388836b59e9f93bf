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

// Calls `next_line` (false at the end) for each line, giving `take` each
// non-empty one with its checked pairs; errors carry the line number.
template <class NextLine, class Take>
void read_lines(NextLine next_line, Take take) {
  std::string line;
  for (size_t number = 1; next_line(line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    try {
      take(line, checked_pairs(line));
    } catch (const std::exception& e) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
    }
  }
}

// The lexicon through the builder: every line a rule, the union minimised
// over label pairs. For lines whose paths cannot be listed.
std::shared_ptr<fst::StdVectorFst> build_by_minimisation(const std::vector<std::string>& lines) {
  Builder builder;
  for (const std::string& line : lines) {
    builder.open_rule();
    push_arc_pairs(builder, checked_pairs(line));
    builder.close_rule();
  }
  builder.applyUnion(0);
  minimize_label_pairs(builder.simple_copy().get());
  return builder.simple_copy();
}

// The same network built directly from the lines' paths (minimal_acyclic.h),
// the symbols added to the tables in the builder's order. The words are kept
// flat, one label pair each, so a large lexicon costs little more than its
// labels.
class DirectBuild {
 public:
  // Adds the paths of one line; false when a regex line's paths cannot be
  // listed, after which the build is of no use.
  bool add(const SymbolPairs& pairs) {
    if (!is_structural(pairs)) {
      for (const auto& [lower, upper] : pairs) {
        add_label(static_cast<uint32_t>(intern_symbol(*builder_.lower_table, lower)),
                  static_cast<uint32_t>(intern_symbol(*builder_.upper_table, upper)));
      }
      ends_.push_back(labels_.size());
      return true;
    }
    builder_.open_rule();
    push_arc_pairs(builder_, pairs);
    builder_.close_rule();
    bool const listed = for_each_path(
        *builder_.current->network, kMaxLinePaths,
        [&](const std::vector<uint32_t>& input, const std::vector<uint32_t>& output) {
          for (size_t i = 0; i < input.size(); ++i) add_label(input[i], output[i]);
          ends_.push_back(labels_.size());
        });
    builder_.pop();
    return listed;
  }

  // The network; null when no line was added.
  std::shared_ptr<fst::StdVectorFst> finish() {
    if (ends_.empty()) return nullptr;
    std::vector<uint32_t> order(ends_.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return std::lexicographical_compare(begin(a), end(a), begin(b), end(b));
    });
    MinimalAcyclicBuilder minimal;
    std::vector<uint64_t> word;
    for (uint32_t const i : order) {
      word.assign(begin(i), end(i));
      minimal.add(word, 1);
    }
    std::vector<uint64_t>().swap(labels_);
    std::vector<size_t>().swap(ends_);
    MinimalAcyclic const automaton = std::move(minimal).finish();
    builder_.push_network(builder_.newNetwork());
    to_vector_fst(automaton, pair_label(0, 0), builder_.current->network.get());
    return builder_.simple_copy();
  }

 private:
  // Epsilon pairs are left out: minimisation over label pairs reads the
  // union after epsilon removal.
  void add_label(uint32_t input, uint32_t output) {
    if (input != 0 || output != 0) labels_.push_back(pair_label(input, output));
  }
  std::vector<uint64_t>::const_iterator begin(uint32_t word) const {
    return labels_.begin() + static_cast<std::ptrdiff_t>(word == 0 ? 0 : ends_[word - 1]);
  }
  std::vector<uint64_t>::const_iterator end(uint32_t word) const {
    return labels_.begin() + static_cast<std::ptrdiff_t>(ends_[word]);
  }

  Builder builder_;
  std::vector<uint64_t> labels_;
  std::vector<size_t> ends_;  // where each word's labels end
};

// Reads every line and builds the network directly when it can; the lines
// are kept as text for the builder's minimisation otherwise.
template <class NextLine>
std::shared_ptr<fst::StdVectorFst> build(NextLine next_line) {
  std::vector<std::string> lines;
  DirectBuild direct;
  bool direct_possible = true;
  read_lines(next_line, [&](const std::string& line, const SymbolPairs& pairs) {
    lines.push_back(line);
    direct_possible = direct_possible && direct.add(pairs);
  });
  std::shared_ptr<fst::StdVectorFst> network = direct_possible ? direct.finish() : nullptr;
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
