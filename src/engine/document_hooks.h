// The plugin hooks around the analysis of one document: the plugin function
// named by the document option "open_document" may decline a document, the
// one named by "close_document" learns that it is done. Each receives one
// text argument, the document option "id" ("none" without one). Nothing is
// called when the analyzer does not allow plugins. The hooks store no match
// context: the plugin sees the one stored last in the thread.

#ifndef ZENTAK_ENGINE_DOCUMENT_HOOKS_H_
#define ZENTAK_ENGINE_DOCUMENT_HOOKS_H_

namespace qor {

class Blackboard;

// False when the plugin replied exactly "false": the document is to be
// skipped. Errors of the call pass through.
bool open_document(Blackboard& blackboard);
// The reply is ignored; errors of the call pass through.
void close_document(Blackboard& blackboard);

}  // namespace qor

#endif  // ZENTAK_ENGINE_DOCUMENT_HOOKS_H_
