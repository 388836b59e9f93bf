// The ICU lookup (type code 10): a reading from the Unicode general
// categories of a word's characters, without any lexicon. At most one
// reading, the word followed by
//   "+Punct-Open"       at an opening bracket or initial quote (Ps, Pi),
//   "+Punct-Close"      at a closing bracket or final quote (Pe, Pf),
//   "+Nn-Sym+currency"  at a currency sign (Sc),
//   "+Punct"            at other punctuation (Pd, Pc, Po),
// whichever of these comes first in the word; otherwise
//   "+Num-Std"          when the word has a decimal digit (Nd),
//   "+Prop-Std"         when it is capitalised: it begins with an upper-case
//                       letter and the last character after it that is no
//                       upper-case letter and no digit is a lower-case or
//                       other letter (Ll, Lo).
// A "+Punct" reading of a word that begins with "#" is written "\#...",
// because a reading that begins with "#" is taken for a compound.
//
// The lookup has no state; one object serves any number of threads.

#ifndef ZENTAK_AFST_ICU_LOOKUP_H_
#define ZENTAK_AFST_ICU_LOOKUP_H_

#include <memory>
#include <string>
#include <vector>

#include "afst/lookup.h"

namespace qor {
namespace afst {

class ICULookup : public LookupInterface {
 public:
  // The converter is taken for uniformity with the other lookups and not
  // used.
  explicit ICULookup(std::shared_ptr<ILookupConverter> converter);

  int type() const override;  // 10
  // No reading or one; an empty word has none. Malformed UTF-8 raises the
  // UTF-8 library's errors.
  std::vector<std::string> up(const std::string& word) override;
  // Writes "  -g- " reading for each reading, one line each, to standard
  // output.
  void print_results(const std::string& word) override;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_ICU_LOOKUP_H_
