// The compiler's entries from the floors below it: the C API's
// qor_api_compile_domain, defined with this file, and the domain compiler
// that loading a domain from its sources calls (domain/domain_compiler.h).
//
// The shared library registers the domain compiler when it loads; a program
// linked with the static archives that loads domains from sources calls
// register_domain_compiler() before.

#ifndef ZENTAK_COMPILER_BUILDER_COMPILE_ENTRY_H_
#define ZENTAK_COMPILER_BUILDER_COMPILE_ENTRY_H_

namespace qor {
namespace compiler {

// Registers build_domain, with display_return_message's report, as the
// domain compiler. Safe to call more than once and from any thread.
void register_domain_compiler();

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_COMPILE_ENTRY_H_
