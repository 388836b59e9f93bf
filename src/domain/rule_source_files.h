// The source files of a domain's rules, by the source ids that rule names
// begin with, as the domain's side file names them (its row
// "uniq_id_2_filename_map"; the side file is the domain file with the
// extension ".dom_inc"). Read only while the domain file is still the build
// held: a domain held while another build replaces both files never names
// its rules after the other build's sources. Whenever they cannot be had,
// the rules keep their short names.

#ifndef ZENTAK_DOMAIN_RULE_SOURCE_FILES_H_
#define ZENTAK_DOMAIN_RULE_SOURCE_FILES_H_

#include <map>
#include <string>

#include "foundation/file_version.h"

namespace qor {

struct RuleSourceFiles {
  // Source id (or debug id) -> source path.
  std::map<std::string, std::string> files;
};

// The source files for the domain file `domain_file`, whose version was
// `build` before it was opened. Empty without a side file; empty too when
// the side file may belong to another build than `build`: while a compile
// puts a new build in place (its mark "<side file>.outdated" is there) or
// once the domain file is no longer `build`. Empty as well when the side
// file cannot be read (a FIFO, which is never waited on, a folder, a file
// that holds no database or a damaged one, a row that is no JSON): a
// warning of the runtime log names the side file and says why, such as
// "Rules keep their short names: Damaged database <side file>:
// uniq_id_2_filename_map: <the JSON library's message>".
RuleSourceFiles read_rule_source_files(std::string const& domain_file, FileVersion const& build);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_RULE_SOURCE_FILES_H_
