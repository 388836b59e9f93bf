/*
 * Decides whether a token ending in "." is an abbreviation or a word followed by a sentence-ending
 * period. set_abbrev_properties marks the token "abbrev" and gives it the readings of the "abbrev"
 * lookup chain. When the chain has none and the literal ends in ".", it gives one guessed reading,
 * chosen by the first character. check_sentence_begin_candidate looks at the next token: a
 * capitalised name, or a lowercased form that is not a sentence opener, keeps the abbreviation.
 * Otherwise the token either ends the sentence itself or is split, and its period becomes a new
 * token.
 */
#include "language/abbreviation_lookup.h"

#include <unicode/uchar.h>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/token_predicates.h"
#include "language/reading_import.h"
#include "language/tokenizer.h"
#include "language/word_case.h"

namespace qor {
namespace {

constexpr std::uint64_t kEndsSentence = token_flags::kEndsSentence | token_flags::kNoLookup;

// The part of speech an unlisted abbreviation reads as, by its first
// character; null when it gets none.
char const* abbreviation_pos(std::string const& literal) {
  // ICU's case and digit tests classify non-ASCII letters and digits as well.
  auto const c = static_cast<UChar32>(word_case::first_char(literal));
  if (u_isupper(c)) return "Prop-Std";
  if (u_islower(c)) return "Nn-Std";
  if (u_isdigit(c)) return "Num-Std";
  return nullptr;
}

}  // namespace

bool set_abbrev_properties(Token* token, std::map<std::string, core::LookupChain> const& chains) {
  // The property stays even when the function finds no reading and returns false.
  token->properties.insert("abbrev");
  auto const chain = chains.find("abbrev");
  if (chain != chains.end()) {
    std::vector<std::string> const results = core::lookup_chain(chain->second, token->literal);
    if (!results.empty()) {
      token->morph_data.clear();
      // "nf" marks the guessed reading set below, so a chain hit turns a guessed token into a
      // found one.
      token->properties.erase("nf");
      assign_afst_results_token_obj(*token, results);
      return true;
    }
  }
  // Guessing by first character: "Abc." gives "Prop-Std", "3." gives "Num-Std", and "(." gives no
  // reading.
  if (token->literal.empty() || token->literal.back() != '.') return false;
  char const* const pos = abbreviation_pos(token->literal);
  if (pos == nullptr) return false;
  // Made directly rather than through a label: a literal holding "+" or
  // starting with "#" would be read as label syntax.
  token->morph_data.clear();
  token->morph_data.emplace_back(pos, token->literal, 0.1);
  token->properties.insert("nf");
  return true;
}

bool check_sentence_begin_candidate(Blackboard& blackboard,
                                    zentak::common::RawPtrList<Annotation>& members, Token* token,
                                    Token* next) {
  // Only a capitalised next token after a token ending in "." can begin a new sentence; in every
  // other case the token is left untouched.
  if (!word_case::first_is_upper(next->literal) || token->literal.empty() ||
      token->literal.back() != '.') {
    return false;
  }
  core::MorphData const& chains = *blackboard.morph_data;
  std::vector<std::string> results = chains.lookup(next->literal);
  if (!results.empty()) {
    Token scratch("dummy", 0, 0);
    assign_afst_results_token_obj(scratch, results);
    // When the next token reads as a family or given name, the token stays an abbreviation.
    if (has_property(scratch, "fam") || has_property(scratch, "giv")) {
      set_abbrev_properties(token, blackboard.named_lookups);
      return false;
    }
  }
  std::string lowered = word_case::lower_first(next->literal);
  results = chains.first(lowered);
  // If the lowered form has no reading, the token is left exactly as it was.
  if (results.empty()) return false;
  Token scratch(std::move(lowered), 0, 0);
  assign_afst_results_token_obj(scratch, results);
  if (!is_sentence_begin_candidate(&scratch)) {
    set_abbrev_properties(token, blackboard.named_lookups);
    return false;
  }
  token->properties.clear();
  add_properties(token);
  set_abbrev_properties(token, blackboard.named_lookups);
  // A token with a chain reading (no "nf") stays whole and ends the sentence itself. A guessed
  // reading, or no reading at all, means the period is not part of the word.
  if (!token->morph_data.empty() && token->properties.count("nf") == 0) {
    token->flags |= kEndsSentence;
    return true;
  }
  // The token is split: "Word." becomes "Word", ending one offset earlier, and a new "." token
  // covers the old last offset. That token ends the sentence and is inserted into members at next.
  token->literal.pop_back();
  token->end_offset -= 1;
  token->properties.clear();
  token->morph_data.clear();
  token->flags &= ~(token_flags::kAbbreviation | token_flags::kPunctuation);
  auto* period = new Token(".", token->end_offset, token->end_offset + 1);
  period->morph_data.emplace_back("Punct-Std", ".", 1.0);
  period->flags = kEndsSentence;
  members.insert(next, period);
  return false;
}

bool is_sentence_begin_candidate(Token const* token) {
  constexpr std::uint32_t kOpeners = pos_roots::kAdv | pos_roots::kAux | pos_roots::kConj |
                                     pos_roots::kDet | pos_roots::kPart | pos_roots::kPrep |
                                     pos_roots::kPron | pos_roots::kV;
  bool opener = false;
  for (MorphData const& reading : token->morph_data) {
    // Clearing the low 16 bits leaves the root. A single noun reading rules the token out,
    // whatever its other readings are.
    std::uint32_t const root = reading.pos_id & ~0xFFFFu;
    if (root == pos_roots::kNn) return false;
    // Roots are single bits, so a root of the set is one of them.
    if (root != 0 && (root & kOpeners) == root) opener = true;
  }
  return opener;
}

}  // namespace qor
