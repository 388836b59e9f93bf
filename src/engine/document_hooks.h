// The plugin hooks around the analysis of one document: a plugin named by
// the document option "open_document" may decline a document, one named by
// "close_document" learns that it is done.
//
// Plugin calls are not wired in yet: every document is accepted and closing
// calls nothing, as for a document without these options.

#ifndef ZENTAK_ENGINE_DOCUMENT_HOOKS_H_
#define ZENTAK_ENGINE_DOCUMENT_HOOKS_H_

namespace qor {

class Blackboard;

// False when the document is to be skipped.
bool open_document(Blackboard& blackboard);
void close_document(Blackboard& blackboard);

}  // namespace qor

#endif  // ZENTAK_ENGINE_DOCUMENT_HOOKS_H_
