/*
 * Gives every token of a document's sentences its readings. add_morphdata runs a sentence through
 * the header test, the apostrophe pass, a SentenceLookup walk and the measurement pass, in that
 * order. This way the walk sees joined or cut tokens, and the measurements see finished readings.
 * SentenceLookup carries an AddMorphdataMemento from token to token; it tracks the sentence's
 * first word across punctuation and a restart after ":". For each token, lookup tries markup,
 * abbreviations and property chains before the lexicon, its case variants, the guess chain and a
 * default reading.
 */
#include "language/dictionary_lookup.h"

#include <unicode/uchar.h>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/token_predicates.h"
#include "language/abbreviation_lookup.h"
#include "language/apostrophes.h"
#include "language/header_detection.h"
#include "language/measurement.h"
#include "language/reading_import.h"
#include "language/tokenizer.h"
#include "language/word_case.h"

namespace qor {
namespace {

using Labels = std::vector<std::string>;

bool has_main_chain(Blackboard const& blackboard) {
  return blackboard.morph_data != nullptr && !blackboard.morph_data->lookups.empty();
}

// The readings `first` gives `literal` merged with those of its
// lower-cased first letter (asked of the first lookup, else of the rest of
// the chain for the literal, else for the lower-cased form). True when the
// rest of the chain was asked for the literal and knew nothing.
bool merge_lowercase_variant(core::MorphData const& chains, std::string const& literal,
                             Labels& results) {
  std::string const lowered = word_case::lower_first(literal);
  bool others_know_nothing = false;
  Labels variant = chains.first(lowered);
  if (variant.empty()) {
    variant = chains.others(literal);
    // The flag records only this empty answer for the unchanged literal; an empty answer for the
    // lowered form does not set it.
    others_know_nothing = variant.empty();
  }
  if (variant.empty()) variant = chains.others(lowered);
  merge_lookup_results(results, variant);
  return others_know_nothing;
}

// The default reading of a token nothing knew.
void add_default_reading(Token* token, char const* pos) {
  token->morph_data.emplace_back(pos, token->literal, 1.0);
}

// One sentence's walk over its tokens.
class SentenceLookup {
 public:
  SentenceLookup(Blackboard& blackboard, Sentence& sentence)
      : blackboard_(blackboard),
        chains_(*blackboard.morph_data),
        members_(sentence.annotations),
        guesser_(blackboard.options_anywhere->get_bool("guesser", true)),
        initial_lower_casing_(blackboard.blackboard_options.initial_lower_casing) {}

  void run(bool in_header) {
    memento_.in_header = in_header;
    // A token that the lookup inserts after the current one is walked next.
    for (Annotation* member = members_.head; member != nullptr; member = member->next) {
      if (member->type == Annotation::kToken) lookup(static_cast<Token*>(member));
    }
  }

 private:
  void lookup(Token* token);
  // Steps 7 to 10 of a token: the readings of the lexicon and its case
  // variants; whether there were any.
  bool lookup_literal(Token* token);
  // Numbers mixed with letters that the lexicon did not know become nouns.
  void retag_number(Token* token);
  void add_unknown_readings(Token* token);

