// The versions of the rule sources of a domain built from its source folder,
// by which a cache of the build tells an edited source, even one edited
// within the second of the build.

#ifndef ZENTAK_DOMAIN_SOURCE_VERSIONS_H_
#define ZENTAK_DOMAIN_SOURCE_VERSIONS_H_

#include <map>
#include <string>

#include "foundation/file_version.h"

namespace qor {

// Source file path -> its version.
using SourceVersions = std::map<std::string, FileVersion>;

// The regular ".zek" files directly in `folder` (subfolders are not
// searched) with their versions; empty when `folder` cannot be listed.
SourceVersions source_versions(std::string const& folder);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_SOURCE_VERSIONS_H_
