// The compile entry: building a domain file from rule sources.
//
// Building from sources is not part of the library yet: every request is
// answered with a failed result that says so.

#ifndef ZENTAK_COMPILER_BUILDER_BUILD_DOMAIN_H_
#define ZENTAK_COMPILER_BUILDER_BUILD_DOMAIN_H_

#include <string>

namespace qor {
namespace compiler {

// Builds the domain that the compile options `options` (JSON text:
// "dapset", "domains", ...) describe and returns the result text of the
// compilation (compiler/frontend/results.h), held in the calling thread's
// buffer until its next compilation. The calling thread's own compilation,
// if any, stays bound to it.
char const* build_domain(std::string const& options);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_BUILD_DOMAIN_H_
