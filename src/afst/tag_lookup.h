// The tag lookup (type code 9): hash tags ("#...") and mentions ("@...") read
// as a sequence of lexicon words behind a tag property.
//
//   with a lower-casing converter and the lexicon words new, york and top:
//   up("#NewYork")  -> {"#+hash-tag#new+Adj#york+Prop"}
//   up("#newyork")  -> {"#+hash-tag#new+Adj#york+Prop"}
//   up("@Top10")    -> {"#+add-tag#top+Adj#10+Num-Std"}
//
// A camel-cased tag is split at its case changes, digits and "_"
// (is_camelcase) and each word gets one analysis: its first lexicon reading
// as written, a number tag, its first reading through the converter, or a
// fallback ("+Nn-Std+all-cap" for capitals, "+Nn-Std+TLNF" otherwise; a
// capitalised word other than three letters long is not tried through the
// converter; an empty word, which "_" leaves behind a word that had ended,
// thus reads "+Nn-Std+all-cap"). A lower-case tag, one whose first word
// begins with a lower-case letter, is split by the compound search, stepping over digits
// (afst/compound_search.h, at most 7 components and 2000 search levels), and
// the most likely decompositions each give a reading.
//
// up() keeps its state in the call: one lookup may serve several threads.
// Malformed UTF-8 raises the UTF-8 library's errors.

#ifndef ZENTAK_AFST_TAG_LOOKUP_H_
#define ZENTAK_AFST_TAG_LOOKUP_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afst/fst_fwd.h"
#include "afst/lookup.h"
#include "afst/word_lookup.h"

namespace qor {
namespace afst {

class AFst;

class TagLookup : public LookupInterface {
 public:
  // `converter` may be empty. The network form wraps the network in a new
  // AFst.
  TagLookup(std::shared_ptr<AFst> lexicon, std::shared_ptr<ILookupConverter> converter);
  TagLookup(std::shared_ptr<fst::StdVectorFst> lexicon,
            std::shared_ptr<ILookupConverter> converter);

  int type() const override;  // 9
  // No reading for a word that is not a tag, or whose words cannot be
  // found; otherwise the readings described above.
  std::vector<std::string> up(const std::string& word) override;

 private:
  std::vector<std::string> camel_case_reading(
      const std::string& property,
      const std::vector<std::pair<const char*, const char*>>& words) const;
  std::vector<std::string> compound_readings(const std::string& property,
                                             const std::string& word) const;

  // Holds the lexicon and the converter; its own lookup is not used.
  WordLookup lexicon_;
};

// "#+hash-tag" for a word that begins with "#", "#+add-tag" for one that
// begins with "@", an empty text otherwise.
const std::string& get_tag_property(const std::string& word);

// "#" or "@".
bool is_tag_begin_char(unsigned long c);

// Every code point of the UTF-8 range is upper case; true for an empty range.
bool all_caps(std::pair<const char*, const char*> range);

// The words of a tag, as byte ranges into `word`, its first code point (the
// tag character) left out. A word ends before "_" (which belongs to none),
// after a lower-case letter that is followed by something else (not after
// the first letter: "#iPhone" stays whole), before the last capital of a run
// followed by a lower-case letter ("#HTMLParser": HTML, Parser), between a
// capital and a digit and after a run of digits ("#Top10Songs": Top, 10,
// Songs). A "#" inside the tag starts the current word afresh; the last
// word runs to the end of the tag, a final "_" included. A "_" closes the
// current word even when it is empty ("#new_york": new, "", york).
std::vector<std::pair<const char*, const char*>> is_camelcase(const std::string& word);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_TAG_LOOKUP_H_
