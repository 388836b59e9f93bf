#include "afst/afst.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "foundation/utf8.h"

namespace qor {
namespace afst {

namespace {

[[noreturn]] void refuse(const std::string& what) { throw std::runtime_error("AFst: " + what); }

// The texts of keys 0 to n-1 of a table of n symbols; a table whose keys are
// not exactly those would lose or misplace symbols, so it is refused.
std::vector<std::string> dense_texts(const fst::SymbolTable* table, const char* side) {
  if (table == nullptr) refuse(std::string("the network has no ") + side + " symbol table");
  size_t const count = table->NumSymbols();
  std::vector<std::string> texts;
  texts.reserve(count);
  for (size_t key = 0; key < count; ++key) {
    if (!table->Member(static_cast<int64_t>(key))) {
      refuse(std::string("the ") + side + " symbol table has no key " + std::to_string(key) +
             " although it holds " + std::to_string(count) + " symbols (keys must be 0 to n-1)");
    }
    texts.push_back(table->Find(static_cast<int64_t>(key)));
  }
  return texts;
}

}  // namespace

InputSymbolKind classify_input(const std::string& text) {
  if (text.empty()) return InputSymbolKind::skip;
  if (text == "eps" || text == "EPS") return InputSymbolKind::epsilon;
  // Such a symbol could never be spelt by text, which is UTF-8.
  if (!qor::string::unicode::is_utf8(text)) return InputSymbolKind::skip;
  if (text == "??") return InputSymbolKind::any;
  if (text.size() > 4 && text.front() == ':' && text.back() == ':') {
    return InputSymbolKind::character_class;
  }
  if (text.size() >= 5 && text.front() == '#') return InputSymbolKind::marker;
  return InputSymbolKind::literal;
}

bool single_code_point(const std::string& text, uint32_t* code_point) {
  char const* position = text.data();
  char const* const end = position + text.size();
  *code_point = qor::string::unicode::next(position, end);
  return position == end;
}

namespace {

OutputSymbolKind classify_output(const std::string& text) {
  if (text == "eps") return OutputSymbolKind::epsilon;
  if (text == "in") return OutputSymbolKind::in;
  if (text == "input") return OutputSymbolKind::input;
  return OutputSymbolKind::text;
}

// An arc while the walk table is built.
struct PendingArc {
  uint32_t match;
  int32_t olabel;
  int32_t nextstate;
};

// A character read by more arcs than this leaves a state's arcs unsorted: a
// lexicon's states read a letter a few times at most (once per reading that
// parts there).
constexpr size_t kMaxArcsPerCharacter = 16;

// How a state's arcs are laid out.
struct Arrangement {
  bool sorted = false;  // its one-character literals are sorted
  uint32_t others = 0;  // arcs besides them
  bool others_last = false;
};

// Sorts the arcs that read one literal character by character, when the
// other arcs all come before them or all after them, so that for any
// character the arcs that can match it keep the network's order; arcs of the
// same character keep theirs. Otherwise leaves the arcs in the network's
// order.
Arrangement arrange(std::vector<PendingArc>& arcs) {
  Arrangement arrangement;
  auto const literal = [](PendingArc const& arc) { return arc.match < AFst::kSpecialMatch; };
  auto const other = [&](PendingArc const& arc) { return !literal(arc); };
  size_t const others = static_cast<size_t>(std::count_if(arcs.begin(), arcs.end(), other));
  if (others == arcs.size()) return arrangement;
  auto literals_begin = arcs.begin();
  auto literals_end = arcs.end();
  if (std::all_of(arcs.begin(), arcs.begin() + others, other)) {
    literals_begin += others;
  } else if (std::all_of(arcs.end() - others, arcs.end(), other)) {
    literals_end -= others;
    arrangement.others_last = true;
  } else {
    return Arrangement();
  }
  auto const by_match = [](PendingArc const& a, PendingArc const& b) { return a.match < b.match; };
  std::vector<PendingArc> sorted(literals_begin, literals_end);
  std::stable_sort(sorted.begin(), sorted.end(), by_match);
  for (size_t group = 0, next = 0; group < sorted.size(); group = next) {
    for (next = group; next < sorted.size() && sorted[next].match == sorted[group].match;) ++next;
    if (next - group > kMaxArcsPerCharacter) return Arrangement();
  }
  std::copy(sorted.begin(), sorted.end(), literals_begin);
  arrangement.sorted = true;
  arrangement.others = static_cast<uint32_t>(others);
  return arrangement;
}

// A state of at least this many sorted literals gets a direct index when
// their characters span at most kDirectSpanPerArc times their number. An
// index read in the header's cache line costs a walk less than the probes of
// a search, which wait on memory, even over three arcs; the index of a
// state of letters takes a few words.
constexpr size_t kDirectMinArcs = 3;
constexpr size_t kDirectMaxArcs = 255;
constexpr uint32_t kDirectSpanPerArc = 8;
static_assert(kDirectMaxArcs * kDirectSpanPerArc <= WalkState::kDirectMaxSpan,
              "a direct index's span must fit in its first word");

bool reads_text(uint32_t match) {
  if (match < AFst::kSpecialMatch) return true;
  auto const kind = static_cast<InputSymbolKind>((match >> 28) & 7);
  return kind == InputSymbolKind::literal || kind == InputSymbolKind::any ||
         kind == InputSymbolKind::character_class;
}

bool reads_nothing(uint32_t match) {
  if (match < AFst::kSpecialMatch) return false;
  auto const kind = static_cast<InputSymbolKind>((match >> 28) & 7);
  return kind == InputSymbolKind::epsilon || kind == InputSymbolKind::marker;
}

bool is_key(int32_t label, size_t table_size) {
  return label >= 0 && static_cast<size_t>(label) < table_size;
}

std::string describe_foreign_label(int32_t label, size_t table_size, int32_t state,
                                   const char* side) {
  return "AFst: state " + std::to_string(state) + " has an arc with " + side + " label " +
         std::to_string(label) + ", which is not a key of the " + side + " symbol table (" +
         std::to_string(table_size) + " symbols)";
}

}  // namespace

AFst::AFst(std::shared_ptr<fst::StdVectorFst> network) : network_(std::move(network)) {
  if (!network_) refuse("no network");
  fst::StdVectorFst const& net = *network_;
  input_symbols_ = dense_texts(net.InputSymbols(), "input");
  output_symbols_ = dense_texts(net.OutputSymbols(), "output");
  if (input_symbols_.size() > WalkArc::kLabelMask) refuse("the input symbol table is too large");

  // The first word of an arc for each input symbol (see the walk table).
  std::vector<uint32_t> matches;
  matches.reserve(input_symbols_.size());
  input_kinds_.reserve(input_symbols_.size());
  end_markers_.reserve(input_symbols_.size());
  for (size_t label = 0; label < input_symbols_.size(); ++label) {
    std::string const& text = input_symbols_[label];
    InputSymbolKind const kind = classify_input(text);
    uint32_t match = kSpecialMatch | (static_cast<uint32_t>(kind) << 28) |
                     static_cast<uint32_t>(label);
    uint32_t code_point = 0;
    if (kind == InputSymbolKind::literal && single_code_point(text, &code_point)) {
      match = code_point;
    }
    input_kinds_.push_back(kind);
    matches.push_back(match);
    end_markers_.push_back(kind == InputSymbolKind::marker && text.compare(0, 4, "#end") == 0);
  }
  output_texts_.reserve(output_symbols_.size());
  for (std::string const& text : output_symbols_) {
    OutputSymbolKind const kind = classify_output(text);
    if (text.size() >= (1u << 24)) refuse("an output symbol is 16 MiB long or longer");
    if (output_chars_.size() + text.size() > std::numeric_limits<uint32_t>::max()) {
      refuse("the output symbols are too long together");
    }
    OutputText entry{};
    entry.begin = static_cast<uint32_t>(output_chars_.size());
    entry.size = kind == OutputSymbolKind::epsilon ? 0 : static_cast<uint32_t>(text.size());
    entry.kind = kind;
    output_texts_.push_back(entry);
    output_chars_.append(text, 0, entry.size);
  }
  output_chars_.append(kOutputPadding, '\0');

  int32_t const states = net.NumStates();
  start_ = net.Start();
  if (states > 0 && start_ == fst::kNoStateId) refuse("the network has states but no start state");
  if (start_ != fst::kNoStateId && (start_ < 0 || start_ >= states)) {
    refuse("the start state " + std::to_string(start_) + " is not a state of the network");
  }
  final_states_.resize(states);
  for (int32_t state = 0; state < states; ++state) {
    final_states_[state] = net.Final(state) != fst::StdArc::Weight::Zero();
    for (fst::ArcIterator<fst::StdVectorFst> arc(net, state); !arc.Done(); arc.Next()) {
      fst::StdArc const& a = arc.Value();
      if (a.nextstate < 0 || a.nextstate >= states) {
        refuse("state " + std::to_string(state) + " has an arc to state " +
               std::to_string(a.nextstate) + ", which is not a state of the network");
      }
      if (!label_fault_.empty()) continue;
      if (is_key(a.olabel, output_texts_.size()) &&
          output_texts_[a.olabel].kind == OutputSymbolKind::in) {
        has_in_output_ = true;
      }
      if (!is_key(a.ilabel, input_symbols_.size())) {
        label_fault_ = describe_foreign_label(a.ilabel, input_symbols_.size(), state, "input");
      } else if (!is_key(a.olabel, output_symbols_.size())) {
        label_fault_ = describe_foreign_label(a.olabel, output_symbols_.size(), state, "output");
      }
    }
  }
  build_walk_table(net, matches);
}

void AFst::build_walk_table(const fst::StdVectorFst& net, const std::vector<uint32_t>& matches) {
  int32_t const states = net.NumStates();
  refs_.assign(states, kNoState);
  if (start_ < 0) return;

  // Each state's arcs in walk order. A label outside the tables is kept in
  // the network; no lexicon walk runs over such a network, so its arcs read
  // nothing here.
  std::vector<std::vector<PendingArc>> arcs(states);
  std::vector<Arrangement> arrangements(states);
  for (int32_t state = 0; state < states; ++state) {
    arcs[state].reserve(net.NumArcs(state));
    for (fst::ArcIterator<fst::StdVectorFst> arc(net, state); !arc.Done(); arc.Next()) {
      fst::StdArc const& a = arc.Value();
      uint32_t const match = is_key(a.ilabel, matches.size()) ? matches[a.ilabel] : kSpecialMatch;
      arcs[state].push_back(PendingArc{match, a.olabel, a.nextstate});
    }
    if (arcs[state].size() >= (1u << (32 - WalkState::kFlagBits))) {
      refuse("state " + std::to_string(state) + " has too many arcs");
    }
    arrangements[state] = arrange(arcs[state]);
  }
  // A state's sorted literals.
  auto const literals = [&](int32_t state) {
    Arrangement const& arrangement = arrangements[state];
    const PendingArc* begin = arcs[state].data();
    const PendingArc* end = begin + arcs[state].size();
    if (arrangement.others_last) {
      end -= arrangement.others;
    } else {
      begin += arrangement.others;
    }
    return std::make_pair(begin, end);
  };
  // The span of characters of a state's direct index, or 0 for none.
  auto const direct_span = [&](int32_t state) -> uint32_t {
    if (!arrangements[state].sorted) return 0;
    auto const [begin, end] = literals(state);
    size_t const count = static_cast<size_t>(end - begin);
    if (count < kDirectMinArcs || count > kDirectMaxArcs) return 0;
    uint32_t const span = (end - 1)->match - begin->match + 1;
    return span <= kDirectSpanPerArc * count ? span : 0;
  };

  // Depth first from the start state, arcs in walk order: a state is laid
  // out when it is first met.
  std::vector<int32_t> order;
  uint64_t words = 0;
  auto const place = [&](int32_t state) {
    if (words > WalkArc::kTargetMask) refuse("the network is too large for its walk table");
    refs_[state] = static_cast<StateRef>(words);
    order.push_back(state);
    uint32_t const span = direct_span(state);
    words += 1 + WalkState::kArcWords * arcs[state].size() + (span == 0 ? 0 : 1 + (span + 3) / 4) +
             (arrangements[state].others != 0 ? 1 : 0);
  };
  std::vector<std::pair<int32_t, size_t>> stack;  // state, next arc
  place(start_);
  stack.emplace_back(start_, 0);
  while (!stack.empty()) {
    auto& [state, next] = stack.back();
    if (next == arcs[state].size()) {
      stack.pop_back();
      continue;
    }
    int32_t const target = arcs[state][next++].nextstate;
    if (refs_[target] != kNoState) continue;
    place(target);
    stack.emplace_back(target, 0);
  }
  start_ref_ = 0;

  // The states from which an arc that reads text can be reached through
  // arcs that read nothing (kTargetReadsOn), found backwards from those arcs.
  std::vector<bool> reads_on(states, false);
  std::vector<bool> has_silent_arc(states, false);
  std::vector<std::vector<int32_t>> silent_sources(states);
  std::vector<int32_t> frontier;
  for (int32_t state : order) {
    for (PendingArc const& arc : arcs[state]) {
      if (reads_text(arc.match) && !reads_on[state]) {
        reads_on[state] = true;
        frontier.push_back(state);
      }
      if (reads_nothing(arc.match)) {
        has_silent_arc[state] = true;
        silent_sources[arc.nextstate].push_back(state);
      }
    }
  }
  while (!frontier.empty()) {
    int32_t const state = frontier.back();
    frontier.pop_back();
    for (int32_t source : silent_sources[state]) {
      if (!reads_on[source]) {
        reads_on[source] = true;
        frontier.push_back(source);
      }
    }
  }

  table_.reserve(words);
  for (int32_t state : order) {
    std::vector<PendingArc> const& own = arcs[state];
    uint32_t flags = final_states_[state] ? uint32_t{WalkState::kFinal} : 0u;
    for (PendingArc const& arc : own) {
      if (reads_text(arc.match)) flags |= WalkState::kReadsText;
    }
    Arrangement const& arrangement = arrangements[state];
    if (arrangement.sorted) flags |= WalkState::kSingleMatch;
    if (arrangement.others != 0) {
      flags |= WalkState::kSplit;
      bool quiet = true;
      for (PendingArc const& arc : own) {
        if (arc.match < kSpecialMatch) continue;
        if (reads_text(arc.match) || (reads_nothing(arc.match) && reads_on[arc.nextstate])) {
          quiet = false;
        }
      }
      if (quiet) flags |= WalkState::kQuietBeforeEnd;
    }
    uint32_t const span = direct_span(state);
    if (span != 0) flags |= WalkState::kDirect;
    table_.push_back(flags | static_cast<uint32_t>(own.size()) << WalkState::kFlagBits);
    if (arrangement.others != 0) {
      table_.push_back(arrangement.others | (arrangement.others_last ? 1u << 31 : 0u));
    }
    if (span != 0) {
      auto const [begin, end] = literals(state);
      table_.push_back(begin->match | span << WalkState::kDirectSpanShift);
      size_t const index = table_.size();
      table_.resize(index + (span + 3) / 4, 0);
      auto* const bytes = reinterpret_cast<unsigned char*>(table_.data() + index);
      for (size_t a = static_cast<size_t>(end - begin); a-- > 0;) {  // each character's first
        bytes[begin[a].match - begin->match] = static_cast<unsigned char>(a + 1);
      }
    }
    for (PendingArc const& arc : own) {
      uint32_t target = refs_[arc.nextstate];
      if (final_states_[arc.nextstate]) target |= WalkArc::kTargetFinal;
      if (reads_on[arc.nextstate]) target |= WalkArc::kTargetReadsOn;
      if (has_silent_arc[arc.nextstate]) target |= WalkArc::kTargetEpsilon;
      table_.push_back(arc.match);
      table_.push_back(static_cast<uint32_t>(arc.olabel));
      table_.push_back(target);
    }
  }
}

AFst::~AFst() = default;

void AFst::throw_label_fault() const { throw std::out_of_range(label_fault_); }

}  // namespace afst
}  // namespace qor
