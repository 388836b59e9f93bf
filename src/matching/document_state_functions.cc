/*
 * Implements the rule functions whose effect outlives the call: mementos kept in a store created
 * on the blackboard on first use, document metadata, and date functions forwarded to plugins.
 * Arguments come from the call concept's attributes through for_each_argument. Before triggering,
 * the date handlers pass the document's date settings to the plugins through set_arguments, which
 * also opens the plugin document once per blackboard.
 */
#include "matching/document_state_functions.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "document/add_concept.h"
#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/attributes.h"
#include "document/blackboard.h"
#include "document/plugin_calls.h"
#include "document/plugins.h"
#include "foundation/options.h"
#include "matching/memento_store.h"

namespace qor {
namespace {

bool is_bookkeeping(std::string const& key) { return key == "_rule" || key == "_domain"; }

// Calls `visit(key, value text)` for the own pairs of the call, then its
// shared pairs, "_rule" and "_domain" left out.
template <typename Visit>
void for_each_argument(Concept const& call, Visit const& visit) {
  for (auto const& [key, value] : call.attributes.attributes) {
    if (!is_bookkeeping(key)) visit(key, to_string(value));
  }
  if (call.attributes.shared_attributes == nullptr) return;
  for (auto const& [key, value] : *call.attributes.shared_attributes) {
    if (!is_bookkeeping(key)) visit(key, to_string(value));
  }
}

// A missing analyzer or missing options both give the default name, so the date handlers always
// have a function to trigger.
std::string analyzer_option(Blackboard const& blackboard, char const* key,
                            char const* default_value) {
  if (blackboard.analyzer == nullptr || blackboard.analyzer->options() == nullptr)
    return default_value;
  return blackboard.analyzer->options()->get(key, default_value);
}

}  // namespace

std::string SetMementoHandler::operator()(runtime::Context const& context) const {
  Concept const* const call = context.concept;
  if (context.blackboard == nullptr || call == nullptr) return std::string();
  Blackboard& blackboard = *context.blackboard;
  // The store is only made when the first memento of a document is set, so HasMementoHandler
  // treats a missing store as no memento at all.
  if (blackboard.memento_store == nullptr) blackboard.memento_store = std::make_shared<MementoStore>();
  MementoStore& store = *blackboard.memento_store;
  // Unlike the check, this records "concept" like any other argument.
  for_each_argument(*call, [&](std::string const& key, std::string const& value) {
    store.add(key, value, call->begin_offset);
  });
  return std::string();
}

std::string HasMementoHandler::operator()(runtime::Context const& context) const {
  Concept* const call = context.concept;
  if (context.blackboard == nullptr || call == nullptr) return std::string();
  Blackboard& blackboard = *context.blackboard;
  if (blackboard.memento_store == nullptr) return std::string();
  MementoStore const& store = *blackboard.memento_store;
  bool ok = true;
  for_each_argument(*call, [&](std::string const& key, std::string const& value) {
    // Once one condition fails, ok stays false and no further lookups run. "concept" is skipped
    // because it names what to insert, not a condition.
    if (ok && key != "concept") ok = store.has(key, value, call->begin_offset);
  });
  // A failed condition and a missing collector both end here without inserting anything.
  if (!ok || blackboard.collector == nullptr) return std::string();
  Concept* const added = (*blackboard.collector)(call, call->end_annotation,
                                                 call->get_attribute("concept"), std::string(),
                                                 nullptr, "memento");
  if (added != nullptr) added->state.set(Concept::import);
  return std::string();
}

std::string SetMetaDataHandler::operator()(runtime::Context const& context) const {
  Concept* const call = context.concept;
  if (context.blackboard == nullptr || call == nullptr) return std::string();
  // Only the own list is read, and without the bookkeeping filter, so "_rule" and "_domain" become
  // metadata too.
  for (auto const& [key, value] : call->attributes.attributes) {
    context.blackboard->set_metadata(key, nlohmann::json(to_string(value)));
  }
  call->state.set(Concept::deleted);
  return std::string();
}

void set_arguments(runtime::Context const& context) {
  // Requires a blackboard; both date handlers return early without one.
  Blackboard& blackboard = *context.blackboard;
  for (char const* key : {"document_date", "document_date_format", "date_order", "initial_date"}) {
    // A key already sent, or already present among the document properties, is left alone, so each
    // key reaches the plugins at most once per document.
    if (blackboard.document_properties_sent.count(key) != 0) continue;
    if (blackboard.document_properties.count(key) != 0) continue;
    IOptions const* const options = blackboard.options_anywhere.get();
    if (options == nullptr || !options->has(key)) continue;
    std::string const& value = blackboard.document_properties[key] = options->get(key);
    plugins::set_match_context(context);
    // The plugin document is opened only when a first key is actually sent, and only once.
    if (!blackboard.plugin_document_open) {
      plugins::trigger(blackboard, "::python::zentak.plugin::open_doc", plugins::Arguments());
      blackboard.plugin_document_open = true;
    }
    plugins::set_document_property(blackboard, key, value);
    blackboard.document_properties_sent.insert(key);
  }
}

std::string SetDocumentDateAttHandler::operator()(runtime::Context const& context) const {
  if (context.blackboard == nullptr) return std::string();
  Blackboard& blackboard = *context.blackboard;
  plugins::set_match_context(context);
  // Settings are sent only while the plugin document is not yet open. When no option holds any
  // date key, the document stays unopened and this check repeats on every call.
  if (!blackboard.plugin_document_open) set_arguments(context);
  std::string const result = plugins::trigger(
      blackboard,
      analyzer_option(blackboard, "set_document_date_function",
                      "::python::zentak.plugin::set_document_date"),
      plugins::Arguments());
  // The reply, empty or not, is stored as "document_date" metadata and also returned.
  blackboard.set_metadata("document_date", nlohmann::json(result));
  return result;
}

std::string ResolveDateAttHandler::operator()(runtime::Context const& context) const {
  if (context.blackboard == nullptr) return std::string();
  Blackboard& blackboard = *context.blackboard;
  // The match context is set after set_arguments, so it holds for the trigger even when no setting
  // was sent.
  if (!blackboard.plugin_document_open) set_arguments(context);
  plugins::set_match_context(context);
  return plugins::trigger(blackboard,
                          analyzer_option(blackboard, "resolve_date_function",
                                          "::python::zentak.plugin::resolve_date"),
                          plugins::Arguments());
}

}  // namespace qor
