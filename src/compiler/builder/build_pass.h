// One build pass: the sources of the input pool become the contents of a
// domain file. The pass checks the sources, collects define variables,
// parses what changed since the last build, lets the lexicon change
// detector say which lexicons to rebuild, walks every parsed source through
// the builder, finalises, lets the file guard put the result in place and
// runs the rule tests when asked for.
//
//   OriginalFileGuard guard(target);
//   bool const ok = build_domain_file(blackboard, guard, blackboard.inputs, -1, true);
//
// Problems in sources are diagnostics in the blackboard; failures of the
// build machinery leave as exceptions.

#ifndef ZENTAK_COMPILER_BUILDER_BUILD_PASS_H_
#define ZENTAK_COMPILER_BUILDER_BUILD_PASS_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compiler/builder/built_source_versions.h"
#include "compiler/frontend/ast.h"
#include "compiler/frontend/domain_builder_interface.h"

namespace qor {

class InputPool;

namespace compiler {

class Blackboard;
class FileGuard;

// The sources parsed by one walk, in parse order, and what decided which
// sources to parse: the domain timestamp, and the sources replaced since the
// last build.
class SourceVisitor {
 public:
  // `timestamp` in whole seconds since the Unix epoch; -1 makes every
  // existing source newer, and parsed. Otherwise `changes` tells which
  // sources are parsed; by default those as new as `timestamp` or newer.
  SourceVisitor(Blackboard& blackboard, std::int64_t timestamp, SourceChanges changes = {})
      : blackboard_(&blackboard), timestamp_(timestamp), changes_(std::move(changes)) {}

  // Walks the stored sources, each under its canonical path as the current
  // source: open, the lexicon input normalisation (input_stream::visit),
  // the stem analytics when `analytics`, the application of the normalised
  // entries (input_stream::apply), collect, close. The per-source log line
  // is at info level when `loud`, else at trace level. Returns how many
  // sources were walked.
  std::int64_t visit_ast(std::shared_ptr<DomainBuilderInterface> const& consumer,
                         std::string const& tag, bool loud, bool analytics);

  Blackboard& blackboard() const { return *blackboard_; }
  std::int64_t timestamp() const { return timestamp_; }
  // Whether the source at `canonical`, modified at `stamp` (whole seconds),
  // is parsed.
  bool parses(std::string const& canonical, std::int64_t stamp) const {
    return timestamp_ < 0 || changes_.parses(canonical, stamp >= timestamp_);
  }
  std::vector<ASTRootDescrption>& sources() { return sources_; }
  // Keeps the parsed `source`, whose canonical path is `canonical`.
  void keep(std::string canonical, ASTRootDescrption source) {
    parsed_.insert(std::move(canonical));
    sources_.push_back(std::move(source));
  }
  // Of the versions `found` (built_source_versions.h), those that a build
  // over this walk vouches for: of the sources it parsed, and of those whose
  // recorded version did not change.
  SourceVersions vouched(SourceVersions const& found) const;
  // Whether the walk left sources to their times alone: an incremental
  // walk over a side file that records no versions.
  bool goes_by_time() const { return timestamp_ >= 0 && !changes_.recorded(); }

 private:
  Blackboard* blackboard_;
  std::int64_t timestamp_;
  SourceChanges changes_;
  std::vector<ASTRootDescrption> sources_;
  // The canonical paths of the sources kept, also once they are cleared.
  std::set<std::string> parsed_;
};

// The build pass. True when no error diagnostic was filed, the target
// exists afterwards and the rule tests, when asked for, passed.
//
// An incremental pass (`timestamp` >= 0) parses the sources whose file
// version is not the one that the side file recorded (SourceChanges,
// built_source_versions.h), older or newer; with a side file that records no
// versions, those whose timestamp is not older than `timestamp`, so that an
// edit made in the same second as the last build is compiled. Every source
// is parsed when the define variables differ from those of the build that
// wrote the side file. The pass stores the variables' hash and the versions
// of the sources it vouches for (SourceVisitor::vouched), taken before it
// reads them, in the side file; a pass that builds nothing stores the
// versions too (and saves) when the side file recorded none. The domain
// database is released before the guard saves, so that the saved domain
// carries no busy row. A full pass saves also when it built nothing (no
// sources): its domain is then empty. A "parse_only" pass never saves, so
// it leaves the target as it was, or none where there was none (and then
// returns false, with no error diagnostic of its own). A failure leaves as
// an exception that names the target files where it named the guard's work
// files (FileGuard::rethrow_naming_targets).
bool build_domain_file(Blackboard& blackboard, FileGuard& guard, InputPool& pool,
                       std::int64_t timestamp, bool full);

// Files "Invalid utf8 character in zek file, " followed by the source's name
// under the first source that is not UTF-8, at the line and column of its
// first bad byte, and stops there.
void check_sources(Blackboard& blackboard, InputPool const& pool);

// True when the option "unit_test" is true (default false), else true when
// `blackboard`'s sources parse again and the rule tests pass.
bool run_unit_test_if_requested(Blackboard& blackboard, FileGuard& guard, InputPool& pool);

// Run the rule tests over all sources when "unit_test" is true. The first
// reads the domain named by the option "output_file"; the second the
// blackboard's working file, and does not use `visitor`.
void unitest_module(Blackboard& blackboard, InputPool& pool);
void unitest_module(Blackboard& blackboard, InputPool& pool, SourceVisitor& visitor);

// The option "unit_test", default false.
bool can_execute_unit_test(Blackboard const& blackboard);

// True when some source of `pool` is as new as the domain file or newer (a
// missing domain file makes every existing source newer).
bool detect_changes(std::string const& domain, InputPool const& pool);

// ("__json__", text): an attribute value that holds JSON text.
std::pair<std::string, std::string> make_attribute_value(std::string const& text);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_BUILD_PASS_H_
