// The row keys (URIs of the FILES table, afst/store.h) of a compiled domain:
// the domain file ("x.dom") and its side file ("x.dom_inc"). The builder
// writes these rows and the runtime reads them back by the same spelling,
// so both take them from here.

#ifndef ZENTAK_FORMAT_DOMAIN_FILE_KEYS_H_
#define ZENTAK_FORMAT_DOMAIN_FILE_KEYS_H_

namespace qor {
namespace compiler {
namespace domain_file {

// The side file's path is the domain file's path followed by this, by plain
// text concatenation ("domain.dom" has "domain.dom_inc").
inline constexpr char kSideFileSuffix[] = "_inc";

// Appended to the side file's path: the mark that stands while the side file
// may belong to another build than the domain file (a compile writes it
// before it renames a new build into place and removes it after).
inline constexpr char kSideFileMarkSuffix[] = ".outdated";

// ---- Rows of the domain file ------------------------------------------------

// The version of the builder that wrote the file.
inline constexpr char kSdkVersion[] = "sdk_version";
// Present while a build writes the file; left behind by a build that died.
inline constexpr char kBusy[] = "_BUSY_";
// Followed by a rule id: the rule's transducer, and its pre-filter.
inline constexpr char kRulePrefix[] = "rule_";
inline constexpr char kBitsetPrefix[] = "bitset_";
inline constexpr char kTokenEncoder[] = "token_encoder";
// The id tables: token identity strings, concept uris and capture uris to ids.
inline constexpr char kUniqTokenMap[] = "uniq_token_map";
inline constexpr char kUniqConceptMap[] = "uniq_concept_map";
inline constexpr char kUniqCaptureMap[] = "uniq_capture_map";
// Concept name to the merged pairs of its "on" statements.
inline constexpr char kUniqConceptDefinitions[] = "uniq_concept_definitions";
// Followed by a lexicon input stream name ("entities_literal"): the
// lexicon transducer of that stream.
inline constexpr char kEntitiesPrefix[] = "entities_";
inline constexpr char kLexiconInfo[] = "lexicon_info";

// ---- Rows of the side file --------------------------------------------------

// Source file ids and debug ids to source paths.
inline constexpr char kUniqId2FilenameMap[] = "uniq_id_2_filename_map";
// The file version of each source the build that wrote the side file read,
// by canonical path, as JSON: {"<path>": [device, inode, seconds,
// nanoseconds, size]}. Missing in side files of builds that did not record
// versions.
inline constexpr char kUniqSourceVersions[] = "uniq_source_versions";
// Followed by the canonical path of a source: the hashes of its lexicons.
inline constexpr char kUniqLexiconHashPrefix[] = "uniq_lexicon_hash";
// Followed by the canonical path of a source: the token, concept and
// capture keys it registered (compiler/builder/source_uses.h).
inline constexpr char kUniqSourceUsesPrefix[] = "uniq_source_uses";
// The hash of the define variables of the build that wrote the side file,
// in decimal: a source that did not change must be parsed again when a
// variable it may refer to did. A missing row stands for no variables.
inline constexpr char kUniqDefineHash[] = "uniq_define_hash";
// The member of such a row that fingerprints the source's "on" statements;
// listed in the option "update_lexicons", it makes the build define its
// concepts anew instead of extending the stored definitions.
inline constexpr char kOnStatementsType[] = "on";

}  // namespace domain_file
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_FORMAT_DOMAIN_FILE_KEYS_H_
