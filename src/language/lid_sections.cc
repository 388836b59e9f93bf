/*
 * Splits a text into language sections and renders them as a JSON array.
 * identify_language_sections scans the bytes for cut points and passes each piece's identification
 * result to a SectionRecorder. The recorder extends the open section while the language stays the
 * same and records it when the language changes; finish closes the last one.
 * merge_weak_and_repeated then folds weak or repeated sections into the one kept before them, and
 * to_json writes their offsets from the text start.
 */
#include "language/lid_sections.h"

#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/json_escape.h"
#include "language/lid_store.h"

namespace qor {
namespace lid {

namespace {

// A section must reach this many bytes before it may be cut.
constexpr std::ptrdiff_t kMinSectionBytes = 19;
// Line-break bytes counted since the last cut. They need not be adjacent, because the counter is
// reset only at a cut.
constexpr int kBreaksPerCut = 2;
// Sections less probable than this do not stand on their own.
constexpr double kSectionProbability = 0.5;

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// The sections recorded so far and the one being accumulated.
class SectionRecorder {
 public:
  // section_start_ begins at the text itself, so the first section always starts at offset 0.
  SectionRecorder(char const* text, bool section_data)
      : text_(text), section_data_(section_data), section_start_(text) {}

  char const* section_start() const { return section_start_; }

  // A piece cut from the text, starting at `piece_start`.
  void add_piece(SectionDetectionResult&& piece, char const* piece_start) {
    // An invalid piece adds its figures to the open section and never changes its language or
    // start. Sums gathered before the first valid piece are replaced when that piece arrives.
    if (!valid_condition(piece)) {
      current_.probability += piece.probability;
      current_.word_count += piece.word_count;
      current_.hits += piece.hits;
    } else if (language_.empty()) {
      language_ = piece.language;
      current_ = std::move(piece);
    } else if (piece.language == language_) {
      update_probability(current_, piece);
    } else {
      // A new language closes the open section at this piece's start, so the closed section keeps
      // the line breaks before the cut.
      record(language_, section_start_, piece_start, current_);
      language_ = piece.language;
      current_ = std::move(piece);
      section_start_ = piece_start;
    }
  }

  // The last piece, [piece_start, end): records what remains open.
  std::vector<LidSection> finish(SectionDetectionResult&& piece, char const* piece_start,
                                 char const* end) {
    // With no valid piece before it, the last piece names the section even if it is itself not
    // valid.
    if (language_.empty()) language_ = piece.language;
    // Either branch records at least one section, so the returned vector is never empty.
    if (piece.language == language_ || !valid_condition(piece)) {
      update_probability(current_, piece);
      record(language_, section_start_, end, current_);
    } else {
      record(language_, section_start_, piece_start, current_);
      record(piece.language, piece_start, end, piece);
    }
    return std::move(sections_);
  }

 private:
  void record(std::string const& language, char const* begin, char const* end,
              SectionDetectionResult const& figures) {
    sections_.push_back(
        {language, begin, end, figures.word_count, figures.hits, figures.probability});
    add_section(std::cout, language, text_, begin, end, section_data_);
  }

  char const* const text_;
  bool const section_data_;
  char const* section_start_;
  std::string language_;
  SectionDetectionResult current_;
  std::vector<LidSection> sections_;
};

// Compacts in place. `kept` is the last surviving section, and each later one either stretches it
// to its own end or moves up to follow it. A merged section gives only its end; its figures are
// dropped. Example: [en 0.9, de 0.3, en 0.8, fr 0.7] gives [en, fr], because de is weak and the
// second en repeats.
void merge_weak_and_repeated(std::vector<LidSection>& sections) {
  std::size_t kept = 0;
  for (std::size_t i = 1; i < sections.size(); ++i) {
    if (sections[i].probability < kSectionProbability ||
        sections[i].language == sections[kept].language) {
      sections[kept].end = sections[i].end;
    } else if (++kept != i) {
      sections[kept] = std::move(sections[i]);
    }
  }
  // kept + 1 relies on at least one section, which finish always records.
  sections.resize(kept + 1);
}

std::string to_json(std::vector<LidSection> const& sections, char const* text,
                    bool section_data) {
  std::string json = "[";
  for (LidSection const& section : sections) {
    // A size above 1 means an object already follows the opening bracket, so a comma is due.
    if (json.size() > 1) json += ',';
    json += "{\"begin_offset\":" + std::to_string(section.begin - text);
    json += ",\"end_offset\":" + std::to_string(section.end - text);
    // Escaped although names never need it: a default language comes from
    // the client's options.
    json += ",\"language\":\"" + json::escape_string(section.language) + '"';
    if (section_data) {
      json += ",\"text\":\"" + json::escape_string(std::string(section.begin, section.end)) + '"';
    }
    json += '}';
  }
  return json + ']';
}

}  // namespace

bool valid_condition(SectionDetectionResult const& result) {
  return result.detected && result.word_count > 2;
}

void update_probability(SectionDetectionResult& target, SectionDetectionResult const& source) {
  if (source.probability > kSectionProbability) {
    target.probability = (target.probability + source.probability) / 2;
  }
  target.word_count = source.word_count;
  target.hits = source.hits;
}

void add_section(std::ostream&, std::string const&, char const*, char const*, char const*, bool) {}

// Languages are recorded as identify_language reports them, long names
// already applied, so they are written as recorded.
std::string LIDStore::identify_language_sections(char const* text, std::size_t length) {
  // Empty input gives an empty array without any identification call.
  if (length == 0) return "[]";
  SectionRecorder recorder(text, section_data_);
  char const* const end = text + length;
  char const* piece_start = text;
  int breaks = 0;
  for (char const* p = text; p != end; ++p) {
    if (is_line_break(*p)) {
      ++breaks;
      continue;
    }
    // While the section is shorter than kMinSectionBytes, the counted breaks carry over. Example:
    // in "Hi\n\nThere...", 'T' at offset 4 follows two breaks but is only 4 bytes past the section
    // start. The first cut is therefore the first non-break byte at offset 19 or later, measured
    // from the section start rather than the last cut.
    if (breaks < kBreaksPerCut || p - recorder.section_start() < kMinSectionBytes) continue;
    // The piece runs from the previous cut up to this byte, so its trailing line breaks belong to
    // it.
    recorder.add_piece(identify_language(piece_start, p - piece_start), piece_start);
    piece_start = p;
    breaks = 0;
  }
  std::vector<LidSection> sections =
      recorder.finish(identify_language(piece_start, end - piece_start), piece_start, end);
  merge_weak_and_repeated(sections);
  return to_json(sections, text, section_data_);
}

}  // namespace lid
}  // namespace qor
