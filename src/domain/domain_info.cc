/*
 * Reads domain information from disk: the ".dom_info" JSON beside a domain file, the information
 * document for a folder or a pipeline component, and concept lists made from listed concepts and
 * the domain file's capture names. get_domain_info resolves a name and then calls
 * add_dom_info_from_file. The concept functions join get_dom_info_concepts, which reads through
 * load_dom_info, with add_capture_names, which opens the store and checks its version first. Every
 * call rereads the files and keeps no state.
 */
#include "domain/domain_info.h"

#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "domain/domain_info_keys.h"
#include "domain/domain_tables.h"
#include "domain/output_filter.h"
#include "domain/pipeline.h"
#include "domain/sdk_paths.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/json_limits.h"
#include "foundation/logging.h"
#include "foundation/split_join.h"
#include "foundation/string_utils.h"

namespace qor {
namespace core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The error_code overload makes a path whose status cannot be read count as missing, instead of
// throwing.
bool entry_exists(fs::path const& path) {
  std::error_code ignored;
  return fs::exists(fs::status(path, ignored));
}

fs::path with_extension(fs::path path, char const* extension) {
  return path.replace_extension(extension);
}

// For example, "_x", "$tmp" and "::zek::a" are hidden, while "Person" is kept. The empty name is
// never hidden.
bool hidden_capture(std::string const& name) {
  return (!name.empty() && (name[0] == '_' || name[0] == '$')) ||
         string::starts_with(name, "::zek::");
}

// Adds the capture names of the open domain file `db`, named `file`. A file
// that is no domain file throws rather than passing for one without
// captures: the store's FileFormatException when it is no database or a
// damaged one, and require_sdk_version's error when it lacks the rows every
// build writes.
void add_capture_names(std::shared_ptr<sqlite3> const& db, fs::path const& file, bool filter,
                       std::set<std::string>& names) {
  // Checked before any capture is read, so a store without the version rows fails instead of
  // yielding an empty list.
  require_sdk_version(db, file);
  // The names go into a set, so a capture name that appears twice is kept once.
  for (auto const& capture : load_capture_groups_pairs(db, true)) {
    if (!filter || !hidden_capture(capture.second)) names.insert(capture.second);
  }
}

void add_capture_names(fs::path const& file, bool filter, std::set<std::string>& names) {
  if (!entry_exists(file)) throw Exception("Could not find Domain file" + file.string());
  add_capture_names(afst::serialization::open_existing_file(file), file, filter, names);
}

void throw_if_missing(fs::path const& file) {
  if (!entry_exists(file)) throw Exception("Cannot open domain file:" + file.string());
}

}  // namespace

void add_listed_concepts(json const& concepts, OutputFilter& filter) {
  if (concepts.is_null()) return;
  if (concepts.is_string()) {
    std::set<std::string> pieces;
    // Splitting into a set collapses repeats: "A,B,A" adds A and B once each.
    string::split_set(pieces, concepts.get_ref<std::string const&>(), ',');
    for (std::string const& piece : pieces) filter.add(piece);
    return;
  }
  if (!concepts.is_structured()) {
    // get<std::string> on a number or boolean raises the library's type_error. The call is made
    // only to raise that error.
    concepts.get<std::string>();  // the type error
    return;
  }
  // An object yields its member values here, not its keys. An element that is not a string throws.
  for (json const& name : concepts) filter.add(name.get<std::string>());
}

