// Sentence repair at token level, after the dictionary lookup: splits and
// joins sentences where the readings show boundaries the splitter missed.
//
// Not available yet: the sentences are left as they are.

#ifndef ZENTAK_LANGUAGE_SENTENCE_REPAIR_H_
#define ZENTAK_LANGUAGE_SENTENCE_REPAIR_H_

namespace qor {

class Blackboard;

// Repairs every sentence of the document in place.
void fix_sentences(Blackboard* blackboard);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_SENTENCE_REPAIR_H_
