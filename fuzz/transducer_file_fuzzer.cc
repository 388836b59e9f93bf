// Transducer files, as language and domain resources hold them: the layout
// check, OpenFst's reader behind it, and the label tables a lookup builds.

#include <memory>
#include <string>

#include <fst/vector-fst.h>

#include "afst/afst.h"
#include "afst/vector_fst_format.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view const bytes = zentak_fuzz::as_text(data, size);
  bool const well_formed = qor::afst::is_well_formed_vector_fst(bytes);
  zentak_fuzz::refused_or_done([&] {
    std::shared_ptr<fst::StdVectorFst> const network =
        qor::afst::read_vector_fst(bytes, "fuzz input");
    zentak_fuzz::require(!network || well_formed, "only well-formed bytes are read");
    if (network) qor::afst::AFst lexicon(network);
  });
  return 0;
}
