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

OutputSymbolKind classify_output(const std::string& text) {
  if (text == "eps") return OutputSymbolKind::epsilon;
  if (text == "in") return OutputSymbolKind::in;
  if (text == "input") return OutputSymbolKind::input;
  return OutputSymbolKind::text;
}

// The code point of a text of exactly one code point, or none.
bool single_code_point(const std::string& text, uint32_t* code_point) {
  char const* position = text.data();
  char const* const end = position + text.size();
  *code_point = qor::string::unicode::next(position, end);
  return position == end;
}

// Sorts the arcs by character when no two read the same one, so that at most
// one can match; otherwise leaves them in the network's order.
bool sort_if_single_match(std::vector<CompactArc>::iterator begin,
                          std::vector<CompactArc>::iterator end) {
  std::vector<CompactArc> sorted(begin, end);
  auto const by_match = [](CompactArc const& a, CompactArc const& b) { return a.match < b.match; };
  std::sort(sorted.begin(), sorted.end(), by_match);
  auto const same = [](CompactArc const& a, CompactArc const& b) { return a.match == b.match; };
  if (std::adjacent_find(sorted.begin(), sorted.end(), same) != sorted.end()) return false;
  std::copy(sorted.begin(), sorted.end(), begin);
  return true;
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

  input_kinds_.reserve(input_symbols_.size());
  input_matches_.reserve(input_symbols_.size());
  end_markers_.reserve(input_symbols_.size());
  for (std::string const& text : input_symbols_) {
    InputSymbolKind const kind = classify_input(text);
    uint32_t match = kSpecialMatch + static_cast<uint32_t>(kind);
    uint32_t code_point = 0;
    if (kind == InputSymbolKind::literal && single_code_point(text, &code_point)) {
      match = code_point;
    }
    input_kinds_.push_back(kind);
    input_matches_.push_back(match);
    end_markers_.push_back(kind == InputSymbolKind::marker && text.compare(0, 4, "#end") == 0);
  }
  output_kinds_.reserve(output_symbols_.size());
  for (std::string const& text : output_symbols_) output_kinds_.push_back(classify_output(text));

  int32_t const states = net.NumStates();
  start_ = net.Start();
  if (states > 0 && start_ == fst::kNoStateId) refuse("the network has states but no start state");
  if (start_ != fst::kNoStateId && (start_ < 0 || start_ >= states)) {
    refuse("the start state " + std::to_string(start_) + " is not a state of the network");
  }

  states_.reserve(states);
  size_t total_arcs = 0;
  for (int32_t state = 0; state < states; ++state) total_arcs += net.NumArcs(state);
  if (total_arcs > std::numeric_limits<uint32_t>::max()) refuse("the network has too many arcs");
  arcs_.reserve(total_arcs);

  for (int32_t state = 0; state < states; ++state) {
    CompactState compact{static_cast<uint32_t>(arcs_.size()), 0, 0};
    if (net.Final(state) != fst::StdArc::Weight::Zero()) compact.flags |= CompactState::kFinal;
    bool literals_only = true;
    for (fst::ArcIterator<fst::StdVectorFst> arc(net, state); !arc.Done(); arc.Next()) {
      fst::StdArc const& a = arc.Value();
      if (a.nextstate < 0 || a.nextstate >= states) {
        refuse("state " + std::to_string(state) + " has an arc to state " +
               std::to_string(a.nextstate) + ", which is not a state of the network");
      }
      bool const input_known = is_key(a.ilabel, input_symbols_.size());
      bool const output_known = is_key(a.olabel, output_symbols_.size());
      if (label_fault_.empty() && !input_known) {
        label_fault_ = describe_foreign_label(a.ilabel, input_symbols_.size(), state, "input");
      } else if (label_fault_.empty() && !output_known) {
        label_fault_ = describe_foreign_label(a.olabel, output_symbols_.size(), state, "output");
      }
      // No lexicon walk runs over an arc with a foreign label: any kind will do.
      InputSymbolKind const kind = input_known ? input_kinds_[a.ilabel] : InputSymbolKind::skip;
      if (kind == InputSymbolKind::literal || kind == InputSymbolKind::any ||
          kind == InputSymbolKind::character_class) {
        compact.flags |= CompactState::kReadsText;
      }
      uint32_t const match =
          input_known ? input_matches_[a.ilabel] : kSpecialMatch + static_cast<uint32_t>(kind);
      literals_only = literals_only && match < kSpecialMatch;
      arcs_.push_back(CompactArc{match, a.ilabel, a.olabel, a.nextstate});
    }
    compact.arcs_end = static_cast<uint32_t>(arcs_.size());
    if (literals_only && sort_if_single_match(arcs_.begin() + compact.arcs_begin, arcs_.end())) {
      compact.flags |= CompactState::kSingleMatch;
    }
    states_.push_back(compact);
  }
}

AFst::~AFst() = default;

void AFst::throw_label_fault() const { throw std::out_of_range(label_fault_); }

}  // namespace afst
}  // namespace qor
