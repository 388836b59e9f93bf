// Dictionary lookup of a document's sentences: every token gets its
// readings through the language's lookup chains.
//
// Not available yet: the document is left as it is.

#ifndef ZENTAK_LANGUAGE_DICTIONARY_LOOKUP_H_
#define ZENTAK_LANGUAGE_DICTIONARY_LOOKUP_H_

namespace qor {

class Blackboard;

// Looks up the tokens of every sentence of the document.
void add_dictionary_lookup_information(Blackboard& blackboard);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_DICTIONARY_LOOKUP_H_