json get_domain_info(std::string const& name, std::vector<fs::path> const& paths) {
  json document = {{domain_info::kDom, nullptr}, {domain_info::kDomInfo, nullptr}};
  json& dom = document[domain_info::kDom];
  std::error_code ignored;
  if (fs::is_directory(fs::status(name, ignored))) {
    if (!entry_exists(name)) throw Exception("Cannot load domain folder " + name);
    fs::path const info = fs::path(name) / "domain.dom_info";
    // Both file names are set even when the information file does not exist.
    dom[domain_info::kDomInfoFilename] = info.string();
    dom[domain_info::kDomFilename] = (fs::path(name) / "domain.dom").string();
    // add_dom_info_from_file then rewrites dom_filename with the ".dom" extension, which leaves it
    // unchanged here.
    if (entry_exists(info)) add_dom_info_from_file(info, document);
    return document;
  }

  json const expansion = pipeline::expand2json(name, paths, true, false, "");
  // Only the first expanded entry is used. An entry that carries "exception_msg" counts as not
  // found.
  if (expansion.empty() || expansion[0].contains("exception_msg")) {
    throw Exception("Domain file not found. " + name);
  }
  json const& entry = expansion[0];
  std::string const filename =
      (entry.contains("filename") ? entry["filename"] : json()).get<std::string>();
  dom[domain_info::kDomFilename] = filename;
  // Only a ".dom" file looks for a ".dom_info" sibling. The sibling must be a regular file.
  if (fs::path(filename).extension() == ".dom") {
    fs::path const info = with_extension(filename, ".dom_info");
    if (fs::is_regular_file(fs::status(info, ignored))) add_dom_info_from_file(info, document);
  }
  return document;
}

void add_dom_info_from_file(fs::path const& file, json& document) {
  json& dom = document[domain_info::kDom];
  std::string content;
  try {
    // Any load failure is reported as "not found", whatever its cause.
    content = file::load(file.c_str());
  } catch (std::exception const&) {
    throw Exception("dom_info file not found." + file.string());
  }
  // The depth check runs on the raw text, so an over-deep file is refused before the parser
  // recurses into it.
  if (json_nested_deeper(content, kMaxDomInfoNesting)) {
    throw Exception("Invalid dom_info file." + file.string() + ", nested deeper than " +
                    std::to_string(kMaxDomInfoNesting) + " levels.");
  }
  json parsed;
  try {
    parsed = json::parse(content);
  } catch (json::parse_error const& error) {
    throw Exception("Invalid dom_info file." + file.string() + ", invalid json:" + error.what() +
                    "\n" + content);
  }
  // Any earlier "dom_info" value in the document is replaced.
  document[domain_info::kDomInfo] = std::move(parsed);
  dom[domain_info::kDomInfoFilename] = file.string();
  if (!dom.contains(domain_info::kDomFilename)) {
    dom[domain_info::kDomFilename] = with_extension(file, ".dom").string();
    return;
  }
  // For example, "dir/x.bin" becomes "dir/x.dom".
  fs::path const named = with_extension(dom[domain_info::kDomFilename].get<std::string>(), ".dom");
  if (!named.empty()) dom[domain_info::kDomFilename] = named.string();
}

