// JSON configurations: option texts as the API and the language and domain
// settings hand them over.

#include <iomanip>
#include <set>
#include <sstream>
#include <string>

#include "foundation/options.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const text(zentak_fuzz::as_text(data, size));
  // The API's reader refuses text that does not parse by giving empty
  // options and text nested too deep by throwing; its queries may still
  // refuse values of other JSON types.
  zentak_fuzz::refused_or_done([&] {
    std::shared_ptr<qor::IOptions> const options = qor::convert_string_to_api_options(text);
    std::ostringstream written;
    written << options;
    options->get_bool("fuzz", false);
    std::set<std::string> names;
    qor::args::parse_option_collection(names, options, "fuzz", "a,b");
  });
  zentak_fuzz::refused_or_done([&] {
    qor::Options const direct(text.c_str());
    std::ostringstream written;
    written << std::setw(2) << direct;
    qor::foreach_option(direct, [](std::string, std::string) {});
    // What the options write reads back as the same options.
    zentak_fuzz::require(qor::Options(direct.str().c_str()).str() == direct.str(),
                         "written options read back");
  });
  return 0;
}
