// The input labels of rule transducers, written by the rule compiler and read
// by the rule matcher: the top four bits give the kind, bits 27 to 24 pick a
// member of the negation family and are zero otherwise, and bits 23 to 0 hold
// an id or a symbol key. Kinds and ids are joined by a plain OR, so ids and
// symbol keys must stay below 0x1000000.

#ifndef ZENTAK_FORMAT_LABEL_KINDS_H_
#define ZENTAK_FORMAT_LABEL_KINDS_H_

#include <cstdint>

namespace qor {
namespace label {

// The names are the ones the matcher prints.
enum Kind : std::uint32_t {
  LABLE = 0x00000000,      // symbol key of a text label
  TK = 0x10000000,         // token id
  CNCPT = 0x20000000,      // concept without inner pattern
  CNCPT_BEG = 0x30000000,  // concept with inner pattern: begin
  CNCPT_END = 0x40000000,  // ... and end, same id
  ATT = 0x50000000,        // symbol key of a concept attribute test
  CAPBEG = 0x60000000,     // capture id
  CAPEND = 0x70000000,     // capture id
  SHRTMATCH = 0x80000000,  // exactly this value
  ANYTK = 0x90000000,      // exactly this value
  PROP = 0xA0000000,       // symbol key of a property of the preceding TK
  SUBMATCHER = 0xB0000000,  // only the matcher makes these, at run time
  NEGATION = 0xC0000000,
  NEGATION_BEG = 0xC1000000,
  NEGATION_ALT = 0xC2000000,
  ZEK_NEGATION_END = 0xC3000000,
};

constexpr std::uint32_t kKindMask = 0xF0000000u;
// The kind and the negation member: what the matcher dispatches on.
constexpr std::uint32_t kTypeMask = 0xFF000000u;
constexpr std::uint32_t kValueMask = 0x00FFFFFFu;

// The top byte of a label of that kind, for switches over `label >> 24`.
constexpr std::uint32_t type_byte(std::uint32_t label) { return label >> 24; }

}  // namespace label
}  // namespace qor

#endif  // ZENTAK_FORMAT_LABEL_KINDS_H_
