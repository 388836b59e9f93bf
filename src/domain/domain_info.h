// Domain information: the ".dom_info" file that may lie beside a compiled
// domain file ("x.dom" has "x.dom_info"), the information document the
// domain loader starts from, the lookup of a domain file by name, and the
// concept lists and output filters made from the listed concepts and the
// domain file's capture names.
//
// A ".dom_info" file is a JSON object; the keys read are "concepts" (a text
// of comma-separated names, or an array or object of texts), "dependencies",
// "imports", "anaphora", "instances" and "no_crlf". A value of another type
// fails with the JSON library's type error where it is read.
//
// The information document:
//   {"dom": {"dom_filename": <domain file>,
//            "dom_info_filename": <information file, when one was read, and
//                                  always for a domain folder>},
//    "dom_info": <the information file's JSON, or null>}
//
// Nothing here keeps state; every call reads the files afresh. Failures are
// qor::Exception unless said otherwise.

#ifndef ZENTAK_DOMAIN_DOMAIN_INFO_H_
#define ZENTAK_DOMAIN_DOMAIN_INFO_H_

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct sqlite3;

namespace qor {

class OutputFilter;

namespace core {

// The information document of `name`: a folder (a domain built in place,
// "<name>/domain.dom" and "<name>/domain.dom_info"), or a pipeline component
// expanded over `paths` (paths allowed, no development versions). Throws
// "Domain file not found. <name>" when the expansion finds nothing, and
// passes on the expansion's and add_dom_info_from_file()'s errors.
nlohmann::json get_domain_info(std::string const& name,
                               std::vector<std::filesystem::path> const& paths);

// How deeply an information file, and the lexicon information of a domain
// file, may nest arrays and objects. Their members are names, lists of
// names, counts and flags; the limit keeps the JSON library's recursive
// writer and copies, which the domain information goes through, from
// exhausting the stack.
constexpr int kMaxDomInfoNesting = 100;

// Reads the ".dom_info" `file` into "dom_info" of `document` and names it in
// "dom"/"dom_info_filename"; "dom"/"dom_filename" becomes `file` with the
// extension ".dom" when absent, else gets that extension. Throws "dom_info
// file not found.<file>" when it cannot be read, "Invalid dom_info
// file.<file>, nested deeper than 100 levels." when it nests deeper than
// kMaxDomInfoNesting, and "Invalid dom_info file.<file>, invalid
// json:<parser message>\n<content>" when it is no JSON.
void add_dom_info_from_file(std::filesystem::path const& file, nlohmann::json& document);

// The JSON of the information file beside `file` (its extension replaced by
// ".dom_info"); JSON null when the file holds only blanks; a null pointer,
// after the warning "Domain info file NOT FOUND: <path>", when there is no
// such file. Throws "Invalid json config file :<path>" for text that is no
// JSON or nests deeper than kMaxDomInfoNesting; read errors propagate.
std::shared_ptr<nlohmann::json> load_dom_info(std::filesystem::path const& file);

// Adds the names of a "concepts" value to `filter`: the pieces of a text
// split at ",", the texts of an array or the member values of an object;
// nothing for null. Any other value, and an element that is no text, raises
// the JSON library's type error.
void add_listed_concepts(nlohmann::json const& concepts, OutputFilter& filter);

// The concepts an information document lists, with "Sentence"; empty when
// it lists none (no "dom_info" object or no "concepts" in it). Never null.
std::shared_ptr<OutputFilter> get_dom_info_concepts(std::shared_ptr<nlohmann::json> const& document);
// The concepts the information file beside `file` lists, without
// "Sentence". Never null.
std::shared_ptr<OutputFilter> get_dom_info_concepts(std::filesystem::path const& file);

// The sorted union of the concepts listed beside `file` and the capture
// names of the domain file, in byte order. With `filter`, capture names
// beginning with "_", "$" or "::zek::" are left out. A file that is no
// store adds no capture names. Throws "Cannot open domain file:<file>" when
// `file` does not exist.
std::vector<std::string> get_domain_concepts(std::filesystem::path const& file, bool filter);

// get_domain_concepts(file, true) as an output filter, not built, with the
// capture names read through `db`, the domain file `file` as its caller
// opened it, so that they are those of the build the caller reads; null when
// there is no concept at all.
std::shared_ptr<OutputFilter> get_output_filter(std::shared_ptr<sqlite3> const& db,
                                                std::filesystem::path const& file);

// `name` when it names an existing entry, else the domain file of
// get_domain_info(name, paths).
std::string get_domain_filename(std::string const& name,
                                std::vector<std::filesystem::path> const& paths);

// The concepts of the comma-separated domain `names` (empty pieces kept),
// each resolved over the default resource folder: the listed concepts of a
// domain, or, when it lists none, its capture names (`filter` as above).
// Sorted and distinct. Throws "Cannot open domain file:<file>" for a
// resolved file that does not exist.
std::vector<std::string> get_domain_list_concepts(std::string const& names, bool filter);
std::vector<std::string> get_domain_list_concepts(char const* names, bool filter);

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_INFO_H_
