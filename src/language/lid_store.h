// Language identification: which language a UTF-8 text is written in, and
// which languages its sections are in.
//
// The model ("lid.fst", loaded and shared by the engine) maps known words to
// votes, output strings such as "EN10": a two-letter code and a decimal
// weight. Words the model does not know vote by their Unicode blocks
// (language/lid_blocks.h). The scan (language/lid_words.h) scores word after
// word; every 250 scored words the tallies are ranked with
// default_condition, and a clear winner ends the scan early. At the end they
// are ranked with small_buffer_condition; a text still undecided is judged by
// the blocks of all its characters, and failing that gets the default
// language.
//
//   auto store = qor::lid::createStore(engine, options);
//   store->identify_language(text, length).language;   // "english"
//
// A store keeps working storage between calls (its lookup's and the scan's),
// so one store serves one call at a time; the model is shared read-only by
// any number of stores on any threads.

#ifndef ZENTAK_LANGUAGE_LID_STORE_H_
#define ZENTAK_LANGUAGE_LID_STORE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "afst/word_lookup.h"
#include "language/lid_result.h"

namespace qor {

class EngineInterface;
class IOptions;

namespace afst {
class AFst;
}  // namespace afst

namespace lid {

// The option keys of language identification, published for clients:
// "tessaroche", "verbose", "data", "root_path", "long_names",
// "section_data", "default_language", "language_codes". A store reads only
// the last four.
extern std::set<std::string> const valid_options;

// The engine's shared model (its language-identification data); the
// engine's failure to load it propagates.
std::shared_ptr<afst::AFst> load_lid_fst(EngineInterface const& engine);

class LIDStoreInterface {
 public:
  // Never throws: a text that is not UTF-8 (or any other failure during the
  // scan) gives the language "invalid utf8" with the figures gathered so far.
  virtual SectionDetectionResult identify_language(char const* text, std::size_t length) = 0;
  // The sections of the text as a JSON array (language/lid_sections.h).
  virtual std::string identify_language_sections(char const* text, std::size_t length) = 0;
  virtual ~LIDStoreInterface();
};

class LIDStore : public LIDStoreInterface {
 public:
  // Options read (all optional):
  //   "section_data"      include each section's text in the sections (false)
  //   "long_names"        report "english" rather than "EN" (true)
  //   "language_codes"    comma-separated codes that model votes may name
  //                       (every code of the language table)
  //   "default_language"  the answer when nothing is decided ("EN")
  // A default language that is empty or not among the codes throws
  // qor::Exception "Invalid default_language option, or is not in the default
  // set: [<default>]".
  LIDStore(EngineInterface const& engine, std::shared_ptr<IOptions> options);
  // The same over a model at hand.
  LIDStore(std::shared_ptr<afst::AFst> model, std::shared_ptr<IOptions> options);
  ~LIDStore() override;

  SectionDetectionResult identify_language(char const* text, std::size_t length) override;
  std::string identify_language_sections(char const* text, std::size_t length) override;

 private:
  // Scores one word: its votes for allowed codes, or its block votes when
  // the model yields none.
  void score(std::string const& word, SectionDetectionResult& result);
  // Whether model votes may name `code` (one of language_codes_).
  bool allowed(std::string_view code) const;
  // Fills in a named code of the ranking.
  void decide(ProbabilityResult const& ranked, SectionDetectionResult& result) const;
  // A code as results report it: its long name under "long_names" (a code
  // the language table lacks stays a code), else the code.
  std::string reported_name(std::string const& code) const;

  std::shared_ptr<IOptions> options_;
  afst::WordLookup lookup_;
  bool section_data_ = false;
  bool long_names_ = true;
  std::string default_language_ = "EN";
  std::set<std::string, std::less<>> language_codes_;
  // The two-byte codes of language_codes_ by (first byte << 8 | second
  // byte): the scan tests every vote, and votes name two-byte codes.
  std::vector<bool> allowed_pairs_;
  // The scan's word buffer, kept so that scoring a word allocates nothing
  // beyond the lookup's result.
  std::string word_;
};

// A new LIDStore(engine, options).
std::shared_ptr<LIDStoreInterface> createStore(EngineInterface const& engine,
                                               std::shared_ptr<IOptions> const& options);

}  // namespace lid
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LID_STORE_H_
