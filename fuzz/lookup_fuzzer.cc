// The morphological lookups over a small lexicon generated from the tests'
// sample lexicon (tests/afst/data/sample_lexicon.txt), as the analysis of
// documents runs them on every token. The first byte chooses the lookup, the
// rest is the token.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fst/vector-fst.h>
#include <nlohmann/json.hpp>

#include "afst/afst.h"
#include "afst/cleaner_lookup.h"
#include "afst/compound_lookup.h"
#include "afst/endings_lookup.h"
#include "afst/guesser_lookup.h"
#include "afst/lexicon_source.h"
#include "afst/lookup.h"
#include "afst/tag_lookup.h"
#include "afst/word_lookup.h"
#include "fuzz/fuzz_input.h"

namespace afst = qor::afst;

namespace {

std::vector<std::unique_ptr<afst::LookupInterface>> make_lookups() {
  std::ifstream lines(ZENTAK_SAMPLE_LEXICON);
  zentak_fuzz::require(lines.good(), "the sample lexicon can be read");
  auto const lexicon = std::make_shared<afst::AFst>(afst::build_lexicon(lines));
  auto const converter = afst::get_lowercase_converter();
  nlohmann::json const configuration;
  std::vector<std::unique_ptr<afst::LookupInterface>> lookups;
  lookups.push_back(std::make_unique<afst::WordLookup>(lexicon, converter));
  lookups.push_back(std::make_unique<afst::TagLookup>(lexicon, converter));
  lookups.push_back(std::make_unique<afst::CompoundLookupV2>(lexicon, converter));
  lookups.push_back(std::make_unique<afst::CompoundLookupV3>(lexicon, converter, configuration));
  lookups.push_back(
      std::make_unique<afst::CompoundLookupNumbers>(lexicon, converter, configuration));
  lookups.push_back(std::make_unique<afst::EndingsLookup>(lexicon, converter));
  lookups.push_back(std::make_unique<afst::CleanerLookup>(lexicon, converter));
  // The lexicon stands in for a guesser network: the repairs walk it all the
  // same.
  lookups.push_back(std::make_unique<afst::GuesserLookup>(lexicon, lexicon, converter));
  return lookups;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::unique_ptr<afst::LookupInterface>> lookups = make_lookups();
  zentak_fuzz::Selected const input =
      zentak_fuzz::select(zentak_fuzz::as_text(data, size), lookups.size());
  std::string const word(input.rest);
  zentak_fuzz::refused_or_done([&] { lookups[input.choice]->up(word); });
  return 0;
}
