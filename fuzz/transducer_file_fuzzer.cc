// Transducer files, as language and domain resources hold them: the layout
// check, OpenFst's reader behind it, the lookup tables, and both lexicon
// walks over the loaded network.

#include <memory>
#include <string>

#include <fst/vector-fst.h>

#include "afst/afst.h"
#include "afst/vector_fst_format.h"
#include "afst/word_lookup.h"
#include "fuzz/fuzz_input.h"

namespace {

// Looked up in every network read: "a" and "haus" are words of the seeds, and
// a long word lets paths that multiply with its length show.
const char* const kWords[] = {"a", "haus", "abcdefghijklmnopqrstuvwxyz", "new york"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view const bytes = zentak_fuzz::as_text(data, size);
  bool const well_formed = qor::afst::is_well_formed_vector_fst(bytes);
  zentak_fuzz::refused_or_done([&] {
    std::shared_ptr<fst::StdVectorFst> const network =
        qor::afst::read_vector_fst(bytes, "fuzz input");
    zentak_fuzz::require(!network || well_formed, "only well-formed bytes are read");
    if (!network) return;
    qor::afst::WordLookup lookup(network, nullptr);
    for (std::string const word : kWords) {
      lookup.up(word);
      lookup.up(word.data(), word.data() + word.size(), qor::afst::WordLookup::end_on_space{});
    }
  });
  return 0;
}
