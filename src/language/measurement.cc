/*
 * Splits a token that the measure expression matched into number, unit and multiplier tokens with
 * fixed readings. Afterwards it trims the readings of pending tokens once the dictionary lookup
 * has run. apply_measurement counts the groups that took part and checks that their pieces tile
 * the match, then hands the token to one of three splitters. Each splitter shortens the original
 * token and appends new tokens at the sentence's end. Tokens whose readings are final get
 * kNoLookup. A token whose readings must come from the lookup gets kMeasurePending, and its
 * sentence gets kMeasurementSplit, so fix_measurements, run after the lookup, can choose between
 * its "unit" and "value" readings.
 */
#include "language/lookup_chain.h"
#include "language/measurement.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/navigation.h"
#include "document/token_predicates.h"
#include "language/reading_import.h"
#include "language/tokenizer.h"

namespace qor {
namespace {

// Shortens `token` to `literal` and appends a token for `literal` of the
// new token right after it.
Token* split_off(Sentence* sentence, Token* token, std::string const& head,
                 std::string const& rest) {
  // The end offset is the begin offset plus the byte length of the head, and the new token starts
  // at that end. Example: "5kg" at 10 becomes "5" (10 to 11) and "kg" (11 to 13).
  token->literal = head;
  token->end_offset = token->begin_offset + static_cast<std::uint32_t>(head.size());
  auto* next = new Token(rest, token->end_offset,
                         token->end_offset + static_cast<std::uint32_t>(rest.size()));
  // The new token is added after every existing annotation, which places it right after the split
  // token only when that token is last.
  sentence->annotations.push_back(next);
  return next;
}

// Whether `group` took part with text of its own: a piece of the split.
bool gives_piece(SMatch const& captures, std::size_t group) {
  // An index past captures.size() is a group the expression lacks. A group that matched empty text
  // counts as absent.
  return group < captures.size() && captures[group].matched && !captures[group].str.empty();
}

// Whether the pieces of `groups`, in this order, are the whole match end to
// end: they are laid out from the token's begin by their lengths, so text
// before, between or after them would fall into the wrong piece or into none.
bool cover_match(SMatch const& captures, std::initializer_list<std::size_t> groups) {
  // Example: for "$20" the "$" spans 0 to 1 and "20" spans 1 to 3. The position moves 0, 1, 3 and
  // ends at the match end, so the check holds.
  auto position = captures[0].first;
  for (std::size_t const group : groups) {
    if (captures[group].first != position) return false;
    position = captures[group].second;
  }
  return position == captures[0].second;
}

}  // namespace

void apply_measurement(Sentence* sentence, Token* token, SMatch const& captures) {
  // Only groups 1 to 3 have a role, and a group without text gives no
  // piece: a split by any other group made empty tokens and dropped the rest
  // of the token's text.
  std::size_t matched = 0;
  // A group past the third counts even when it matched empty text. Its count then fits no branch
  // below, because each branch also requires its own groups.
  for (std::size_t group = 1; group < captures.size(); ++group) {
    if (group > 3 ? captures[group].matched : gives_piece(captures, group)) ++matched;
  }
  bool const unit = gives_piece(captures, 1);
  bool const number = gives_piece(captures, 2);
  bool const after = gives_piece(captures, 3);
  // "$20" (groups 1 and 2) goes to unit-value, "5kg" (groups 2 and 3) to value-unit, and "$5bn"
  // (all three) to the three-part form.
  if (matched == 2 && unit && number && cover_match(captures, {1, 2})) {
    apply_measurement_unit_value(sentence, token, captures[1], captures[2]);
  } else if (matched == 2 && number && after && cover_match(captures, {2, 3})) {
    apply_measurement_value_unit(sentence, token, captures[2], captures[3]);
  } else if (matched == 3 && unit && number && after && cover_match(captures, {1, 2, 3})) {
    apply_3part_measurement(sentence, token, captures);
  }
}

void apply_measurement_value_unit(Sentence* sentence, Token* token, SubMatch const& number,
                                  SubMatch const& unit) {
  Token* unit_token = split_off(sentence, token, number.str, unit.str);
  token->morph_data.emplace_back("Num", number.str, 1.0);
  // The number token drops every property it had before the split.
  token->properties.clear();
  std::string const& name = unit.str;
  // The "m" unit gets no reading and no kNoLookup, so the dictionary lookup supplies its readings.
  // The pending flag and the sentence flag make fix_measurements trim them later.
  if (name == "m") {
    unit_token->properties.insert("_mc_");
    unit_token->flags |= token_flags::kMeasurePending;
    sentence->flags |= sentence_flags::kMeasurementSplit;
  } else if (name == "bn" || name == "tn" || name == "k") {
    unit_token->morph_data.emplace_back("Num", name, 1.0);
    unit_token->properties.insert("measure");
    unit_token->properties.insert("_mc_");
    token->flags |= token_flags::kNoLookup;
  } else {
    unit_token->morph_data.emplace_back("Nn-Sym", name, 1.0);
    unit_token->properties.insert("unit");
    unit_token->flags |= token_flags::kNoLookup;
    token->flags |= token_flags::kNoLookup;
  }
}

void apply_measurement_unit_value(Sentence* sentence, Token* token, SubMatch const& unit,
                                  SubMatch const& number) {
  // Neither token is marked pending, so fix_measurements ignores this form.
  Token* number_token = split_off(sentence, token, unit.str, number.str);
  token->morph_data.emplace_back("Nn-Sym", unit.str, 1.0);
  token->properties.clear();
  number_token->morph_data.emplace_back("Num", number.str, 1.0);
  token->flags |= token_flags::kNoLookup;
  number_token->flags |= token_flags::kNoLookup;
}

void apply_3part_measurement(Sentence* sentence, Token* token, SMatch const& captures) {
  std::string const& unit = captures[1].str;
  std::string const& number = captures[2].str;
  std::string const& multiplier = captures[3].str;
  // The original end is saved before split_off shortens the token, because the multiplier must end
  // there. Example: "$5bn" at 0 gives "$" 0 to 1, "5" 1 to 2 and "bn" 2 to 4.
  std::uint32_t const end = token->end_offset;
  Token* number_token = split_off(sentence, token, unit, number);
  token->morph_data.clear();
  token->morph_data.emplace_back("Nn-Sym", unit, 1.0);
  // Unlike the two-part forms, the property set is not cleared here. Only nf, alphanum and
  // init-token are removed, and init-token is put back at the end if it was present.
  remove_token_property(token, "nf");
  remove_token_property(token, "alphanum");
  bool const init_token = remove_token_property(token, "init-token");
  token->flags |= token_flags::kNoLookup;
  token->properties.insert("currency");
  number_token->morph_data.emplace_back("Num", number, 1.0);
  number_token->flags |= token_flags::kNoLookup;
  // The multiplier is appended after the number token, so the order is unit, number, multiplier.
  auto* multiplier_token = new Token(multiplier, number_token->end_offset, end);
  sentence->annotations.push_back(multiplier_token);
  multiplier_token->properties.insert("measure");
  // The multiplier flag makes fix_measurements drop its "unit" readings without looking at
  // neighbours.
  multiplier_token->flags |= token_flags::kMeasurePending | token_flags::kMultiplier;
  sentence->flags |= sentence_flags::kMeasurementSplit;
  if (init_token) token->properties.insert("init-token");
}

void fix_measurements(Blackboard& blackboard, Sentence& sentence) {
  // Only sentences marked by a splitter are handled, and only when the lookup could have given the
  // pending tokens readings.
  if (!(sentence.flags & sentence_flags::kMeasurementSplit) || blackboard.morph_data == nullptr ||
      blackboard.morph_data->lookups.empty()) {
    return;
  }
  for (Annotation* node = sentence.annotations.head; node != nullptr; node = node->next) {
    if (node->type != Annotation::kToken) continue;
    auto* token = static_cast<Token*>(node);
    if (!(token->flags & token_flags::kMeasurePending)) continue;
    if (token->flags & token_flags::kMultiplier) {
      remove_pos_with_morpho_syntax(*token, "unit");
      continue;
    }
    // Tokens with an Adj reading are skipped to reach the first following token without one.
    Token* next = find_next_token(RawPtrIterator(token), 1);
    while (next != nullptr && has_pos(next, pos_roots::kAdj)) {
      next = find_next_token(RawPtrIterator(next), 1);
    }
    // "value" is dropped by default, which also covers a pending token at the sentence's end.
    char const* drop = "value";
    if (next != nullptr) {
      if (has_pos(next, "Nn-Pl") || has_token_property(*next, "unit") ||
          has_token_property(*next, "currency")) {
        drop = "unit";
      } else if (has_pos(next, "Nn-Sg")) {
        token->properties.insert("measure");
      }
    }
    remove_pos_with_morpho_syntax(*token, drop);
  }
}

}  // namespace qor
