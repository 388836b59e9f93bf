// Rule functions that keep state for the rest of the document rather than
// change concepts: mementos ("zek::set_memento", "zek::has_memento"),
// document metadata ("zek::set_metadata") and dates
// ("zek::set_document_date", "zek::resolve_date", which call the plugin
// functions that the analyzer options "set_document_date_function" and
// "resolve_date_function" name). The bookkeeping attributes "_rule" and
// "_domain" of a call are never taken for mementos or conditions.

#ifndef ZENTAK_MATCHING_DOCUMENT_STATE_FUNCTIONS_H_
#define ZENTAK_MATCHING_DOCUMENT_STATE_FUNCTIONS_H_

#include <string>

#include "document/context.h"

namespace qor {

// Records each attribute of the call as a memento at the call's begin
// offset, creating the document's store first.
struct SetMementoHandler {
  std::string operator()(runtime::Context const& context) const;
};

// Once some memento exists: when every attribute of the call but "concept"
// is in force at the call's begin offset, inserts the concept that
// "concept" names over the call's span (rule id "memento"), marked for
// export.
struct HasMementoHandler {
  std::string operator()(runtime::Context const& context) const;
};

// Appends each own attribute value of the call to the document metadata
// under its key and marks the call deleted.
struct SetMetaDataHandler {
  std::string operator()(runtime::Context const& context) const;
};

// Hands the document's date settings ("document_date",
// "document_date_format", "date_order", "initial_date", from the options)
// to the plugins, each once per document, opening the date plugin's
// document first.
void set_arguments(runtime::Context const& context);

// Triggers the document-date plugin function and appends its reply to the
// metadata "document_date"; returns the reply.
struct SetDocumentDateAttHandler {
  std::string operator()(runtime::Context const& context) const;
};

// Triggers the date-resolving plugin function with the call as match
// context.
struct ResolveDateAttHandler {
  std::string operator()(runtime::Context const& context) const;
};

}  // namespace qor

#endif  // ZENTAK_MATCHING_DOCUMENT_STATE_FUNCTIONS_H_
