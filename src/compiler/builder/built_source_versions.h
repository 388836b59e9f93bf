// The file versions of a build's sources, recorded in its side file so that
// the next incremental build parses again a source replaced since, also by
// one with an older modification time (as copies that keep times make).
//
//   SourceVersions const found = versions_of(pool);  // before any is read
//   SourceChanges const changes(found, side_file);   // what the last build recorded
//   if (changes.parses(canonical, newer_than_domain)) ...
//   record_versions(side_db, vouched);  // for the next build: the versions
//                                       // found of the sources parsed and
//                                       // of those recorded_unchanged

#ifndef ZENTAK_COMPILER_BUILDER_BUILT_SOURCE_VERSIONS_H_
#define ZENTAK_COMPILER_BUILDER_BUILT_SOURCE_VERSIONS_H_

#include <set>
#include <string>

#include "domain/source_versions.h"

struct sqlite3;

namespace qor {

class InputPool;

namespace compiler {

// The version of each source file of `pool`, by canonical path; a source
// that is no file (or is gone) has none.
SourceVersions versions_of(InputPool const& pool);

// Stores `versions` in the side file `side` (row "uniq_source_versions"),
// replacing the row. Throws the store's errors. A build records only the
// versions of sources whose domain rows it vouches for: a source it skipped
// by its time alone may have been replaced by one with an older time, and
// recorded, it would never be parsed again.
void record_versions(sqlite3* side, SourceVersions const& versions);

// Which sources an incremental build parses again.
class SourceChanges {
 public:
  // Every source by its time: as new as the domain file or newer.
  SourceChanges() = default;
  // By the versions `found` against those that the side file at `side`
  // recorded: a source whose version differs in any way is parsed, whatever
  // its time. A version whose time has no fraction of a second may come
  // from a file system that keeps whole seconds, where an edit within the
  // second of the build keeps the version: such a source is also parsed
  // when it is as new as the domain file. A side file that records no
  // versions (written by a build that did not) leaves every source to its
  // time; a record that cannot be read vouches for no source.
  SourceChanges(SourceVersions found, std::string const& side);

  // Whether the source at `canonical`, `newer` when its time in whole
  // seconds is not older than the domain file's, is parsed again.
  bool parses(std::string const& canonical, bool newer) const;
  // Whether the side file recorded the version found of the source at
  // `canonical`: what the last build made of it still holds.
  bool recorded_unchanged(std::string const& canonical) const;
  // Whether the side file holds a record of versions, readable or not.
  bool recorded() const { return recorded_; }

 private:
  bool recorded_ = false;
  SourceVersions found_;
  std::set<std::string> replaced_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_BUILT_SOURCE_VERSIONS_H_
