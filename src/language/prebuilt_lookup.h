// Re-lookup of a document that arrives already analysed (JSON input): its
// sentences, tokens and readings stay as they came, and only the tokens that
// one of the language's lookup conditions (language/lookup_condition.h)
// selects are looked up again through the main chain, by the condition's
// text, their new readings replacing or joining the old ones.
//
// A token the lexicon now knows loses "nf" and gains the property named by
// the language's configuration file (LanguageModule::config_file). A token
// still unknown keeps its readings; one left without any reading gets
// ("Punct" for one punctuation character, "Prop-Std" for another capital
// character, else "Nn-Std", with its literal as stem and weight 1.0) and
// "nf". A sentence in which the plain lookup gave some token two or more
// labels is tagged again by the hidden-Markov tagger, when the language has
// a model and the document's option "hmm" (default true) is on.
//
// Errors of the chains, of decoding the text looked up and of the tagger
// propagate.

#ifndef ZENTAK_LANGUAGE_PREBUILT_LOOKUP_H_
#define ZENTAK_LANGUAGE_PREBUILT_LOOKUP_H_

namespace qor {

class Blackboard;
class Sentence;

// Every sentence of the document, after the lookup cache is cleared;
// nothing without a main chain.
void additional_dictionary_lookup_information(Blackboard& blackboard);
// One sentence (sentences nested among its members included).
void additional_morphdata(Blackboard& blackboard, Sentence& sentence);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_PREBUILT_LOOKUP_H_
