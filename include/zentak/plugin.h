/*
 * The interface a plugin library implements. A plugin is a shared library
 * that exports one object of a class derived from zentak::plugins::API under
 * the symbol name "plugin"; the engine loads it on first use, calls init with
 * the engine options and keeps it until the engine ends.
 *
 * Every operation is noexcept: a plugin reports a failure by setting the
 * error record's code (see qor_exception in zentak/api.h) and message, which
 * the engine turns into an exception once the operation has returned. A text
 * returned by the four calling operations belongs to the plugin until the
 * engine hands it back through release_string.
 */

#ifndef ZENTAK_PLUGIN_H_
#define ZENTAK_PLUGIN_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zentak/api.h"

namespace qor {
class Blackboard;
class Concept;
struct SentenceInfo;
}  // namespace qor

namespace zentak {
namespace plugins {

/* One argument of a plugin function; owns nothing. */
struct DataObject {
  /* 1: `value` is NUL-terminated UTF-8 text. */
  std::int32_t type;
  /* Valid for the duration of the call. */
  char const* value;
};

/* Where in which document a rule called the plugin function: the pointers
 * that the plugin C API takes. Any of them may be null; all are valid only
 * during the set_plugin_context call and the call that follows it. */
struct PluginContext {
  qor::Blackboard* blackboard;
  qor::SentenceInfo* sentence;
  /* The outermost capture of the match that holds `concept`. */
  qor::Concept* top_concept;
  qor::Concept* concept;
};

/* The slot order of these operations is the binary interface with plugins
 * built separately: append new operations, never reorder. */
class API {
 public:
  /* `options` is the engine options as JSON text. False: not ready; the
   * engine drops the plugin. */
  virtual bool init(char const* options, qor_exception* error) noexcept = 0;
  /* The calling operations: the function `function` of `module` with the
   * arguments. Return a NUL-terminated text allocated by the plugin, or
   * null. */
  virtual char* open_document(char const* module, char const* function,
                              std::vector<DataObject> const& arguments, qor_exception* error) noexcept = 0;
  virtual char* close_document(char const* module, char const* function,
                               std::vector<DataObject> const& arguments, qor_exception* error) noexcept = 0;
  virtual char* call(char const* module, char const* function, std::vector<DataObject> const& arguments,
                     qor_exception* error) noexcept = 0;
  virtual char* trigger(char const* module, char const* function, std::vector<DataObject> const& arguments,
                        qor_exception* error) noexcept = 0;
  /* A document the plugin may have kept state for has been released. */
  virtual void release_document(qor_exception* error) noexcept = 0;
  /* Frees a text returned by a calling operation. */
  virtual void release_string(char* text) noexcept = 0;
  virtual void shutdown(qor_exception* error) noexcept = 0;
  /* Valid only during the call that follows. */
  virtual void set_plugin_context(PluginContext const* context) noexcept = 0;
  virtual void set_document_property(char const* key, char const* value, qor_exception* error) noexcept = 0;

 protected:
  /* The engine never deletes a plugin object: the library owns it. */
  ~API() = default;
};

/* Plugins are built apart from the library: these layouts are fixed. */
static_assert(sizeof(DataObject) == 16 && offsetof(DataObject, value) == 8, "DataObject layout");
static_assert(sizeof(PluginContext) == 32 && offsetof(PluginContext, blackboard) == 0 &&
                  offsetof(PluginContext, sentence) == 8 && offsetof(PluginContext, top_concept) == 16 &&
                  offsetof(PluginContext, concept) == 24,
              "PluginContext layout");

}  // namespace plugins
}  // namespace zentak

static_assert(sizeof(qor_exception) == 1028 && offsetof(qor_exception, message) == 4, "qor_exception layout");

#endif /* ZENTAK_PLUGIN_H_ */
