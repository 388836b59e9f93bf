// How the domain floor has a domain built from its sources while loading it:
// through the compiler that registered itself here. The shared library
// registers its compiler when it loads (compiler/builder/compile_entry.h);
// a program linked with the static archives calls
// compiler::register_domain_compiler() itself.

#ifndef ZENTAK_DOMAIN_DOMAIN_COMPILER_H_
#define ZENTAK_DOMAIN_DOMAIN_COMPILER_H_

#include <string>

namespace qor {

// Builds a domain with the compile options `options` (JSON text): 0 when
// the build succeeded; otherwise nonzero, and `message` holds the
// compiler's report.
using DomainCompiler = int (*)(std::string const& options, std::string& message);

// Registers `compiler`, replacing any earlier one. Safe from any thread.
void set_domain_compiler(DomainCompiler compiler);

// The registered compiler; null when none is.
DomainCompiler domain_compiler();

}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_COMPILER_H_
