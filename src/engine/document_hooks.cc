/*
 * Runs the plugin functions named by the document options "open_document" and "close_document"
 * around one document. call_hook decides whether a hook is called at all and passes the document
 * "id" as argument 1. open_document treats a hook that is not called as acceptance. OpenDocument
 * calls the open hook at construction and the close hook at most once, later.
 */
#include "engine/document_hooks.h"

#include <exception>
#include <string>

#include "document/blackboard.h"
#include "document/plugin_calls.h"
#include "foundation/logging.h"

namespace qor {
namespace {

using Hook = std::string (*)(EngineInterface const&, std::string const&, plugins::Arguments const&);

// The reply of the hook that the document option `key` names; nothing
// (false) when no hook is to be called.
bool call_hook(Blackboard& blackboard, char const* key, Hook hook, std::string& reply) {
  // Any one missing piece skips the hook: plugins disallowed, no options, no such key, or no
  // engine.
  if (!blackboard.allow_plugins() || blackboard.options == nullptr ||
      !blackboard.options->has(key) || blackboard.engine() == nullptr) {
    return false;
  }
  std::string const id = blackboard.options->has("id") ? blackboard.options->get("id") : "none";
  reply = hook(*blackboard.engine(), blackboard.options->get(key), {{1, id.c_str()}});
  return true;
}

}  // namespace

bool open_document(Blackboard& blackboard) {
  std::string reply;
  // With no hook this yields true; a reply of "False" also accepts, since only the exact text
  // "false" declines.
  return !call_hook(blackboard, "open_document", &plugins::open_document, reply) ||
         reply != "false";
}

void close_document(Blackboard& blackboard) {
  std::string ignored;
  call_hook(blackboard, "close_document", &plugins::close_document, ignored);
}

OpenDocument::OpenDocument(Blackboard& blackboard)
    : blackboard_(blackboard), accepted_(open_document(blackboard)) {}

OpenDocument::~OpenDocument() {
  // A declined document was never opened, so nothing is closed.
  if (!accepted_ || closed_) return;
  try {
    close_document(blackboard_);
  } catch (std::exception const& error) {
    wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
      out << "[PLUGIN]:close_document failed: " << error.what();
    });
  } catch (...) {
    // Catches everything, since an error escaping a destructor during unwinding would end the
    // program.
    wlog::log(wlog::kRuntime, wlog::kError,
              [](std::ostream& out) { out << "[PLUGIN]:close_document failed"; });
  }
}

void OpenDocument::close() {
  if (!accepted_ || closed_) return;
  // closed_ is set before the call, so a close that throws is not tried again by the destructor.
  closed_ = true;
  close_document(blackboard_);
}

}  // namespace qor
