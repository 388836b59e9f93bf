/*
 * Keeps the registered domain compiler in an atomic function pointer, so registering and reading
 * need no lock.
 */
#include "domain/domain_compiler.h"

#include <atomic>

namespace qor {
namespace {

std::atomic<DomainCompiler> registered_compiler{nullptr};

}  // namespace

void set_domain_compiler(DomainCompiler compiler) { registered_compiler.store(compiler); }

DomainCompiler domain_compiler() { return registered_compiler.load(); }

}  // namespace qor
