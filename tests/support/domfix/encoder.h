// Token-encoder networks ("token_encoder" rows) from token constraints,
// laid out as the domain compiler writes them: one path per constrained
// token, one symbol per arc, outputs "eps", in this order:
//
//   [U+EF09 min [max]]                 length, code points of the numbers
//   [U+EF01 literal... U+EF07]         one arc per character
//   [U+EF02 stem... U+EF07]
//   [U+EF08 class | U+EF03 pos... U+EF07]
//   [U+EF04 name]...                   properties, in byte order
//   [U+EF06 text... U+EF07]            the h-value
//   [U+EF05 text... U+EF07]...         the c-values, in byte order
//   U+EF00 id                          the id in decimal
//
// Texts are written one arc per UTF-8 character, without the compiler's
// pattern syntax; a path with pattern symbols (character classes, "??")
// is written in the raw form, symbol by symbol.
//
//   domfix::EncoderPath house;
//   house.literal = "house";
//   house.properties = {"nf"};
//   house.id = 3;   // U+EF01 h o u s e U+EF07, U+EF04 "nf", U+EF00 "3"

#ifndef ZENTAK_TESTS_SUPPORT_DOMFIX_ENCODER_H_
#define ZENTAK_TESTS_SUPPORT_DOMFIX_ENCODER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "afst/fst_fwd.h"

namespace domfix {

struct EncoderPath {
  std::optional<std::uint16_t> min_length;
  std::optional<std::uint16_t> max_length;  // written only with a minimum
  std::optional<std::string> literal;
  std::optional<std::string> stem;
  // A part of speech the table knows, by its class (the upper 16 bits of
  // its id); otherwise as text. The class wins when both are set.
  std::optional<std::uint16_t> pos_class;
  std::optional<std::string> pos;
  std::set<std::string> properties;
  std::optional<std::string> h_value;
  std::set<std::string> c_values;
  std::uint32_t id = 0;
  // When not empty, the path's symbols as they stand, and nothing else.
  std::vector<std::string> raw;
};

// The UTF-8 form of a code point below U+10000.
std::string code_point(std::uint32_t c);

// The encoder marker U+EF00 + n.
std::string marker(int n);

// The symbols of the path, in arc order.
std::vector<std::string> symbols(EncoderPath const& path);

// The encoder of all paths: their union, with paths that share a beginning
// sharing its arcs. Input symbols: "eps", "EPS", then each symbol in order
// of first use.
std::shared_ptr<fst::StdVectorFst> encoder_network(std::vector<EncoderPath> const& paths);

}  // namespace domfix

#endif  // ZENTAK_TESTS_SUPPORT_DOMFIX_ENCODER_H_
