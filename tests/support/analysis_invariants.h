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
//     begins and ends where one ends (the sentence's own concept spans it),
//     except a concept of a document read from JSON, imported or named
//     "Sentence": the reader takes one that begins or ends inside a token or
//     past the last token.
//
//   std::vector<std::string> const found =
//       zentak_test::results_violations(json, TextView::bytes(text));
//   EXPECT_THAT(found, IsEmpty());
//
// A document read from JSON has no text of its own: TextView::read_from_json()
// skips the checks that need one (offsets in the text, literals), keeps the
// others and lets the concepts it read lie anywhere in their sentence.
// TextView::none() is a text that is not known: it skips the same checks and
// holds concepts to whole tokens. Code-point offsets (the document option
// "unicode_offset") are mapped to bytes before the text is looked at.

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

  static TextView bytes(std::string_view text) { return {true, text, Offsets::kBytes, false}; }
  static TextView code_points(std::string_view text) {
    return {true, text, Offsets::kCodePoints, false};
  }
  // An analysis whose text is not known.
  static TextView none() { return {false, {}, Offsets::kBytes, false}; }
  // A document read from JSON ("input_type" "json"), which has no text of
  // its own.
  static TextView read_from_json() { return {false, {}, Offsets::kBytes, true}; }

  bool present() const { return present_; }
  std::string_view text() const { return text_; }
  Offsets offsets() const { return offsets_; }
  bool from_json() const { return from_json_; }

 private:
  TextView(bool present, std::string_view text, Offsets offsets, bool from_json)
      : present_(present), text_(text), offsets_(offsets), from_json_(from_json) {}

  bool present_;
  std::string_view text_;
  Offsets offsets_;
  bool from_json_;
};

// One line per violation, naming the invariant and the record
// ("sentence 2, token (21,18,\"\"): ends before it begins"); empty when the
// results hold every invariant. Text that is not a results JSON is one
// violation. The results carry no concept flags: every concept of the
// results of a document read from JSON counts as imported (the default
// annotation filter writes no other).
std::vector<std::string> results_violations(std::string_view results_json, TextView text);

// The same for the sentences of a document.
std::vector<std::string> document_violations(qor::AnnotationCollection const& sentences,
                                             TextView text);

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_ANALYSIS_INVARIANTS_H_
