/*
 * Checks that lexicon texts are stems the language analyzer produces, and files warnings when they
 * are not. CheckLexiconStem analyses only the given text. CheckLexiconNormalizedStem tries three
 * forms in turn and accepts as soon as one is the analyzer's own stem: the entry as written, then
 * the normalised text, then that text rebuilt with capitalisation. Both checkers skip wildcard
 * patterns and one-byte texts, do nothing when the blackboard has no analyzer, and always return
 * true.
 */
#include "compiler/passes/lexicon_checker.h"

#include <cstdint>
#include <sstream>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/passes/stem_collector.h"
#include "compiler/passes/unicode_print.h"
#include "compiler/passes/wildcards.h"
#include "foundation/string_utils.h"

namespace qor {
namespace compiler {
namespace analytics {
namespace {

constexpr std::int64_t kStemCode = 1;
constexpr std::int64_t kNormalizedStemCode = 32;

// Patterns cannot be analysed, and a one-byte text is a letter or a sign
// that is not worth a document's analysis.
bool skipped(std::string const& text) {
  return text.size() == 1 || has_wildcards(text.data(), text.size());
}

void not_found(std::string const& text, std::int32_t line, std::int32_t column) {
  compiler_warning("The stem has not been found '" + unicode_print(text) + "'", line, column,
                   kStemCode);
}

// Rebuilds the text by printing the parsed analysis through CapitalizeNotFounds, then trims the
// blanks around the printed result.
std::string capitalized_not_founds(StemCollectorResults const& results) {
  std::ostringstream out;
  CapitalizeNotFounds capitalize(out);
  capitalize.visit_all(*results.analysis.parse_results(true));
  return string::trim_blanks(out.str());
}

}  // namespace

bool CheckLexiconStem::operator()(std::int32_t line, std::int32_t column,
                                  std::string const& /*entry*/, std::string const& text) {
  // With no analyzer no analysis is possible, so the entry passes unchecked.
  if (!blackboard_.analyzer || skipped(text)) return true;
  StemCollectorResults const results = is_valid_stem(*blackboard_.analyzer, text);
  if (results.status == kStemNotFound) {
    not_found(text, line, column);
  } else if (results.status == kNotOwnStem) {
    // A text that analyses to other stems gets a strict warning that lists the stems found.
    compiler_strict_warning("The stem of the lexicon entry '" + unicode_print(text) +
                                "' stems to -> " + results.stems,
                            line, column, kStemCode);
  }
  return true;
}

bool CheckLexiconNormalizedStem::operator()(std::int32_t line, std::int32_t column,
                                            std::string const& entry, std::string const& text) {
  if (!blackboard_.analyzer || skipped(text)) return true;
  zentak::analyzer::Analyzer const& analyzer = *blackboard_.analyzer;
  StemCollectorResults results = is_valid_stem(analyzer, entry);
  // An entry whose own form is a stem needs no more checking. An entry that is not found is
  // reported against the entry as written, and the check stops there, so text is analysed only
  // when the entry stems to something else.
  if (results.status == kOwnStem) return true;
  if (results.status == kStemNotFound) {
    not_found(entry, line, column);
    return true;
  }
  results = is_valid_stem(analyzer, text);
  if (results.status == kOwnStem) return true;
  std::string const capitalized = capitalized_not_founds(results);
  // The capitalised retry runs only when capitalising changed the text, and its status replaces
  // the earlier one; if the retry yields an own stem, nothing is filed.
  if (capitalized != text) results = is_valid_stem(analyzer, capitalized);
  if (results.status == kStemNotFound) {
    not_found(text, line, column);
  } else if (results.status == kNotOwnStem) {
    compiler_warning("Lexicon entry has a wrong normalized stem: " + unicode_print(entry) + ":" +
                         unicode_print(text) + " -> " + results.stems,
                     line, column, kNormalizedStemCode);
  }
  return true;
}

}  // namespace analytics
}  // namespace compiler
}  // namespace qor
