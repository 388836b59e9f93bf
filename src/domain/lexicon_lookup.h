// Domain lexicon lookup: the lexicons of every domain file of a pipeline,
// looked up over the document's text streams before any rule runs.

#ifndef ZENTAK_DOMAIN_LEXICON_LOOKUP_H_
#define ZENTAK_DOMAIN_LEXICON_LOOKUP_H_

namespace qor {

class Blackboard;

// Looks the lexicons of the document's domain files up. Looks nothing up
// yet: returns false and leaves the document as it is.
bool all_domains_lexicon_lookup(Blackboard& blackboard);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_LEXICON_LOOKUP_H_
