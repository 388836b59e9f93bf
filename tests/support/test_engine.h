// An engine, a language module and a plugin for tests of documents: the
// engine hands out one prepared language module and one plugin collection,
// and the plugin records the notices and trigger calls it receives.

#ifndef ZENTAK_TESTS_SUPPORT_TEST_ENGINE_H_
#define ZENTAK_TESTS_SUPPORT_TEST_ENGINE_H_

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/engine_interface.h"
#include "document/plugin_calls.h"
#include "document/plugins.h"
#include "foundation/options.h"
#include "foundation/regex.h"
#include "language/language_module.h"

namespace zentak_test {

// Counts release_document and reports the error it is given; records every
// trigger call as "module::function(argument,...)" and answers it with
// `trigger_reply` (when it is unset, the entry of `replies` under
// "module::function", else "inst::check_instance" answers "k:" + its
// argument, or "false" for "nobody"; no text when it returns ""), reporting
// `trigger_error_code` with `error_message`. The function "boom" fails
// with code 1 and the message "boom failed" unless another error is set.
// Call answers from `call_replies` and records its calls the same way.
// The records are locked, so documents on many threads may share it.
class TestPlugin final : public zentak::plugins::API {
 public:
  bool init(char const*, qor_exception*) noexcept override { return true; }
  char* open_document(char const*, char const*, std::vector<zentak::plugins::DataObject> const&,
                      qor_exception*) noexcept override {
    return nullptr;
  }
  char* close_document(char const*, char const*, std::vector<zentak::plugins::DataObject> const&,
                       qor_exception*) noexcept override {
    return nullptr;
  }
  char* call(char const* module, char const* function,
             std::vector<zentak::plugins::DataObject> const& arguments,
             qor_exception*) noexcept override {
    std::string const name = std::string(module) + "::" + function;
    std::lock_guard<std::mutex> lock(records_mutex);
    calls.push_back(record(name, arguments));
    auto const found = call_replies.find(name);
    if (found == call_replies.end() || found->second.empty()) return nullptr;
    return strdup(found->second.c_str());
  }
  char* trigger(char const* module, char const* function,
                std::vector<zentak::plugins::DataObject> const& arguments,
                qor_exception* error) noexcept override {
    std::string const name = std::string(module) + "::" + function;
    {
      std::lock_guard<std::mutex> lock(records_mutex);
      triggers.push_back(record(name, arguments));
      contexts.push_back(qor::plugins::get_match_context().concept);
    }
    if (trigger_error_code != 0) {
      error->code = trigger_error_code;
      std::strcpy(error->message, error_message.c_str());
    } else if (std::strcmp(function, "boom") == 0) {
      error->code = 1;
      std::strcpy(error->message, "boom failed");
    }
    std::string reply;
    auto const fixed = replies.find(name);
    if (trigger_reply) {
      reply = trigger_reply(arguments);
    } else if (fixed != replies.end()) {
      reply = fixed->second;
    } else if (name == "inst::check_instance" && arguments.size() == 1) {
      std::string const text = arguments[0].value;
      reply = text == "nobody" ? "false" : "k:" + text;
    }
    return reply.empty() ? nullptr : strdup(reply.c_str());
  }
  void release_document(qor_exception* error) noexcept override {
    ++releases;
    if (error_code != 0) {
      error->code = error_code;
      std::strcpy(error->message, error_message.c_str());
    }
  }
  void release_string(char* text) noexcept override {
    ++strings_released;
    std::free(text);
  }
  void shutdown(qor_exception*) noexcept override {}
  void set_plugin_context(zentak::plugins::PluginContext const*) noexcept override {}
  // Records "key=value".
  void set_document_property(char const* key, char const* value, qor_exception*) noexcept override {
    std::lock_guard<std::mutex> lock(records_mutex);
    properties.push_back(std::string(key) + "=" + value);
  }

  // "module::function(argument,...)".
  static std::string record(std::string const& name,
                            std::vector<zentak::plugins::DataObject> const& arguments) {
    std::string text = name + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      text += (i == 0 ? "" : ",") + std::string(arguments[i].value);
    }
    return text + ")";
  }

  // The records, read once the calls are over.
  std::vector<std::string> calls_made() const {
    std::lock_guard<std::mutex> lock(records_mutex);
    return calls;
  }

