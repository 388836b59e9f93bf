/*
 * collect_variables scans each pooled source for define statements and hands each one to
 * CollectVariables, which resolves the value against the table built so far and enters it.
 * substitute_variables later resolves a whole source with the finished table. resolve does the
 * work for both: it copies the bytes between references, puts values in their place, and records
 * an offset map that WrittenSource turns back into file columns. The table and the blackboard's
 * diagnostics are the state these calls share.
 */
#include "compiler/passes/define_variables.h"

#include <cstdint>
#include <ostream>
#include <utility>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/define_scan.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/source_position.h"
#include "foundation/exception.h"
#include "foundation/input_pool.h"
#include "foundation/logging.h"
#include "foundation/regex.h"
#include "foundation/string_utils.h"

namespace qor {
namespace compiler {
namespace {

using ast::node::ResolveLocationResult;

constexpr int kMaxDefinePasses = 10;

// Group 1 names a curly-bracket reference, group 2 a round-bracket one.
Regex const& reference_pattern() {
  // Built once, on the first call, and shared by every later call.
  static Regex const pattern =
      zek_regex(R"(\$(?:\{([A-Za-z0-9][A-Za-z0-9_]+?)\}|\(([A-Za-z0-9][A-Za-z0-9_]+?)\)))");
  return pattern;
}

// resolve_variables, telling the define handler whether it stopped at the
// size limit. Errors are filed at the reference's line and column in `text`
// when `text` is a whole source (no `define`); in a define's value, whose
// place in the file is not kept, at the define statement.
ResolveLocationResult resolve(std::string const& text, VariableTable const& table,
                              ast::node::Variable const* define, bool& too_long) {
  too_long = false;
  ResolveLocationResult result;
  // An empty text is complete with no references and without even the start entry in the offset
  // map.
  if (text.empty()) {
    result.complete = true;
    return result;
  }
  result.locations.emplace_back(0, std::int32_t{0});
  Regex const& pattern = reference_pattern();
  auto const begin = text.begin();
  auto copy = begin;
  auto search = begin;
  std::int64_t difference = 0;
  while (search != text.end()) {
    SMatch match;
    // Searching resumes after each reference in the original text, so a substituted value is never
    // searched in the same pass; CollectVariables runs further passes for that.
    if (!pattern.regex_search(search, text.end(), match)) break;
    ++result.count;
    auto const match_begin = match[0].first;
    auto const match_end = match[0].second;
    // Resolution ends at its first error: the walk to its position runs once.
    auto const file_error = [&](std::string message) {
      if (define == nullptr) {
        auto const [line, column] = text_location(text, match_begin);
        compiler_error(std::move(message), line, column, "", 0);
      } else {
        compiler_error(std::move(message), define->line, define->column, "", 0);
      }
    };
    if (!match[1].matched) {
      std::string const& name = match[2].str;
      file_error("Variables are defined with curly brackets. $(" + name + ") -> ${" + name + "}");
      return result;
    }
    std::string const& name = match[1].str;
    auto const found = table.find(name);
    if (found == table.end()) {
      file_error("Variable ${" + name + "} has not been defined.");
      return result;
    }
    std::string const& value = found->second.value;
    auto const reference_size = static_cast<std::int64_t>(match_end - match_begin);
    auto const value_size = static_cast<std::int64_t>(value.size());
    // Text size minus difference is the resolved length so far. Example: a 20-byte text whose
    // first 5-byte reference took a 10-byte value has difference -5, so 25 bytes so far; a second
    // 5-byte reference with a 3-byte value gives 20 + 5 + 3 - 5 = 23.
    auto const final_size =
        static_cast<std::int64_t>(text.size()) - difference + value_size - reference_size;
    // Only a value longer than its reference can push the length over the limit.
    if (value_size > reference_size &&
        final_size > static_cast<std::int64_t>(kMaxResolvedTextSize)) {
      file_error("Variable ${" + name + "} expands the text beyond " +
                 std::to_string(kMaxResolvedTextSize) + " bytes.");
      too_long = true;
      return result;
    }
    difference += reference_size - value_size;
    result.text.append(copy, match_begin);
    // Example for "x${ab}y" with value "hi": "x" is copied, then (0, "ab") marks the byte before
    // the value and (2, 3) marks its last byte with difference 5 - 2 = 3, so WrittenSource maps
    // resolved bytes [1, 3) to file bytes [1, 6). A value at the start of the text gives size 0
    // minus 1, which wraps around.
    result.locations.emplace_back(result.text.size() - 1, name);
    result.text += value;
    result.locations.emplace_back(result.text.size() - 1, static_cast<std::int32_t>(difference));
    copy = match_end;
    search = match_end;
  }
  // With no reference found, the result's text stays empty and the caller keeps its own.
  if (result.count != 0) result.text.append(copy, text.end());
  result.complete = true;
  return result;
}

// Removes trailing spaces and bytes 0x00 to 0x0D.
void trim_trailing(std::string& text) {
  std::size_t end = text.size();
  while (end > 0) {
    auto const byte = static_cast<unsigned char>(text[end - 1]);
    // Stops at the first byte from the end that is neither a space nor at most 0x0D; that range
    // covers tab, line feed and carriage return.
    if (byte != ' ' && byte > 0x0D) break;
    --end;
  }
  text.erase(end);
}

}  // namespace

ResolveLocationResult resolve_variables(std::string const& text, VariableTable const& table) {
  bool too_long;
  return resolve(text, table, nullptr, too_long);
}

bool substitute_variables(std::string& text, VariableTable const& table,
                          std::optional<WrittenSource>* written) {
  ResolveLocationResult resolved = resolve_variables(text, table);
  if (!resolved.complete) return false;
  if (resolved.count == 0) return true;
  // The original text moves into the map before `text` takes the resolved one. With no reference,
  // `written` is left as it was passed.
  if (written != nullptr) written->emplace(std::move(text), resolved.locations);
  text = std::move(resolved.text);
  wlog::log(wlog::kCompiler, wlog::kTrace,
            [&](std::ostream& out) { out << "Resolved Data [" << text << "]"; });
  return true;
}

CollectVariables::CollectVariables(VariableTable& table, std::string const& filename)
    : table_(table), filename_(filename) {}

void CollectVariables::operator()(ast::node::Variable const& variable) {
  auto const known = table_.find(variable.name);
  if (known != table_.end()) {
    throw Exception("Variable " + variable.name + " in " + filename_ + " is already defined in " +
                    known->second.filename + " as [" + known->second.value + "]");
  }
  std::string value = variable.value;
  string::cleanup_crlf(value);
  for (int pass = 0; pass < kMaxDefinePasses; ++pass) {
    bool too_long;
    // Each pass files its own errors. After a failed reference, the partial text goes into the
    // next pass; it is empty when the first reference failed. That text is entered once it holds
    // no more references.
    ResolveLocationResult resolved = resolve(value, table_, &variable, too_long);
    // A size error leaves the name out of the table.
    if (too_long) return;
    if (resolved.count == 0) {
      trim_trailing(value);
      ast::node::VariableDefinition definition;
      definition.length = value.size();
      definition.name = variable.name;
      definition.value = std::move(value);
      definition.filename = filename_;
      table_.emplace(variable.name, std::move(definition));
      return;
    }
    value = std::move(resolved.text);
    trim_trailing(value);
  }
}

bool CollectVariables::enter(ast::node::Variable const& variable) {
  (*this)(variable);
  return false;
}

SourceParseResult get_define_variables(Blackboard& blackboard, std::string const& text,
                                       VariableTable& table, std::string const& filename) {
  // An empty text returns before the scan, so the diagnostics are not emptied either.
  if (text.empty()) return SourceParseResult();
  SourceParseResult result = parse_variable_data(blackboard, text, filename);
  // A scan with any error enters none of the source's defines.
  if (result.ok) {
    CollectVariables collector(table, filename);
    ast::Visitor<CollectVariables>(collector).walk(result.root);
  }
  return result;
}

SourceParseResult parse_define_data(Blackboard& blackboard, std::string const& text,
                                    VariableTable& table, std::string const& filename) {
  return get_define_variables(blackboard, text, table, filename);
}

void collect_variables(Blackboard& blackboard, InputPool const& pool, VariableTable& table) {
  // Each scan starts by emptying the diagnostics; what it and the handler
  // filed is moved here after it, and everything goes back at the end.
  struct Kept {
    // Moves everything filed so far aside and leaves the live sinks empty.
    explicit Kept(results::ApiErrorInfo::Sinks& live) : sinks(live), kept(std::move(live)) {
      live.clear();
    }
    void take() {
      // Appends each source's new records after the ones already kept for it, preserving their
      // order.
      for (auto& [source, records] : sinks) {
        auto& into = kept[source];
        into.insert(into.end(), std::make_move_iterator(records.begin()),
                    std::make_move_iterator(records.end()));
      }
      sinks.clear();
    }
    // Also runs when a duplicate name throws, so the diagnostics are restored in that case too.
    ~Kept() {
      take();
      sinks = std::move(kept);
    }
    results::ApiErrorInfo::Sinks& sinks;
    results::ApiErrorInfo::Sinks kept;
  } kept(blackboard.error_info->sinks);

  for (auto const& provider : pool.pending) {
    std::string const& name = provider->get_id();
    blackboard.set_source_filename(name);
    parse_define_data(blackboard, provider->get_data(), table, name);
    // Taken after each source, before the next scan empties the sinks.
    kept.take();
  }
}

namespace ast {
namespace node {

std::ostream& operator<<(std::ostream& out,
                         std::map<std::string, VariableDefinition> const& table) {
  for (auto const& [name, definition] : table) out << name << ": (" << definition.value << ");";
  return out;
}

}  // namespace node
}  // namespace ast

}  // namespace compiler
}  // namespace qor