  Blackboard& blackboard_;
  core::MorphData const& chains_;
  zentak::common::RawPtrList<Annotation>& members_;
  bool const guesser_;
  bool const initial_lower_casing_;
  AddMorphdataMemento memento_;
};

void SentenceLookup::lookup(Token* token) {
  if (token->flags & token_flags::kMarkup) {
    add_markup_info(token);
    return;
  }
  // Every check below reads the literal by code point.
  word_case::check_utf8(token->literal);
  // The header prefix property is given only while the sentence has had no word yet.
  if (memento_.at_start && (token->flags & token_flags::kHeaderPrefix)) {
    token->properties.insert("hdr-prefix");
  }
  // The abbreviation test needs a following token; at the sentence's end or before a non-token,
  // the abbreviation goes straight to check_property_lookup.
  if ((token->flags & token_flags::kAbbreviation) && token->next != nullptr &&
      token->next->type == Annotation::kToken &&
      check_sentence_begin_candidate(blackboard_, members_, token,
                                     static_cast<Token*>(token->next))) {
    return;
  }
  // The colon check runs on this path too, between the two memento steps.
  if (check_property_lookup(token, blackboard_.named_lookups)) {
    first_token_check_and_set_memento_flag(memento_, token);
    fix_sentence_with_invalid_start_token(memento_, token);
    first_token_check_and_set_property(memento_, token);
    return;
  }
  // The memento must be updated before lookup_literal, which reads first_word to try the
  // lower-cased sentence-initial form.
  first_token_check_and_set_memento_flag(memento_, token);
  if (token->flags & token_flags::kNoLookup) {
    first_token_check_and_set_property(memento_, token);
    return;
  }
  bool const found = lookup_literal(token);
  first_token_check_and_set_property(memento_, token);
  if (found) token->properties.erase("nf");
  // Numbers skip the unknown-word readings and the colon check; a Num reading implies at least one
  // reading, which retag_number reads.
  if (has_pos(token, pos_roots::kNum)) {
    retag_number(token);
    return;
  }
  if (token->morph_data.empty()) add_unknown_readings(token);
  fix_sentence_with_invalid_start_token(memento_, token);
}

bool SentenceLookup::lookup_literal(Token* token) {
  std::string const& literal = token->literal;
  Labels results = chains_.first(literal);
  // A word right after an opening quote is treated like the sentence's first word.
  bool const starts_sentence = memento_.first_word || is_open_quote(token->prev);
  // An empty answer is not cached, and nothing below asks for the literal
  // itself before the chain's rest would be asked again.
  bool others_know_nothing = false;
  // With initial lower-casing on, a sentence-initial "Das" gets the readings of "Das" and "das"
  // merged.
  if (starts_sentence && initial_lower_casing_ && word_case::first_is_upper(literal)) {
    others_know_nothing = merge_lowercase_variant(chains_, literal, results);
  }
  assign_afst_results_token_obj(*token, results);
  if (!results.empty()) return true;

  // A header word longer than one byte is asked lower-cased only when the plain literal gave
  // nothing.
  if (memento_.in_header && literal.size() > 1 && word_case::first_is_upper(literal)) {
    results = chains_.first(word_case::lower_first(literal));
    assign_afst_results_token_obj(*token, results);
    if (!results.empty()) return true;
  }
  // For "HAUS", the first lookup is asked for "Haus" and "haus" merged, then the rest of the chain
  // for "haus".
  if (all_caps(token) && literal.size() > 1) {
    std::string const lowered = word_case::lower_all(literal);
    results = chains_.first(word_case::upper_first(lowered));
    merge_lookup_results(results, chains_.first(lowered));
    if (results.empty()) results = chains_.others(lowered);
    assign_afst_results_token_obj(*token, results);
    if (!results.empty()) return true;
  }
  if (others_know_nothing) return false;
  results = chains_.others(literal);
  assign_afst_results_token_obj(*token, results);
  return !results.empty();
}

void SentenceLookup::retag_number(Token* token) {
  auto const& properties = token->properties;
  // Only alphanumeric literals not barred from being nouns are retagged, and only the first
  // reading changes.
  if (properties.count("alphanum") == 0 || properties.count("_not_a_noun_") != 0) return;
  std::string const& literal = token->literal;
  MorphData& reading = token->morph_data.front();
  // "Ab3" becomes Prop-Std; "B12", whose second character is no lower-case letter, becomes Nn-Std
  // and loses init-cap.
  if (literal.size() > 2 && word_case::first_is_upper(literal) &&
      word_case::second_is_lower(literal)) {
    reading.set_pos("Prop-Std");
  } else {
    token->properties.erase("init-cap");
    reading.set_pos("Nn-Std");
  }
}

void SentenceLookup::add_unknown_readings(Token* token) {
  token->properties.insert("nf");
  std::string const& literal = token->literal;
  bool const capitalised = all_caps(token) || init_cap(token);
  // A one-character literal is never guessed: ICU's punctuation test gives "Punct", and other
  // characters get a proper or common noun by case.
  if (word_case::is_one_char(literal)) {
    if (u_ispunct(static_cast<UChar32>(word_case::first_char(literal)))) {
      add_default_reading(token, "Punct");
    } else {
      add_default_reading(token, capitalised ? "Prop-Std" : "Nn-Std");
    }
    return;
  }
  // With the guesser off, case plays no part: every longer unknown word is Nn-Std.
  if (!guesser_) {
    add_default_reading(token, "Nn-Std");
    return;
  }
  Labels const guesses = chains_.guess(literal);
  if (!guesses.empty()) {
    assign_afst_results_token_obj(*token, guesses);
    // A spelling repair is a reading of a known word.
    if (has_property(*token, "cleanup")) token->properties.erase("nf");
    return;
  }
  if (capitalised) {
    add_default_reading(token, "Prop-Std");
  } else if (token->flags & token_flags::kUnicodeDefault) {
    add_default_reading(token, "Unicode");
  } else {
    add_default_reading(token, "Nn-Std");
  }
}

}  // namespace

void add_dictionary_lookup_information(Blackboard& blackboard) {
  if (!has_main_chain(blackboard)) return;
  // Only sentences at the document's top level are looked up.
  for (Annotation* node = blackboard.annotations->head; node != nullptr; node = node->next) {
    if (node->type == Annotation::kSentence) add_morphdata(blackboard, *static_cast<Sentence*>(node));
  }
}

void add_morphdata(Blackboard& blackboard, Sentence& sentence) {
  if (!has_main_chain(blackboard)) return;
  // The header test sees the tokens as the tokenizer left them, before apostrophes are joined or
  // cut.
  bool const header = is_header(blackboard, sentence.annotations);
  Annotation* const first = sentence.annotations.head;
  // The attribute goes to the first annotation only when it is a concept; otherwise the header
  // state reaches only the memento.
  if (header && first != nullptr && first->type == Annotation::kConcept) {
    static_cast<Concept*>(first)->add("header", "true", kSharedIfAny);
  }
  fix_apostrophes(blackboard, sentence);
  SentenceLookup(blackboard, sentence).run(header);
  fix_measurements(blackboard, sentence);
}

void add_lowercase_morphdata(Blackboard& blackboard, Token* token) {
  if (!has_main_chain(blackboard) || (token->flags & token_flags::kNoLookup)) return;
  // A punctuation token followed by a non-token keeps the role itself.
  if (is_punctuation(token)) {
    Annotation* const next = token->next;
    if (next == nullptr) return;
    if (next->type == Annotation::kToken) {
      if (is_punctuation(static_cast<Token*>(next))) return;
      token = static_cast<Token*>(next);
    }
  }
  if (has_pos(token, pos_roots::kNum)) return;
  std::string const& literal = token->literal;
  core::MorphData const& chains = *blackboard.morph_data;
  Labels results = chains.first(literal);
  // The variant's flag is not needed here, since the rest of the chain is not asked for the
  // literal again.
  if (word_case::first_is_upper(literal)) merge_lowercase_variant(chains, literal, results);
  if (results.empty()) {
    // The old readings stay when nothing is found.
    token->properties.insert("nf");
    return;
  }
  assign_afst_results_token_obj(*token, results);
}

bool check_property_lookup(Token* token, std::map<std::string, core::LookupChain> const& chains) {
  // An abbreviation that set_abbrev_properties cannot read falls through to the tag and
  // punctuation tests.
  if (token->flags & token_flags::kAbbreviation) {
    if (set_abbrev_properties(token, chains)) return true;
  } else if (token->flags & token_flags::kApostrophe) {
    auto const chain = chains.find("apostrophe");
    if (chain != chains.end()) {
      // The uncached lookup is used; clearing the readings and "nf" first drops whatever the token
      // carried, so the chain's answer alone stands.
      Labels const results = core::lookup_chain_no_cache(chain->second, token->literal);
      if (!results.empty()) {
        token->morph_data.clear();
        token->properties.erase("nf");
        assign_afst_results_token_obj(*token, results);
        return true;
      }
    }
  }
  // A token without the tag flag needs no lookup only when it carries the punctuation flag.
  if (!(token->flags & token_flags::kTag)) return (token->flags & token_flags::kPunctuation) != 0;
  // Properties are tried in the container's order; the first whose chain knows the literal wins.
  for (std::string const& property : token->properties) {
    auto const chain = chains.find(property);
    if (chain == chains.end()) continue;
    Labels const results = core::lookup_chain(chain->second, token->literal);
    if (!results.empty()) {
      assign_afst_results_token_obj(*token, results);
      return true;
    }
  }
  return false;
}

void add_markup_info(Token* token) {
  std::string const& literal = token->literal;
  std::size_t const space = literal.find(' ');
  // "<a href=x>" gives the stem "<a>", while "<br>" stays whole.
  std::string stem = space == std::string::npos ? literal : literal.substr(0, space) + ">";
  token->morph_data.emplace_back("Markup", stem, 1.0);
}

void first_token_check_and_set_memento_flag(AddMorphdataMemento& memento, Token* token) {
  // Punctuation before the first word leaves the sentence start open.
  if (memento.at_start && !memento.first_word && !is_punctuation(token)) memento.first_word = true;
}

void first_token_check_and_set_property(AddMorphdataMemento& memento, Token* token) {
  if (!memento.first_word) return;
  token->properties.insert("init-token");
  memento.at_start = false;
  memento.first_word = false;
}

void fix_sentence_with_invalid_start_token(AddMorphdataMemento& memento, Token* token) {
  if (token->literal == ":") memento.at_start = true;
}

}  // namespace qor
