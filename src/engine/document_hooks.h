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

// A document between its two hooks, so that a plugin sees every document it
// let open closed again, however the analysis ends:
//
//   OpenDocument document(blackboard);
//   if (!document.accepted()) return false;
//   ...analysis...
//   document.close();
//
// Construction calls the open hook (its errors pass through, and the
// document is then not open). The close hook runs once: at close(), whose
// errors pass through, or, when an error left the analysis before that, at
// destruction, where its errors are logged and dropped so that the first
// error is the one reported.
class OpenDocument {
 public:
  explicit OpenDocument(Blackboard& blackboard);
  ~OpenDocument();

  OpenDocument(OpenDocument const&) = delete;
  OpenDocument& operator=(OpenDocument const&) = delete;

  // False when the open hook declined the document; it is not closed then.
  bool accepted() const { return accepted_; }
  // Calls the close hook unless it ran already or the document was declined.
  void close();

 private:
  Blackboard& blackboard_;
  bool const accepted_;
  bool closed_ = false;
};

}  // namespace qor

#endif  // ZENTAK_ENGINE_DOCUMENT_HOOKS_H_
