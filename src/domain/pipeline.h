// Pipeline expansion: a pipeline description or a component name resolved
// over search folders into one JSON object per component.
//
// This least version knows language components only: the description is
// taken as one language name.

#ifndef ZENTAK_DOMAIN_PIPELINE_H_
#define ZENTAK_DOMAIN_PIPELINE_H_

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qor {
namespace pipeline {

// [{"filename": <file>}] when core::generate_filename finds
// `description` + ".language" (versions resolved for "<name>@latest") over
// `folders`; otherwise [{"type": "language", "exception_msg": "Language
// component not found."}]. The flags and `language` play no part yet.
// File-system errors of the search propagate.
nlohmann::json expand2json(std::string const& description, std::vector<std::string> const& folders,
                           bool allow_paths, bool allow_dev, std::string const& language);

}  // namespace pipeline
}  // namespace qor

#endif  // ZENTAK_DOMAIN_PIPELINE_H_
