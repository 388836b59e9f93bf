// Lexicon transducers for lookup tests, generated from arc lines by the
// project's own lexicon builder (afst/lexicon_source.h):
//
//   auto lexicon = zentak_test::make_lexicon({"haus:haus[+Nn]", "tür:tür[+Nn]"});

#ifndef ZENTAK_TESTS_SUPPORT_LEXICON_H_
#define ZENTAK_TESTS_SUPPORT_LEXICON_H_

#include <memory>
#include <string>
#include <vector>

#include "afst/afst.h"
#include "afst/lexicon_source.h"

namespace zentak_test {

inline std::shared_ptr<qor::afst::AFst> make_lexicon(const std::vector<std::string>& lines) {
  return std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(lines));
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_LEXICON_H_
