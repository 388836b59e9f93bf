/*
 * Keeps each engine's loaded plugins and sends them document notices. copy_entries snapshots a
 * collection under global_plugin_mutex, so that each round calls plugins without holding the
 * mutex; release_document and set_document_property walk that snapshot. The collection's
 * destructor shuts every distinct plugin object down once, and generate_plugin_filename finds a
 * plugin's shared library in a folder.
 */
#include "document/plugins.h"

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "document/blackboard.h"
#include "document/engine_interface.h"
#include "document/plugin_calls.h"
#include "foundation/logging.h"
#include "zentak/exception.h"

namespace qor {
namespace plugins {
namespace {

using Entries = std::vector<std::pair<std::string, std::shared_ptr<zentak::plugins::API>>>;

// A copy of the entries, so that a round calls plugins without holding the
// lock that lookups in other threads need.
Entries copy_entries(EngineInterface const& engine) {
  // The shared_ptr keeps the collection alive while it is copied; an engine without one gives an
  // empty round.
  std::shared_ptr<PluginCollection> const collection = engine.get_plugins_ptr();
  if (collection == nullptr) return {};
  std::lock_guard<std::mutex> const lock(global_plugin_mutex);
  // Copying the handles keeps every plugin of the snapshot loaded until the round ends.
  return Entries(collection->plugins.begin(), collection->plugins.end());
}

qor_exception cleared_record() {
  qor_exception error;
  error.code = 0;
  error.message[0] = '\0';
  return error;
}

}  // namespace

std::mutex global_plugin_mutex;

std::shared_ptr<zentak::plugins::API> const& empty_plugin() {
  // A function-local static, so the returned reference stays valid for the whole process.
  static std::shared_ptr<zentak::plugins::API> const empty;
  return empty;
}

PluginCollection::~PluginCollection() {
  std::set<zentak::plugins::API*> shut_down;
  for (auto const& entry : plugins) {
    // Deduplicates by object address: "python" and its alias share one object, so the second
    // insert fails and that entry is skipped.
    if (entry.second == nullptr || !shut_down.insert(entry.second.get()).second) continue;
    qor_exception error = cleared_record();
    entry.second->shutdown(&error);
    // The catch is per plugin, so the destructor never throws and later plugins are still shut
    // down.
    try {
      zentak::common::handle_exception(error);
    } catch (std::exception const& failure) {
      wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
        out << "[PLUGIN]:shutdown of " << entry.first << " failed: " << failure.what();
      });
    }
  }
  // The handles are dropped only after every shutdown has run.
  plugins.clear();
}

std::string generate_plugin_filename(std::string const& folder, std::string const& name) {
  namespace fs = std::filesystem;
  // Example: "python" looks for "<folder>/_zentak.so" and "foo" for "<folder>/foo.so".
  std::string const stem = name == "python" ? "_zentak" : name;
  fs::path const candidate = fs::path(folder) / (stem + ".so");
  std::error_code ignored;
  // Whatever is at the name is the plugin's file, a dangling link included,
  // so that loading it reports what it is.
  if (fs::exists(fs::symlink_status(candidate, ignored))) return candidate.string();
  std::string const prefix = stem + "_plugin";
  std::string found;
  // Without an error_code an unlistable folder throws; listing order is unspecified, so among
  // "foo_plugin_a.so" and "foo_plugin_b.so" the one listed last wins.
  for (fs::directory_entry const& entry : fs::directory_iterator(folder)) {
    std::string const file_name = entry.path().filename().string();
    if (entry.is_regular_file(ignored) && entry.path().extension() == ".so" &&
        file_name.compare(0, prefix.size(), prefix) == 0) {
      found = entry.path().string();
    }
  }
  return !found.empty() && fs::exists(found, ignored) ? found : std::string();
}

void release_document(EngineInterface const& engine) {
  for (auto const& entry : copy_entries(engine)) {
    // The "python" entry is skipped, so its aliased plugin is told once under its other name.
    if (entry.first == "python" || entry.second == nullptr) continue;
    qor_exception error = cleared_record();
    entry.second->release_document(&error);
    // Throws at the first reported error, so plugins later in the snapshot are not told.
    zentak::common::handle_exception(error);
  }
}

void release_document(Blackboard& blackboard) {
  // Done before the notices, which may throw, so the context is forgotten even when a plugin
  // fails.
  forget_match_context(blackboard);
  if (blackboard.engine() != nullptr) release_document(*blackboard.engine());
}

void set_document_property(Blackboard& blackboard, std::string const& key,
                           std::string const& value) {
  if (blackboard.engine() == nullptr) return;
  for (auto const& entry : copy_entries(*blackboard.engine())) {
    if (entry.second == nullptr) continue;
    qor_exception error = cleared_record();
    entry.second->set_document_property(key.c_str(), value.c_str(), &error);
    zentak::common::handle_exception(error);
  }
}

}  // namespace plugins
}  // namespace qor
