// What every analysis must satisfy, checked on a results JSON or on a
// document:
//
//   - every offset lies within the text, on a UTF-8 character boundary;
//   - begin <= end for every sentence, token and concept;
//   - a token's literal is never empty;
//   - a token's literal is the text between its offsets, or one of the
//     documented exceptions (analysis_invariants.cc names each with its
//     reason);
//   - sentences are in order and do not overlap;
//   - the tokens of a sentence are in order, inside it and do not overlap;
//   - every concept lies inside its sentence and begins where a token of it
//     begins and ends where one ends (the sentence's own concept spans it).
//
//   std::vector<std::string> const found =
//       zentak_test::results_violations(json, TextView::bytes(text));
//   EXPECT_THAT(found, IsEmpty());
//
// A document read from JSON has no text of its own: TextView::none() skips
// the checks that need one (offsets in the text, literals) and keeps the
// others. Code-point offsets (the document option "unicode_offset") are
// mapped to bytes before the text is looked at.

#ifndef ZENTAK_TESTS_SUPPORT_ANALYSIS_INVARIANTS_H_
#define ZENTAK_TESTS_SUPPORT_ANALYSIS_INVARIANTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace qor {
class AnnotationCollection;
}  // namespace qor

namespace zentak_test {

// The text an analysis was made from, and how its offsets count.
class TextView {
 public:
  enum class Offsets { kBytes, kCodePoints };

  static TextView bytes(std::string_view text) { return {true, text, Offsets::kBytes}; }
  static TextView code_points(std::string_view text) {
    return {true, text, Offsets::kCodePoints};
  }
  // A document without a text of its own (read from JSON).
  static TextView none() { return {false, {}, Offsets::kBytes}; }

  bool present() const { return present_; }
  std::string_view text() const { return text_; }
  Offsets offsets() const { return offsets_; }

 private:
  TextView(bool present, std::string_view text, Offsets offsets)
      : present_(present), text_(text), offsets_(offsets) {}

  bool present_;
  std::string_view text_;
  Offsets offsets_;
};

// One line per violation, naming the invariant and the record
// ("sentence 2, token (21,18,\"\"): ends before it begins"); empty when the
// results hold every invariant. Text that is not a results JSON is one
// violation.
std::vector<std::string> results_violations(std::string_view results_json, TextView text);

// The same for the sentences of a document.
std::vector<std::string> document_violations(qor::AnnotationCollection const& sentences,
                                             TextView text);

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_ANALYSIS_INVARIANTS_H_