std::shared_ptr<json> load_dom_info(fs::path const& file) {
  fs::path const path = with_extension(file, ".dom_info");
  if (!entry_exists(path)) {
    wlog::log_runtime(wlog::kWarning,
                      [&](std::ostream& out) { out << "Domain info file NOT FOUND: " << path.string(); });
    return nullptr;
  }
  std::string const text = file::load(path.c_str());
  // Bytes 0 to 13, which include tab, line feed and carriage return, count as blank, and so does
  // space.
  auto const blank = [](char c) { return static_cast<unsigned char>(c) <= 13 || c == ' '; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;

  auto result = std::make_shared<json>(nullptr);
  // Only blanks gives JSON null, not a null pointer, so callers can tell an empty file from a
  // missing one.
  if (begin == end) return result;
  // The depth check and the parse both see only the trimmed range.
  if (json_nested_deeper(std::string_view(text).substr(begin, end - begin), kMaxDomInfoNesting)) {
    throw Exception("Invalid json config file :" + path.string());
  }
  try {
    *result = json::parse(text.begin() + static_cast<std::ptrdiff_t>(begin),
                          text.begin() + static_cast<std::ptrdiff_t>(end));
  } catch (json::parse_error const&) {
    throw Exception("Invalid json config file :" + path.string());
  }
  return result;
}

std::shared_ptr<OutputFilter> get_dom_info_concepts(std::shared_ptr<json> const& document) {
  auto filter = std::make_shared<OutputFilter>();
  if (document == nullptr || !document->is_object()) return filter;
  auto const info = document->find(domain_info::kDomInfo);
  if (info == document->end() || !info->is_object()) return filter;
  auto const concepts = info->find(domain_info::kConcepts);
  if (concepts == info->end()) return filter;
  // "Sentence" is added only when "concepts" is present, so a document that lists nothing gives an
  // empty filter.
  filter->add(domain_info::kSentence);
  add_listed_concepts(*concepts, *filter);
  return filter;
}

std::shared_ptr<OutputFilter> get_dom_info_concepts(fs::path const& file) {
  auto filter = std::make_shared<OutputFilter>();
  // Unlike the document overload, this one adds no "Sentence". A missing file gives an empty
  // filter after load_dom_info's warning.
  std::shared_ptr<json> const info = load_dom_info(file);
  if (info == nullptr || !info->is_object()) return filter;
  auto const concepts = info->find(domain_info::kConcepts);
  if (concepts != info->end()) add_listed_concepts(*concepts, *filter);
  return filter;
}

std::vector<std::string> get_domain_concepts(fs::path const& file, bool filter) {
  throw_if_missing(file);
  std::shared_ptr<OutputFilter> const listed = get_dom_info_concepts(file);
  // The set both sorts the names and merges the listed ones with the capture names.
  std::set<std::string> names(listed->begin(), listed->end());
  add_capture_names(file, filter, names);
  return {names.begin(), names.end()};
}

std::shared_ptr<OutputFilter> get_output_filter(std::shared_ptr<sqlite3> const& db,
                                                fs::path const& file) {
  std::shared_ptr<OutputFilter> const listed = get_dom_info_concepts(file);
  std::set<std::string> names(listed->begin(), listed->end());
  // Hidden captures are always left out here. The caller's open db is read, not a fresh handle on
  // the file.
  add_capture_names(db, file, true, names);
  // A null filter, rather than an empty one, tells the loader that the domain exports nothing.
  if (names.empty()) return nullptr;
  auto result = std::make_shared<OutputFilter>();
  for (std::string const& name : names) result->add(name);
  return result;
}

std::string get_domain_filename(std::string const& name, std::vector<fs::path> const& paths) {
  // An existing path is returned as given, without being resolved over `paths`.
  if (entry_exists(name)) return name;
  json document = get_domain_info(name, paths);
  return document[domain_info::kDom][domain_info::kDomFilename].get<std::string>();
}

std::vector<std::string> get_domain_list_concepts(std::string const& names, bool filter) {
  std::vector<fs::path> paths;
  std::string const dapset = get_default_dapset();
  // An empty default folder adds no search path, so names resolve over no folders.
  if (!dapset.empty()) paths.emplace_back(dapset);
  std::set<std::string> result;
  // Every comma ends a name, so an empty name between two is looked up too.
  for (std::string const& name : string::split_vector(names, ",", false)) {
    fs::path const file = get_domain_filename(name, paths);
    throw_if_missing(file);
    std::shared_ptr<OutputFilter> const listed = get_dom_info_concepts(file);
    // Listed concepts replace the capture names entirely. Because this overload adds no
    // "Sentence", a domain listing nothing falls back to its captures.
    if (!listed->empty()) {
      result.insert(listed->begin(), listed->end());
    } else {
      add_capture_names(file, filter, result);
    }
  }
  return {result.begin(), result.end()};
}

std::vector<std::string> get_domain_list_concepts(char const* names, bool filter) {
  // A null pointer is treated as empty text.
  return get_domain_list_concepts(names == nullptr ? std::string() : std::string(names), filter);
}

}  // namespace core
}  // namespace qor
