// What each source of a domain registers in the id tables, kept per source in
// the side file, so that an incremental build, which collects only the
// sources that changed, can tell which keys no source uses any more without
// parsing the others again. A key that no source and no concept definition
// uses leaves the tables (and a token its encoder path), as a full build of
// the same sources would never have made it.
//
//   SourceUses uses;                  // filled while the source is collected
//   store_source_uses(side, path, uses);
//   std::optional<SourceUses> last = read_source_uses(side, path);

#ifndef ZENTAK_COMPILER_BUILDER_SOURCE_USES_H_
#define ZENTAK_COMPILER_BUILDER_SOURCE_USES_H_

#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace qor {
namespace compiler {

struct SourceUses {
  std::set<std::string> tokens;    // token identity strings
  std::set<std::string> concepts;  // concept uris referenced
  std::set<std::string> captures;  // capture uris, which are concepts too

  bool operator==(SourceUses const& other) const;
  bool operator!=(SourceUses const& other) const { return !(*this == other); }
  // Adds every key of `other`.
  void add(SourceUses const& other);
  // The keys of this that `other` does not use: tokens and captures by
  // `other`'s of their kind, concepts by its concepts and its captures
  // (a capture is a concept too).
  SourceUses without(SourceUses const& other) const;
  bool empty() const { return tokens.empty() && concepts.empty() && captures.empty(); }
};

// The keys a source registered `before` and `now` no longer does, as keys
// that may leave the tables: the tokens and captures given up, and as
// concepts the concepts and captures it no longer has among either.
SourceUses given_up(SourceUses const& before, SourceUses const& now);

// Row "uniq_source_uses" + `path` of the side file `side`, as compact JSON
// {"captures":[...],"concepts":[...],"tokens":[...]}; nothing without the
// row. A row that does not read so throws qor::Exception naming it.
std::optional<SourceUses> read_source_uses(sqlite3* side, std::string const& path);
void store_source_uses(sqlite3* side, std::string const& path, SourceUses const& uses);

// Whether the side file `side` holds the row of every one of `paths`; false
// when it is null or cannot be read.
bool source_uses_recorded(sqlite3* side, std::vector<std::string> const& paths);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_SOURCE_USES_H_
