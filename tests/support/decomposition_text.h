// Compound decompositions as text, for test expectations.

#ifndef ZENTAK_TESTS_SUPPORT_DECOMPOSITION_TEXT_H_
#define ZENTAK_TESTS_SUPPORT_DECOMPOSITION_TEXT_H_

#include <string>

#include "afst/compound_part.h"

namespace zentak_test {

// A decomposition as "text@begin-end" parts joined by " ".
inline std::string describe(const qor::afst::Decomposition& parts) {
  std::string out;
  for (auto const& part : parts) {
    if (!out.empty()) out += ' ';
    out += part.text + "@" + std::to_string(part.begin) + "-" + std::to_string(part.end);
  }
  return out;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_DECOMPOSITION_TEXT_H_
