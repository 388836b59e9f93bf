// The interface of the morphological lookups, through which the lookup chains
// of a language call them, and the input converters a lookup may apply to a
// word before it looks it up.
//
// Type codes returned by LookupInterface::type():
//   1 WordLookup            3 CompoundLookupV2     4 CompoundLookupV3
//   5 CompoundLookupNumbers 6 CleanerLookup        7 GuesserLookup
//   8 EndingsLookup         9 TagLookup           10 ICULookup
// (2 has no lookup; 0 means no type is set.)

#ifndef ZENTAK_AFST_LOOKUP_H_
#define ZENTAK_AFST_LOOKUP_H_

#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace afst {

// A morphological lookup. Held by std::shared_ptr; whether one object may
// serve several threads at once is said by each lookup.
class LookupInterface {
 public:
  virtual ~LookupInterface();
  virtual int type() const = 0;
  // The readings of `word`: the stem, then tags each introduced by "+".
  virtual std::vector<std::string> up(const std::string& word) = 0;
  // Writes "up [" word "]" and then "  -- " reading for each reading of
  // up(word), one line each, to standard output, flushing every line.
  virtual void print_results(const std::string& word);
};

// Rewrites a word before a lookup sees it. A lookup without one (an empty
// pointer) uses the word as it is.
class ILookupConverter {
 public:
  virtual ~ILookupConverter();
  virtual std::string operator()(const std::string& word) = 0;
};

// Lower-cases with the simple Unicode case mapping (qor::string::to_lower);
// characters without a lower-case form stay as they are.
class LookupConverterLowercase : public ILookupConverter {
 public:
  std::string operator()(const std::string& word) override;
};

// A new LookupConverterLowercase: the converter of a lookup whose language
// configuration sets "transform" to "tolower".
std::shared_ptr<ILookupConverter> get_lowercase_converter();

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_LOOKUP_H_
