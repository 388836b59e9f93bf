// Loading a domain file into a facade: finding it by name (domain/
// domain_info.h), building a source folder in place, and reading its
// lexicons, encoder, rules and tables.
//
// The rules are loaded namespace by namespace in the order of
// rule_cluster() and then once more for every row no namespace took
// ("unnamed"); each namespace pass adds its clusters (domain/
// rule_dispatch.h) and marks its last cluster active. "instances" and
// "unknown_things" always get a cluster, empty when they have no rules.

#ifndef ZENTAK_DOMAIN_LOAD_DOMAIN_H_
#define ZENTAK_DOMAIN_LOAD_DOMAIN_H_

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct sqlite3;

namespace qor {

class DomainFacade;

// load_domain_with_paths() over the folders as paths.
bool load_domain(DomainFacade& facade, std::vector<std::string> const& folders,
                 std::string const& name);

// Loads the domain `name` (a folder of rule sources, a domain file, or a
// pipeline component searched in `paths`) into `facade`. True when loaded,
// and at once for an empty name; false when the domain file does not exist
// (after a trace line) or cannot be opened.
//
// The file is opened once and everything is read through that connection,
// so a build renamed over the file during the load is not mixed in; the
// facade's build version is the file's before it was opened, so the engine
// loads such a build on the next request.
//
// Throws qor::Exception:
//   "Cannot load domain (or dependency) <name>"   no domain file named
//   "Cannot build domain:<name>:\n<report>"       a folder that does not
//                                                  build; "no resource
//                                                  folder" as the report
//                                                  when `paths` is empty
//   "Unfinished domain file, its build did not complete: \"<path>\"",
//   "Corrupt Domain file, missing table \"<row>\"" or "..., missing network
//   \"<row>\"", "Invalid json lexicon info recorded", "Corrupt Domain file,
//   Could not find version nr. \"<path>\""
//                            the checks of the file before it is read
//                            (domain_parts.h require_loadable_domain), which
//                            an incremental compile makes too
// and passes on the errors of domain_info.h, of the table readers, of the
// rules and of the store; wrongly typed ".dom_info" values raise the JSON
// library's type error.
bool load_domain_with_paths(DomainFacade& facade, std::vector<std::filesystem::path> const& paths,
                            std::string const& name);

// From "dom_info" of the facade's information document: "anaphora" and
// "instances" set or clear their flag bits, "no_crlf" (an array, an object's
// values or one text) fills the no-CRLF set. Nothing without a "dom_info"
// object.
void set_domain_flags_configfile(DomainFacade& facade);

// One lexicon per text stream from the rows "entities_<stream name>", in
// byte order of the names; of synonyms ("lemma", "stem") the first wins.
void load_lexicons(DomainFacade& facade, std::shared_ptr<sqlite3> const& db);

// Copies the JSON of the row "lexicon_info" into "dom"/"lexicons" of the
// information document; nothing without the row. Throws qor::Exception
// "Invalid json lexicon info recorded" when the row is no JSON or nests
// deeper than core::kMaxDomInfoNesting.
void load_lexicon_info(DomainFacade& facade, std::shared_ptr<sqlite3> const& db);

// Builds a domain from sources with the compiler options `options` (JSON
// text). 0 when the build succeeded; otherwise nonzero, and `message` holds
// the compiler's report.
int check_domain_file(std::string const& options, std::string& message);
int check_domain_file(std::stringstream const& options, std::string& message);

// The file to open for domain `name`: the name when it exists; else with
// ".dom" appended (unless it ends so) when that exists, or is found in one
// of the default resource folders; else the name with ".dom".
std::string get_domain_filename(char const* name);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_LOAD_DOMAIN_H_
