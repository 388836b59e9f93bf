// The description of one morphological lookup of a language, read from the
// language configuration when the language is loaded and turned into a
// working lookup for each document (see lookup_chain.h).

#ifndef ZENTAK_LANGUAGE_LOOKUP_DESCRIPTOR_H_
#define ZENTAK_LANGUAGE_LOOKUP_DESCRIPTOR_H_

#include <cstdint>
#include <string>

namespace qor {
namespace core {

struct MorphDataDescriptor {
  // The lookup type code: 0 not_set, 1 plain, 2 compound, 3 compound_v2,
  // 4 compound_v3, 5 compound_numbers, 6 cleaner, 7 guesser, 8 endings,
  // 9 tag, 10 icu.
  std::uint64_t type = 0;
  // Appended to every result of the lookup ("+nf").
  std::string properties;
};

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LOOKUP_DESCRIPTOR_H_
