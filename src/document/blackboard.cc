/*
 * Implements the blackboard's helpers that need more than a field: telling the plugins the
 * document is released, the document id, UTF-16 to byte offset translation, finding a joined
 * hyphen stretch, collecting metadata, per-document lexicon bookkeeping and expanding rule names
 * to their source files.
 */
#include "document/blackboard.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "document/analyzer.h"
#include "document/offset_table.h"
#include "document/plugins.h"
#include "foundation/exception.h"
#include "foundation/logging.h"

namespace qor {

Blackboard::~Blackboard() {
  try {
    // Only std::exception is caught, so a plugin's failure is logged rather than escaping the
    // destructor.
    qor::plugins::release_document(*this);
  } catch (std::exception const& error) {
    wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
      out << "[PLUGIN]:release_document failed: " << error.what();
    });
  }
}

// Asks the analyzer the document was made for, through analyzer_guard, not the one stored last in
// analyzer.
bool Blackboard::allow_plugins() const { return analyzer_guard->analyzer->allow_plugins(); }

std::string Blackboard::id() const {
  std::string const id_option = options_anywhere->get("id");
  if (!id_option.empty()) return id_option;
  // djb2 over the text, which need not carry a terminating zero.
  std::uint64_t hash = 5381;
  // Stops at text_length or at the first zero byte; a null text leaves the start value, so id()
  // gives "5381".
  for (std::size_t i = 0; text != nullptr && i < text_length && text[i] != '\0'; ++i) {
    hash = hash * 33 + static_cast<unsigned char>(text[i]);
  }
  return std::to_string(hash);
}

unsigned Blackboard::get_byte_offset(unsigned offset) const {
  if (offset_table == nullptr) throw Exception("unkown unicode offset mapping");
  return from_unicode_2_utf8_offset(offset_table.get(), offset);
}

JoinedStretch const* Blackboard::joined_stretch_at(std::uint32_t offset) const {
  // upper_bound finds the first stretch beginning after offset, which needs hyphen_joins sorted by
  // begin and not overlapping. With stretches [10,13) and [40,42), offset 12 gives [10,13) and
  // offset 13 gives null.
  auto const after = std::upper_bound(
      hyphen_joins.begin(), hyphen_joins.end(), offset,
      [](std::uint32_t value, JoinedStretch const& stretch) { return value < stretch.begin; });
  if (after == hyphen_joins.begin()) return nullptr;
  JoinedStretch const& stretch = *std::prev(after);
  return offset < stretch.end ? &stretch : nullptr;
}

void Blackboard::set_metadata(std::string const& key, nlohmann::json const& value) {
  // A new json is null, and operator[] below turns null into an object.
  if (metadata == nullptr) metadata = std::make_shared<nlohmann::json>();
  if (metadata->is_object()) {
    auto const found = metadata->find(key);
    if (found != metadata->end()) {
      // A key that was made here holds an array, so the new value is appended to that key's list.
      found->push_back(value);
      return;
    }
  }
  (*metadata)[key] = nlohmann::json::array({value});
}

bool Blackboard::can_run_lexicon(std::string const& name) {
  return lexicons_run.insert(name).second;
}

std::string Blackboard::full_rule_name(std::string const& name) const {
  if (blackboard_options.rule_info_short) return name;
  std::size_t const colon = name.find(':');
  auto const file = rule_files.find(name.substr(0, colon));
  if (file == rule_files.end()) return name;
  // With rule_files mapping x to a.qor, "x:r1" becomes "file:/a.qor:r1"; a name without a colon is
  // looked up whole and gives "file:/a.qor" alone.
  return "file:/" + file->second +
         (colon == std::string::npos ? std::string() : name.substr(colon));
}

}  // namespace qor
