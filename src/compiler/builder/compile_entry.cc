#include "compiler/builder/compile_entry.h"

#include <cstddef>
#include <sstream>
#include <string>

#include "api/error_record.h"
#include "compiler/builder/build_domain.h"
#include "domain/domain_compiler.h"
#include "zentak/api.h"
#include "zentak/compiler.h"

namespace qor {
namespace compiler {
namespace {

int build_and_report(std::string const& options, std::string& message) {
  char const* const result = build_domain(options);
  std::ostringstream report;
  int const code = zentak::compiler::display_return_message(result, report, true);
  if (code != 0) message = report.str();
  return code;
}

// Every object of the shared library is linked, so this registers the
// compiler as the library loads; a static program gets it with
// qor_api_compile_domain or by calling register_domain_compiler().
[[maybe_unused]] bool const registered_at_load = (register_domain_compiler(), true);

}  // namespace

void register_domain_compiler() { set_domain_compiler(&build_and_report); }

}  // namespace compiler
}  // namespace qor

char const* qor_api_compile_domain(char const* options, size_t options_length,
                                   qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    return qor::compiler::build_domain(qor::api::make_string(options, options_length));
  });
}
