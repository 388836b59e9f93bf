// The paths of a token-encoder network ("token_encoder" row), written so a
// test can spell them: the symbols of a path's arcs joined by " "; in a
// symbol the markers U+EF00 to U+EF09 and code points below U+0021 are
// written U+XXXX, other characters as they are, and a symbol of several
// code points stands in brackets:
//
//   U+EF01 h o u s e U+EF07 [U+EF04 nf] [U+EF00 1]

#ifndef ZENTAK_TESTS_SUPPORT_ENCODER_PATHS_H_
#define ZENTAK_TESTS_SUPPORT_ENCODER_PATHS_H_

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include <fst/vector-fst.h>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "format/domain_file_keys.h"
#include "foundation/utf8.h"
#include "support/network_paths.h"

namespace zentak_test {

inline std::string encoder_symbol(std::string const& symbol) {
  std::string out;
  std::string plain;
  int parts = 0;
  auto const flush = [&] {
    if (plain.empty()) return;
    out += (parts++ == 0 ? "" : " ") + plain;
    plain.clear();
  };
  char const* at = symbol.data();
  char const* const end = at + symbol.size();
  while (at != end) {
    char const* const begin = at;
    std::uint32_t const c = qor::string::unicode::next(at, end);
    if (c < 0x21 || (c >= 0xEF00 && c <= 0xEF09)) {
      flush();
      char text[16];
      std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
      out += (parts++ == 0 ? "" : " ") + std::string(text);
    } else {
      plain.append(begin, at);
    }
  }
  flush();
  return parts > 1 ? "[" + out + "]" : out;
}

inline std::set<std::string> encoder_paths(fst::StdVectorFst const& net) {
  return accepted_inputs_up_to(
      net, 1000, [&net](int label) { return encoder_symbol(net.InputSymbols()->Find(label)); },
      " ");
}

// The paths of the encoder stored in the domain file at `dom`; none
// without the row.
inline std::set<std::string> encoder_paths(std::string const& dom) {
  auto const net = qor::afst::serialization::get_fsm(qor::afst::serialization::open_file(dom),
                                                     qor::compiler::domain_file::kTokenEncoder);
  return net == nullptr ? std::set<std::string>() : encoder_paths(*net);
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_ENCODER_PATHS_H_
