// Domain lexicon lookup: the lexicons of every domain file of a pipeline,
// looked up over the document's text streams before any rule runs. Every
// hit whose two ends fall on token boundaries of its stream, within one
// sentence, is inserted through the document's concept inserter with the
// rule id "lexicon:" + the domain file's path.
//
// Debug flags of the document: "streams" prints the streams built,
// "stream_lookup" prints them and every lookup and result.

#ifndef ZENTAK_DOMAIN_LEXICON_LOOKUP_H_
#define ZENTAK_DOMAIN_LEXICON_LOOKUP_H_

#include <memory>
#include <string>
#include <vector>

namespace qor {

class Blackboard;
class DomainFacade;
class Token;

// Looks the lexicons of the document's domain files (Blackboard::
// domain_files) up, each domain at most once per document. Returns false,
// having changed nothing, when no domain file has a lexicon. A token at
// which no lexicon answered and that has the property "nf" gains "nf-lex";
// one at which some lexicon answered loses it. Errors of the inserter and
// of queued rule functions propagate.
bool all_domains_lexicon_lookup(Blackboard& blackboard);

// Builds, in the document's stream table, every stream that a lexicon of
// `domain` reads and that is not built yet.
void create_lookup_stream(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& domain);

// The labels of the first lexicon that knows the token, asked with its
// literal, then its normalised literal, then each reading's stem; empty
// when none does. Inserts nothing and reads no stream.
std::vector<std::string> lexicon_lookup(Blackboard& blackboard, Token* token);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_LEXICON_LOOKUP_H_
