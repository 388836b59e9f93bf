/*
 * Writes one encoder path per token constraint through afst::Builder, and removes the paths of
 * given token ids from an already built encoder. push_token_path opens a rule, pushes one input
 * symbol per arc with output "eps" in the header's fixed order, and ends the path with push_id.
 * drop_token_paths strips the arcs labelled with the dropped ids' symbols and trims what no longer
 * leads to a final state. It then shrinks both symbol tables, renumbers the labels to match and
 * minimises the encoder again.
 */
#include "compiler/builder/token_paths.h"

#include <string>
#include <utility>
#include <vector>

#include <fst/connect.h>
#include <fst/relabel.h>
#include <fst/vector-fst.h>

#include "afst/builder.h"
#include "afst/network_algorithms.h"
#include "afst/text_input.h"
#include "compiler/builder/rule_fst.h"
#include "format/encoder_markers.h"
#include "foundation/exception.h"
#include "foundation/pos_table.h"
#include "foundation/utf8.h"

namespace qor {
namespace compiler {
namespace {

std::string marker(std::uint32_t code_point) { return string::from_uint(code_point); }

void push(afst::Builder& encoder, std::string const& symbol) { encoder.pushArc(symbol, "eps"); }

// The marker, the text in pattern syntax, U+EF07.
void push_text(afst::Builder& encoder, std::uint32_t code_point, std::string const& text) {
  push(encoder, marker(code_point));
  afst::add_formatted_string(&encoder, text);
  push(encoder, marker(encoder_marker::kEndOfText));
}

// A 16-bit length as the code point of the same value.
std::string length_point(std::int16_t value) {
  // For example, 3 gives U+0003, while -10240 becomes 0xD800 and throws, since a surrogate is not
  // a code point.
  auto const unit = static_cast<std::uint16_t>(value);
  if (unit >= 0xD800 && unit <= 0xDFFF) {
    throw FatalException("token length cannot be encoded: " + std::to_string(value));
  }
  return string::from_uint(static_cast<std::uint32_t>(unit));
}

// A copy of `table` with only the symbols `used` holds, renumbered in their
// order; "eps" and "EPS" (keys 0 and 1) always stay. The pairs of changed
// keys go into `relabel`.
fst::SymbolTable compacted(fst::SymbolTable const& table, std::vector<bool> const& used,
                           std::vector<std::pair<int, int>>& relabel) {
  fst::SymbolTable kept(table.Name());
  // Over the table's entries, not its keys counted up: a key left unused
  // would end such a count and lose every symbol after it.
  for (fst::SymbolTable::iterator entry = table.begin(); entry != table.end(); ++entry) {
    int const key = static_cast<int>(entry->Label());
    // Keys 0 and 1 are kept whatever the marks say. For example, eps 0, EPS 1, a 2, b 3, c 4 with
    // only a and c used keeps a at 2, gives c key 3 and records the pair (4, 3).
    if (key > 1 && (static_cast<std::size_t>(key) >= used.size() || !used[key])) continue;
    // AddSymbol hands out the next free key, so the kept symbols close the gaps while keeping
    // their old order.
    int const next = static_cast<int>(kept.AddSymbol(entry->Symbol()));
    if (next != key) relabel.emplace_back(key, next);
  }
  return kept;
}

}  // namespace

void drop_token_paths(fst::StdVectorFst& encoder, std::set<std::uint64_t> const& ids) {
  fst::SymbolTable const* const symbols = encoder.InputSymbols();
  if (symbols == nullptr || encoder.OutputSymbols() == nullptr) {
    throw FatalException("the token encoder has no symbol tables");
  }
  std::set<int> dropped;
  for (std::uint64_t const id : ids) {
    auto const label = symbols->Find(marker(encoder_marker::kId) + std::to_string(id));
    // An id without a symbol has no path and is skipped.
    if (label != fst::kNoSymbol) dropped.insert(static_cast<int>(label));
  }
  // When no id is known, the encoder and its tables stay as they are.
  if (dropped.empty()) return;
  std::vector<fst::StdArc> kept;
  for (fst::StateIterator<fst::StdVectorFst> state(encoder); !state.Done(); state.Next()) {
    kept.clear();
    for (fst::ArcIterator<fst::StdVectorFst> arc(encoder, state.Value()); !arc.Done();
         arc.Next()) {
      if (dropped.count(arc.Value().ilabel) == 0) kept.push_back(arc.Value());
    }
    // States with no dropped arc are left untouched.
    if (kept.size() == encoder.NumArcs(state.Value())) continue;
    encoder.DeleteArcs(state.Value());
    for (fst::StdArc const& arc : kept) encoder.AddArc(state.Value(), arc);
  }
  // Connect removes the states that are no longer on a path from the start to a final state, which
  // are the parts that only the dropped ids reached.
  fst::Connect(&encoder);
  // When nothing is left, the encoder is empty and its tables are not compacted.
  if (encoder.Start() == fst::kNoStateId) return;

  // The vectors are sized by the tables' next free key, so every key of a table has a slot.
  std::vector<bool> inputs(static_cast<std::size_t>(symbols->AvailableKey()), false);
  std::vector<bool> outputs(static_cast<std::size_t>(encoder.OutputSymbols()->AvailableKey()),
                            false);
  for (fst::StateIterator<fst::StdVectorFst> state(encoder); !state.Done(); state.Next()) {
    for (fst::ArcIterator<fst::StdVectorFst> arc(encoder, state.Value()); !arc.Done();
         arc.Next()) {
      auto const mark = [](std::vector<bool>& used, int label) {
        // Labels outside a table's range are not marked.
        if (label >= 0 && static_cast<std::size_t>(label) < used.size()) used[label] = true;
      };
      mark(inputs, arc.Value().ilabel);
      mark(outputs, arc.Value().olabel);
    }
  }
  std::vector<std::pair<int, int>> input_pairs;
  std::vector<std::pair<int, int>> output_pairs;
  fst::SymbolTable const lower = compacted(*symbols, inputs, input_pairs);
  fst::SymbolTable const upper = compacted(*encoder.OutputSymbols(), outputs, output_pairs);
  if (!input_pairs.empty() || !output_pairs.empty()) {
    // Relabel first moves the arcs to the new keys, so the compacted tables set afterwards name
    // them correctly.
    fst::Relabel(&encoder, input_pairs, output_pairs);
  }
  encoder.SetInputSymbols(&lower);
  encoder.SetOutputSymbols(&upper);
  // Minimisation runs last, over the relabelled arcs.
  afst::make_minimal(&encoder);
}

void push_id(afst::Builder& encoder, std::uint64_t id) {
  push(encoder, marker(encoder_marker::kId) + std::to_string(id));
}

bool push_token_path(afst::Builder& encoder, ast::node::RuleToken const& token, std::uint64_t id) {
  // A token that constrains nothing gets no path, so no rule is opened for it.
  if (detail::is_any_token(token)) return false;
  encoder.open_rule();
  if (token.length) {
    std::string symbol = marker(encoder_marker::kLength) + length_point(token.length->first);
    // Both bounds go into one symbol: the marker, the minimum, then the maximum when one is given.
    if (token.length->second) symbol += length_point(*token.length->second);
    push(encoder, symbol);
  }
  if (token.literal) push_text(encoder, encoder_marker::kLiteral, *token.literal);
  if (token.stem) push_text(encoder, encoder_marker::kStem, *token.stem);
  if (token.pos) {
    std::uint32_t const root = language::pos_table::get_root_pos_id(*token.pos);
    // A known part of speech is pushed as its class, the upper 16 bits of the root id as a code
    // point. A root of 0 means the table does not know it, so the text is spelt out instead.
    if (root != 0) {
      push(encoder, marker(encoder_marker::kPosClass) + string::from_uint(root >> 16));
    } else {
      push_text(encoder, encoder_marker::kPosText, *token.pos);
    }
  }
  for (std::string const& name : token.properties) {
    push(encoder, marker(encoder_marker::kProperty) + name);
  }
  if (token.head) push_text(encoder, encoder_marker::kHead, *token.head);
  for (std::string const& value : token.components) {
    push_text(encoder, encoder_marker::kComponent, value);
  }
  // The id arc ends every path, and it is the symbol that drop_token_paths looks up.
  push_id(encoder, id);
  encoder.close_rule();
  return true;
}

}  // namespace compiler
}  // namespace qor
