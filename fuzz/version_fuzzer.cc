// Version texts ("3.1.2", "latest") and versions inside names
// ("x@1.2.3.language").

#include <sstream>
#include <string>

#include "foundation/version.h"
#include "fuzz/fuzz_input.h"

namespace version = qor::version;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const text(zentak_fuzz::as_text(data, size));
  zentak_fuzz::refused_or_done([&] {
    bool const valid = version::is_valid_version_format(text);
    std::vector<unsigned int> const numbers = version::parse_version_format(text);
    // The validity check and the parser must agree: a text is valid exactly when parsing gives at
    // least one number, so an empty vector marks every refused text.
    zentak_fuzz::require(valid == !numbers.empty(), "a valid version has numbers");
    // Built from invalid text too, so the constructor and the stream output meet every input, not
    // only the ones that parse.
    version::Version const parsed(text);
    std::ostringstream written;
    written << parsed;
    // A version written out reads back as the same numbers.
    if (valid) {
      zentak_fuzz::require(version::Version(written.str()).numbers() == parsed.numbers(),
                           "a written version reads back");
    }
    // Comparison must be irreflexive, as a strict ordering for sorting requires.
    zentak_fuzz::require(!(parsed < parsed), "a version is not below itself");
    version::extract_version(text, ".language");
  });
  return 0;
}
