// The names shared by the domain information document, the domain loader,
// the engine's domain registry and the rule clusters. Spelt once here so
// that readers and writers agree.

#ifndef ZENTAK_DOMAIN_DOMAIN_INFO_KEYS_H_
#define ZENTAK_DOMAIN_DOMAIN_INFO_KEYS_H_

namespace qor {
namespace domain_info {

// Members of the domain information document: "dom" holds the two file
// names, "dom_info" the content of the ".dom_info" file.
inline constexpr char kDom[] = "dom";
inline constexpr char kDomInfo[] = "dom_info";
inline constexpr char kDomFilename[] = "dom_filename";
inline constexpr char kDomInfoFilename[] = "dom_info_filename";

// Keys of a ".dom_info" file and of the loader's information output.
inline constexpr char kConcepts[] = "concepts";
inline constexpr char kConcept[] = "concept";
inline constexpr char kRules[] = "rules";
inline constexpr char kLexicons[] = "lexicons";
inline constexpr char kExamples[] = "examples";
inline constexpr char kDependencies[] = "dependencies";
inline constexpr char kDomains[] = "domains";
inline constexpr char kRunOrder[] = "run_order";
inline constexpr char kImports[] = "imports";
inline constexpr char kNoCrlf[] = "no_crlf";
inline constexpr char kSdkVersion[] = "sdk_version";
// Always exported by a domain that lists its concepts.
inline constexpr char kSentence[] = "Sentence";

// Rule-cluster names; "anaphora" and "instances" are also the ".dom_info"
// switches of their clusters.
inline constexpr char kConjecture[] = "conjecture";
inline constexpr char kGrammar[] = "grammar";
inline constexpr char kEntities[] = "entities";
inline constexpr char kInstances[] = "instances";
inline constexpr char kAnaphora[] = "anaphora";
inline constexpr char kUnknownThings[] = "unknown_things";
inline constexpr char kUnnamed[] = "unnamed";

}  // namespace domain_info
}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_INFO_KEYS_H_
