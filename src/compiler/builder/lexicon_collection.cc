// The lexicon statements of the result store: checks, input type and the
// lexicon cache.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "compiler/builder/domain_database.h"
#include "compiler/builder/lexicon_checks.h"
#include "compiler/builder/result_store.h"
#include "compiler/frontend/results.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"
#include "foundation/string_utils.h"

namespace qor {
namespace compiler {
namespace {

char const kDefaultInputType[] = "literal";

// `value` without its first and last byte when it begins with a double
// quote ("\"" gives the empty text).
std::string unquoted(std::string const& value) {
  if (value.empty() || value[0] != '"') return value;
  return value.size() < 2 ? std::string() : value.substr(1, value.size() - 2);
}

std::string input_type_of(AttributeList const& attributes) {
  for (auto const& [name, value] : attributes) {
    if (name == "input") return lexicon_input_type(unquoted(value));
  }
  return kDefaultInputType;
}

bool path_exists(std::filesystem::path const& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace

void ResultStore::add_lexicon(ast::node::Lexicon const& lexicon) {
  warn_lexicon_complexity(lexicon);
  // A build with errors writes no domain: its lexicons are not worth the time.
  if (results::has_errors()) return;
  // The lexicon's uri stays in use whether or not this build rebuilds it.
  note_capture(lexicon.target.uri());
  if (update_types_.empty()) return;

  AttributeList attributes = lexicon.attributes;
  for (auto& attribute : attributes) attribute.second = unquoted(attribute.second);
  wlog::log(wlog::kCompiler, wlog::kDebug, [&](std::ostream& out) {
    out << "add_lexicon(" << attributes << " ) " << lexicon.target.uri() << "@("
        << lexicon.target.attributes() << ")";
  });
  if (!check_valid_attribute(lexicon)) return;

  std::string const type = input_type_of(attributes);
  if (update_types_.count(type) == 0) return;

  ast::node::RuleCapture capture;
  capture.target.set_uri(lexicon.target.uri());
  add_capture(capture);

  std::string const table = make_lexicon_table_name(type);
  lexicon_cache_[table].attributes = std::move(attributes);
  for (ast::node::LexiconEntry const& entry : lexicon.entries) {
    store_entity(table, entry.text, lexicon.target, entry.value, entry.line(), entry.column);
  }
}

void ResultStore::store_entity(std::string const& key, std::string const& text,
                               ast::node::AssignCaptureGroup const& target,
                               std::string const& value, std::int32_t line,
                               std::int32_t column) {
  add_entity_to_cache(key, text, target, value, line, column);
}

void ResultStore::add_entity_to_cache(std::string const& key, std::string const& text,
                                      ast::node::AssignCaptureGroup const& target,
                                      std::string const& value, std::int32_t line,
                                      std::int32_t column) {
  EntryCache& cache = lexicon_cache_[key];
  auto const [first, last] = cache.entries.equal_range(text);
  for (auto known = first; known != last; ++known) {
    if (known->second.target == target && known->second.canonical == value) return;
  }
  // After the equal texts: they stay in insertion order, and the place is
  // known without a second search.
  cache.entries.emplace_hint(last, text, EntryInfo{text, target, value, false, line, column});
}

void ResultStore::import_lexicon_file(ast::node::Lexicon& lexicon) {
  AttributeList const attributes = lexicon.attributes;
  for (auto const& [name, value] : attributes) {
    if (name != "file") continue;
    std::filesystem::path path = value;
    if (!path_exists(path)) path = std::filesystem::path(current_file_).parent_path() / value;
    if (!path_exists(path)) throw Exception("Could not find [" + value + "]");
    std::string const content = file::load(path.string().c_str());
    std::size_t begin = 0;
    while (begin < content.size()) {
      std::size_t end = content.find('\n', begin);
      if (end == std::string::npos) end = content.size();
      ast::node::LexiconEntry entry;  // its location gives line 1
      entry.text = string::trim_blanks(std::string_view(content).substr(begin, end - begin));
      lexicon.entries.push_back(std::move(entry));
      begin = end + 1;
    }
  }
}

}  // namespace compiler
}  // namespace qor
