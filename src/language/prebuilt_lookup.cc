/*
 * Looks up again the tokens of a document that arrived already analysed, using the language's
 * lookup conditions and the blackboard's main chain. additional_dictionary_lookup_information
 * clears the lookup cache and passes each top-level sentence to additional_morphdata.
 * additional_morphdata decides whether the sentence is a header and walks it, nested sentences
 * included, with a SentenceRelookup. It then reruns the HMM tagger when a token received two or
 * more labels. SentenceRelookup keeps references into the blackboard's chains, the language's
 * condition list and its config_file text, so it is built anew for each sentence.
 */
#include "language/prebuilt_lookup.h"

#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "document/blackboard.h"
#include "document/lookup_cache.h"
#include "document/token_predicates.h"
#include "language/dictionary_lookup.h"
#include "language/header_detection.h"
#include "language/hmm_tagger.h"
#include "language/language_module.h"
#include "language/lookup_condition.h"
#include "language/reading_import.h"
#include "language/word_case.h"

namespace qor {
namespace {

using Labels = std::vector<std::string>;

bool has_main_chain(Blackboard const& blackboard) {
  return blackboard.morph_data != nullptr && !blackboard.morph_data->lookups.empty();
}

// The walk of one sentence's tokens.
class SentenceRelookup {
 public:
  // With no language data, conditions_ binds to the empty static list, so no condition selects a
  // token and nothing is looked up again. found_property_ refers to the module's config_file text,
  // which lookup inserts as a property.
  SentenceRelookup(Blackboard& blackboard, bool in_header)
      : chains_(*blackboard.morph_data),
        conditions_(blackboard.language_module->data != nullptr
                        ? blackboard.language_module->data->conditions
                        : kNoConditions),
        found_property_(blackboard.language_module->config_file) {
    memento_.in_header = in_header;
  }

  // Whether a token got two or more labels from the plain lookup.
  bool run(zentak::common::RawPtrList<Annotation>& members) {
    for (Annotation& member : members) {
      if (member.type == Annotation::kToken) {
        lookup(static_cast<Token&>(member));
      } else if (member.type == Annotation::kSentence) {
        // Nested sentences share this walker's state, so their multi-label results also set
        // changed_.
        run(static_cast<Sentence&>(member).annotations);
      }
    }
    return changed_;
  }

 private:
  static LookupConditions const kNoConditions;

  void lookup(Token& token);
  // The case variants of step 6; whether one found a label.
  bool lookup_variants(Token& token, std::string const& text,
                       LookupConditionInterface const& condition);
  void add_default_reading(Token& token);

  core::MorphData const& chains_;
  LookupConditions const& conditions_;
  std::string const& found_property_;
  AddMorphdataMemento memento_;
  bool changed_ = false;
};

// The empty list is static because conditions_ may refer to it after the constructor returns.
LookupConditions const SentenceRelookup::kNoConditions;

void SentenceRelookup::lookup(Token& token) {
  LookupConditionInterface const* condition = get_condition(conditions_, token);
  if (condition == nullptr) return;
  // A copy: the action may clear the reading whose stem is looked up.
  std::string const text = condition->text(token);
  Labels results = chains_.first(text);
  // After an opening quote, a capitalised word is also tried with a lowered first letter. Example:
  // "The" adds first("the"), or else others("The"), or else others("the"), merged into the first
  // results.
  if (is_open_quote(token.prev) && word_case::first_is_upper(text)) {
    std::string const lowered = word_case::lower_first(text);
    Labels variant = chains_.first(lowered);
    if (variant.empty()) variant = chains_.others(text);
    if (variant.empty()) variant = chains_.others(lowered);
    merge_lookup_results(results, variant);
  }
  append_afst_results_token_obj(token, results, *condition);
  bool found = !results.empty();
  if (found) {
    // Only results with two or more labels mark the sentence for the HMM tagger.
    if (results.size() >= 2) changed_ = true;
  } else {
    found = lookup_variants(token, text, *condition);
    // When nothing was found and the token still has readings, they and its properties stay as
    // they were.
    if (!found && !token.morph_data.empty()) return;
  }
  // A successful lookup replaces the property "nf" with the config_file text.
  if (found) {
    token.properties.erase("nf");
    token.properties.insert(found_property_);
  }
  // A token left without readings, for example one cleared by an overwrite, gets a default
  // reading.
  if (token.morph_data.empty()) add_default_reading(token);
}

bool SentenceRelookup::lookup_variants(Token& token, std::string const& text,
                                       LookupConditionInterface const& condition) {
  // In a header, a capitalised text longer than one byte is tried with a lowered first letter.
  // This step assigns its results, with no condition passed.
  if (memento_.in_header && text.size() > 1 && word_case::first_is_upper(text)) {
    Labels const results = chains_.first(word_case::lower_first(text));
    assign_afst_results_token_obj(token, results);
    if (!results.empty()) return true;
  }
  // Example: for an all-capitals "NASA", first("Nasa") and first("nasa") are merged. When both are
  // empty, others("nasa") is tried.
  if (token.properties.count("all-cap") != 0 && token.literal.size() > 1) {
    std::string const lowered = word_case::lower_all(text);
    Labels results = chains_.first(word_case::upper_first(lowered));
    merge_lookup_results(results, chains_.first(lowered));
    append_afst_results_token_obj(token, results, condition);
    if (results.empty()) {
      results = chains_.others(lowered);
      append_afst_results_token_obj(token, results, condition);
    }
    if (!results.empty()) return true;
  }
  // The last attempt uses the other chains on the text unchanged.
  Labels const results = chains_.others(text);
  append_afst_results_token_obj(token, results, condition);
  return !results.empty();
}

void SentenceRelookup::add_default_reading(Token& token) {
  std::string const& literal = token.literal;
  char const* pos = "Nn-Std";
  // Only single-character literals can get a reading other than Nn-Std: Punct for punctuation,
  // Prop-Std for a character marked all-cap or init-cap.
  if (word_case::is_one_char(literal)) {
    if (u_ispunct(static_cast<UChar32>(word_case::first_char(literal)))) {
      pos = "Punct";
    } else if (token.properties.count("all-cap") != 0 || token.properties.count("init-cap") != 0) {
      pos = "Prop-Std";
    }
  }
  token.morph_data.emplace_back(pos, literal, 1.0);
  token.properties.insert("nf");
}

}  // namespace

void additional_dictionary_lookup_information(Blackboard& blackboard) {
  if (!has_main_chain(blackboard)) return;
  // The cache is cleared once for the whole document, before any sentence is looked up again.
  if (blackboard.lookup_cache != nullptr) blackboard.lookup_cache->clear();
  for (Annotation& annotation : *blackboard.annotations) {
    if (annotation.type == Annotation::kSentence) {
      additional_morphdata(blackboard, static_cast<Sentence&>(annotation));
    }
  }
}

void additional_morphdata(Blackboard& blackboard, Sentence& sentence) {
  if (!has_main_chain(blackboard) || blackboard.language_module == nullptr) return;
  bool const in_header = is_header(blackboard, sentence.annotations);
  bool const changed = SentenceRelookup(blackboard, in_header).run(sentence.annotations);
  // The "hmm" option defaults to true, and the tagger reruns only for a sentence whose lookup
  // produced ambiguity.
  if (changed && blackboard.options_anywhere->get_bool("hmm", true) &&
      core::hmm::can_execute(blackboard)) {
    core::hmm::sentence(blackboard, sentence);
  }
}

}  // namespace qor