  std::atomic<int> releases{0};
  int error_code = 0;
  int trigger_error_code = 0;
  std::string error_message;
  std::function<std::string(std::vector<zentak::plugins::DataObject> const&)> trigger_reply;
  std::map<std::string, std::string> replies;
  std::vector<std::string> triggers;
  // The concept of the calling thread's match context at each trigger.
  std::vector<qor::Concept const*> contexts;
  std::vector<std::string> properties;
  // Replies of call by "module::function"; none for other functions.
  std::map<std::string, std::string> call_replies{
      {"inst::get_instances", R"(["Person",3,"City"])"},
      {"inst::get_instance", R"({"name":"x","rank":2})"}};
  // Every call, as recorded for triggers.
  std::vector<std::string> calls;
  // Guards triggers and calls: documents on many threads call at once.
  mutable std::mutex records_mutex;
  std::atomic<int> strings_released{0};
};

// A language module whose tokenizer is ICU's word iterator for English.
inline std::shared_ptr<qor::LanguageModule> make_language_module(std::string const& name) {
  auto module = std::make_shared<qor::LanguageModule>();
  module->name = name;
  module->data = std::make_shared<qor::LanguageModuleData>();
  module->data->config =
      std::make_shared<nlohmann::json>(nlohmann::json{{"tokenizer_locale", "en"}});
  return module;
}

// Hands out modules made by make_language_module and one plugin collection;
// every other operation is outside what document tests exercise and throws
// std::logic_error naming it.
class TestEngine : public qor::EngineInterface {
 public:
  TestEngine() : plugins(std::make_shared<qor::plugins::PluginCollection>()) {}

  // Records the options and returns a module named by their "language".
  std::shared_ptr<qor::LanguageModule> get_language_module(
      std::shared_ptr<qor::IOptions> const& options) const override {
    ++requests;
    return make_language_module(options != nullptr ? options->get("language") : std::string());
  }
  std::shared_ptr<qor::LanguageModule> get_language_module(std::string const&) const override {
    unused("get_language_module");
  }
  qor::DomainCollection get_domains(std::string const&, bool) const override {
    unused("get_domains");
  }
  std::string get_domain_filename(std::string const&) const override {
    unused("get_domain_filename");
  }
  qor::plugins::PluginCollection* get_plugins() const override { return plugins.get(); }
  std::shared_ptr<qor::plugins::PluginCollection> get_plugins_ptr() const override {
    return plugins;
  }
  // The entry of the collection, loading nothing.
  std::shared_ptr<zentak::plugins::API> const& get_plugin(std::string const& name) const override {
    auto const found = plugins->plugins.find(name);
    return found != plugins->plugins.end() ? found->second : qor::plugins::empty_plugin();
  }
  void release_domains() override { unused("release_domains"); }
  bool release_language(std::string const&) override { unused("release_language"); }
  bool release_domain(std::string const&) override { unused("release_domain"); }
  bool purge_domains(std::string const&) override { unused("purge_domains"); }
  void init_plugins() override { unused("init_plugins"); }
  std::string property(std::string const&) const override { unused("property"); }
  std::string info() const override { unused("info"); }
  std::string languages() const override { unused("languages"); }
  std::shared_ptr<qor::afst::AFst> get_language_identifier_data() const override {
    unused("get_language_identifier_data");
  }
  void check_language_purge() const override { unused("check_language_purge"); }
  void check_language_file(std::string const&) const override { unused("check_language_file"); }
  void check_domain_purge() const override { unused("check_domain_purge"); }
  qor::Regex get_regex(std::string const&) override { unused("get_regex"); }
  std::mutex& get_mutex() const override { return mutex; }
  bool release_language_no_lock(std::string const&) const override {
    unused("release_language_no_lock");
  }
  bool release_domain_no_lock(std::string const&) const override {
    unused("release_domain_no_lock");
  }

  std::shared_ptr<qor::plugins::PluginCollection> plugins;
  mutable int requests = 0;
  mutable std::mutex mutex;

 private:
  [[noreturn]] static void unused(char const* operation) {
    throw std::logic_error(std::string("TestEngine does not offer ") + operation);
  }
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_TEST_ENGINE_H_
