/*
 * Checks names against fixed sets, the part-of-speech table and the thread's grammar context,
 * whose strict flag and blackboard decide some outcomes; every error goes through compiler_error.
 */
#include "compiler/frontend/name_checks.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "foundation/pos_table.h"

namespace qor {
namespace compiler {
namespace parser {
namespace action {

namespace {

// Names of the statement kinds, refused as concept names before any other check.
std::set<std::string_view> const kStatementKeywords = {"lexicon", "namespace", "define", "rule"};

// The rule functions of the matcher; other "zek::" names would reach no code.
std::set<std::string_view> const kBuiltinFunctions = {
    "zek::anaphora",     "zek::filter",      "zek::delete",
    "zek::push_att",     "zek::inherit",     "zek::set_document_date",
    "zek::resolve_date", "zek::set_memento", "zek::has_memento",
    "zek::set_metadata", "zek::rewrite"};

// False when `prefix` is longer than `text`, since compare then sees fewer bytes than the prefix.
bool starts_with(std::string const& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void file_error(std::string const& message, SourceRange const& range) {
  auto const [line, column] = get_location(range);
  compiler_error(message, line, column, "", 0);
}

}  // namespace

bool check_concept_names(SourceRange const& range) {
  std::string const name(range.begin(), range.end());
  if (kStatementKeywords.count(name) != 0) {
    file_error("Invalid concept name: [" + name + "] cannot use keywords as concept names.", range);
    return false;
  }
  // Counts bytes, so a single letter of two UTF-8 bytes passes.
  if (name.size() == 1) {
    file_error("Invalid concept name: [" + name + "] concept names should be bigger than 1.",
               range);
    return false;
  }
  if (starts_with(name, "zek::")) {
    // A "zek::" name must match a built-in exactly; "zek::Filter" is refused.
    if (kBuiltinFunctions.count(name) != 0) return true;
    file_error(
        "Unknown internal function. Possibilities are [zek::filter,zek::push_att,zek::anaphora]",
        range);
    return false;
  }
  // A plugin URI is accepted even when an error is filed; the error alone fails the source.
  if (starts_with(name, "::")) {
    // The blackboard bound to the calling thread's grammar context; none may be bound.
    Blackboard const* const blackboard = get_ctx_ptr()->blackboard;
    if (blackboard == nullptr) {
      file_error(
          "The option disable_plugin_calls is set to False or context not set., cannot use "
          "this uri [" +
              name + "]",
          range);
    } else if (blackboard->plugin_calls_disabled) {
      file_error(
          "The option disable_plugin_calls is set to False, cannot use this uri [" + name + "]",
          range);
    }
  }
  return true;
}

bool check_attribute_key_names(SourceRange const& range) {
  // Outside strict mode no key is checked.
  if (!get_parser_strict()) return true;
  std::string const key(range.begin(), range.end());
  // An empty key passes, since all_of holds on no bytes; upper-case letters and digits fail.
  bool const lower = std::all_of(key.begin(), key.end(),
                                 [](char c) { return c == '_' || (c >= 'a' && c <= 'z'); });
  if (!lower) {
    file_error("Invalid strict syntax attribute key name: [" + key +
                   "] attribute key should be in lowercase.",
               range);
  }
  return true;
}

bool is_valid_pos(std::string const& tag) { return language::pos_table::has(tag.c_str()); }

bool is_valid_pos_iter(SourceRange const& range) {
  std::string const tag(range.begin(), range.end());
  if (is_valid_pos(tag)) return true;
  std::vector<std::string> tags;
  // The tags are copied and sorted so the message lists them in byte order, each followed by a
  // comma.
  for (auto const& entry : language::pos_table::data()) tags.push_back(entry.first);
  std::sort(tags.begin(), tags.end());
  std::string message = "Invalid POS : [" + tag + "] List of valid POS's:[";
  for (std::string const& known : tags) message += known + ",";
  file_error(message + "]", range);
  return false;
}

std::string check_pos(std::string const& tag) {
  if (is_valid_pos(tag)) return tag;
  std::string message = "Invalid POS : " + tag + "\nlist of valid POS's\n";
  for (auto const& entry : language::pos_table::data()) message += "  " + entry.first + "\n";
  compiler_error(message, -1, 0, "", 0);
  return "";
}

bool is_valid_property(std::string const& property) {
  // Only the first byte is looked at: "aB" passes and "Ab" is refused; an empty name passes.
  if (!get_parser_strict() || property.empty()) return true;
  return !(property.front() >= 'A' && property.front() <= 'Z');
}

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor
