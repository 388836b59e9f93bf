// The endings lookup (type code 8): long capitalised words read as a proper
// name followed by a known ending.
//
//   endings network: "nnam" -> "mann+Nn" (endings are spelt backwards)
//   up("Feuerwehrmann") -> {"#$Feuerwehrmann#Feuerwehr+Prop#mann+Nn+reverse"}
//
// The endings network is walked over the word from its last character
// backwards; every ending it recognises that leaves a stem of at least three
// characters gives the reading "#$" S P "#" S "+Prop#" O "+reverse", where S
// is the word without the ending, O the ending's analysis and P that
// analysis up to its first "+". Only words longer than seven bytes that begin
// with an ASCII capital are looked up. The walk is the plain matcher family's
// (afst/arc_matcher.h): at most 10000 steps and 21 endings.
//
// up() keeps its state in the call: one lookup may serve several threads.
// Malformed UTF-8 raises the UTF-8 library's errors.

#ifndef ZENTAK_AFST_ENDINGS_LOOKUP_H_
#define ZENTAK_AFST_ENDINGS_LOOKUP_H_

#include <memory>
#include <string>
#include <vector>

#include "afst/fst_fwd.h"
#include "afst/lookup.h"

namespace qor {
namespace afst {

class AFst;

class EndingsLookup : public LookupInterface {
 public:
  // The converter is kept for uniformity with the other lookups; the
  // endings are matched against the word as written.
  EndingsLookup(std::shared_ptr<AFst> endings, std::shared_ptr<ILookupConverter> converter);
  // Wraps `endings` in a new AFst.
  EndingsLookup(std::shared_ptr<fst::StdVectorFst> endings,
                std::shared_ptr<ILookupConverter> converter);
  ~EndingsLookup() override;

  int type() const override;  // 8
  std::vector<std::string> up(const std::string& word) override;
  // "  -c- " and the reading for each reading of up(word), one line each.
  void print_results(const std::string& word) override;

 private:
  std::shared_ptr<AFst> endings_;
  std::shared_ptr<ILookupConverter> converter_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_ENDINGS_LOOKUP_H_
