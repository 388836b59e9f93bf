// A plugin for the tests, built against the public headers and linked with
// libzentak.so, the library whose plugin C API it calls. What a
// calling operation does depends on the function name:
//
//   echo       returns the first argument ("" without one)
//   null       returns null
//   empty      returns ""
//   context    returns the context pointers last handed over in this thread
//   throw      its own code throws "boom": reported as code 3, returns "thrown"
//   error<n>   returns "error<n>" and reports code n with the message "boom"
//   seen       through the plugin C API, takes the literals of the context's
//              concept up to its end marker and adds them to the context's
//              top concept as "seen"; returns the concept's URI, a blank
//              and that text
//   other      returns the function name ("false", "False", "warmup", ...)
//
// init reads the engine options: "testplug_init" "false" makes it decline,
// "error" makes it report code 5 "bad"; "testplug_shutdown" "error" makes
// shutdown report code 1. Every operation is written to a journal that the
// tests read through testplug_journal.
//
// Two libraries are built from this file and may be loaded together with
// global symbol visibility: everything but the exported names stays hidden,
// so neither binds to the other's state.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "zentak/plugin.h"
#include "zentak/plugin_api.h"

#define TESTPLUG_EXPORT __attribute__((visibility("default")))

#ifdef TESTPLUG_NEEDS_SYMBOL
// Defined only by the library built with TESTPLUG_DEFINES_SYMBOL.
extern "C" int testplug_symbol();
#endif
#ifdef TESTPLUG_NEEDS_HELPER
// Defined by libtesthelper.so (test_helper.cc).
extern "C" int testhelper_value();
#endif

namespace {

std::mutex journal_mutex;
std::vector<std::string> journal;
std::string options_seen;

void note(std::string const& line) {
  std::lock_guard<std::mutex> const lock(journal_mutex);
  journal.push_back(line);
}

std::string pointers(zentak::plugins::PluginContext const& context) {
  char text[128];
  std::snprintf(text, sizeof text, "%p %p %p %p", static_cast<void*>(context.blackboard),
                static_cast<void*>(context.sentence), static_cast<void*>(context.top_concept),
                static_cast<void*>(context.concept));
  return text;
}

thread_local zentak::plugins::PluginContext last_context = {};

std::string seen(zentak::plugins::PluginContext const& context) {
  auto* const call = reinterpret_cast<zentak_plugin_annotation*>(context.concept);
  auto* const top = reinterpret_cast<zentak_plugin_annotation*>(context.top_concept);
  std::string const text =
      zentak_plugin_range_literal(call, zentak_plugin_concept_get_end(call), " ");
  zentak_plugin_concept_add_attribute(top, "seen", text.c_str());
  return std::string(zentak_plugin_concept_uri(call)) + " " + text;
}

void report(qor_exception* error, int code, char const* message) {
  error->code = code;
  std::snprintf(error->message, sizeof error->message, "%s", message);
}

char* copy(std::string const& text) {
  char* result = new char[text.size() + 1];
  std::memcpy(result, text.c_str(), text.size() + 1);
  return result;
}

bool option_is(char const* key, char const* value) {
  std::string const wanted = std::string("\"") + key + "\":\"" + value + "\"";
  return options_seen.find(wanted) != std::string::npos;
}

char* respond(char const* operation, char const* module, char const* function,
              std::vector<zentak::plugins::DataObject> const& arguments, qor_exception* error) {
  std::string line = std::string(operation) + " " + module + "::" + function + "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i != 0) line += ",";
    line += std::to_string(arguments[i].type) + ":" + arguments[i].value;
  }
  note(line + ")");
  std::string const name = function;
  if (name == "echo") return copy(arguments.empty() ? "" : arguments[0].value);
  if (name == "null") return nullptr;
  if (name == "empty") return copy("");
  if (name == "context") return copy(pointers(last_context));
  if (name == "seen") return copy(seen(last_context));
  if (name == "throw") {
    try {
      throw std::runtime_error("boom");
    } catch (std::exception const& failure) {
      report(error, 3, failure.what());
    }
    return copy("thrown");
  }
  if (name.compare(0, 5, "error") == 0) {
    report(error, std::stoi(name.substr(5)), "boom");
    return copy(name);
  }
  return copy(name);
}

}  // namespace

namespace testplug {

class TestPlugin : public zentak::plugins::API {
 public:
  bool init(char const* options, qor_exception* error) noexcept override {
    note(std::string("init ") + options);
    std::lock_guard<std::mutex> const lock(journal_mutex);
    options_seen = options;
#ifdef TESTPLUG_NEEDS_SYMBOL
    if (testplug_symbol() != 42) return false;
#endif
#ifdef TESTPLUG_NEEDS_HELPER
    if (testhelper_value() != 42) return false;
#endif
    if (option_is("testplug_init", "error")) report(error, 5, "bad");
    return !option_is("testplug_init", "false");
  }
  char* open_document(char const* module, char const* function,
                      std::vector<zentak::plugins::DataObject> const& arguments,
                      qor_exception* error) noexcept override {
    return respond("open_document", module, function, arguments, error);
  }
  char* close_document(char const* module, char const* function,
                       std::vector<zentak::plugins::DataObject> const& arguments,
                       qor_exception* error) noexcept override {
    return respond("close_document", module, function, arguments, error);
  }
  char* call(char const* module, char const* function,
             std::vector<zentak::plugins::DataObject> const& arguments,
             qor_exception* error) noexcept override {
    return respond("call", module, function, arguments, error);
  }
  char* trigger(char const* module, char const* function,
                std::vector<zentak::plugins::DataObject> const& arguments,
                qor_exception* error) noexcept override {
    return respond("trigger", module, function, arguments, error);
  }
  void release_document(qor_exception*) noexcept override { note("release_document"); }
  void release_string(char* text) noexcept override {
    note(std::string("release_string ") + text);
    delete[] text;
  }
  void shutdown(qor_exception* error) noexcept override {
    note("shutdown");
    // Engines on other threads may be starting, and init writes the options.
    std::lock_guard<std::mutex> const lock(journal_mutex);
    if (option_is("testplug_shutdown", "error")) report(error, 1, "cannot shut down");
  }
  void set_plugin_context(zentak::plugins::PluginContext const* context) noexcept override {
    last_context = *context;
    note("set_plugin_context " + pointers(*context));
  }
  void set_document_property(char const* key, char const* value, qor_exception*) noexcept override {
    note(std::string("set_document_property ") + key + "=" + value);
  }
};

}  // namespace testplug

extern "C" {

TESTPLUG_EXPORT testplug::TestPlugin plugin;

// A copy of the journal, then the journal is emptied when `clear`.
TESTPLUG_EXPORT void testplug_journal(std::vector<std::string>* out, bool clear) {
  std::lock_guard<std::mutex> const lock(journal_mutex);
  *out = journal;
  if (clear) journal.clear();
}

#ifdef TESTPLUG_DEFINES_SYMBOL
TESTPLUG_EXPORT int testplug_symbol() { return 42; }
#endif

}  // extern "C"
