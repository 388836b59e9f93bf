// The language-identification model of the tiny installation (lid.fst,
// generated from tests/data/dapset/lid.txt), read once per test program, for
// tests of the store that need no engine.

#ifndef ZENTAK_TESTS_SUPPORT_TINY_LID_MODEL_H_
#define ZENTAK_TESTS_SUPPORT_TINY_LID_MODEL_H_

#include <memory>
#include <stdexcept>

#include <fst/vector-fst.h>

#include "afst/afst.h"

#ifndef ZENTAK_TINY_DAPSET
#error "tiny_lid_model.h needs ZENTAK_TINY_DAPSET, the generated dapset folder"
#endif

namespace zentak_test {

inline std::shared_ptr<qor::afst::AFst> tiny_lid_model() {
  static std::shared_ptr<qor::afst::AFst> const model = [] {
    std::shared_ptr<fst::StdVectorFst> network(
        fst::StdVectorFst::Read(ZENTAK_TINY_DAPSET "/lid.fst"));
    if (!network) throw std::runtime_error("cannot read lid.fst of the tiny installation");
    return std::make_shared<qor::afst::AFst>(network);
  }();
  return model;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_TINY_LID_MODEL_H_
