// Formatted strings and arc lines pushed into a network builder, as rule
// and lexicon sources are. The first byte chooses the reader.

#include <string>

#include "afst/builder.h"
#include "afst/text_input.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zentak_fuzz::Selected const input = zentak_fuzz::select(zentak_fuzz::as_text(data, size), 2);
  std::string const text(input.rest);
  qor::afst::Builder builder;
  builder.open_rule();
  zentak_fuzz::refused_or_done([&] {
    if (input.choice == 0) {
      qor::afst::add_formatted_string(&builder, text);
    } else {
      qor::afst::push_arcs_line(builder, text);
    }
    builder.close_rule();
  });
  return 0;
}
