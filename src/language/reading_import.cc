/*
 * Turns the result labels of morphological lookups into readings on a token.
 * import_result_in_token_obj sends a label that starts with "#" to import_compound and any other
 * label to import_plain. Both rely on Pieces, which cuts views out of the label without copying
 * it, and on read_simple, which fills one reading. A compound is read in stages: an optional
 * property element after "#+", then an optional head after "#$", then its "#"-separated parts,
 * from which read_head_from_parts derives the stem and POS before add_components stores the parts.
 * The assign and append entry points go through import_all, which spreads a weight of 1/n over n
 * labels.
 */
#include "language/reading_import.h"

#include <algorithm>
#include <iostream>
#include <string_view>

#include "language/lookup_condition.h"
#include "language/tokenizer.h"

namespace qor {

namespace {

// The pieces of a text cut at every separator, empty ones included; an empty
// text has none.
class Pieces {
 public:
  // done_ starts true for an empty text, so it yields no piece. A text that ends in the separator
  // yields a final empty piece: "a+" gives "a" and then "".
  Pieces(std::string_view text, char separator)
      : rest_(text), separator_(separator), done_(text.empty()) {}

  bool next(std::string_view& piece) {
    if (done_) return false;
    auto const at = rest_.find(separator_);
    if (at == std::string_view::npos) {
      piece = rest_;
      done_ = true;
    } else {
      piece = rest_.substr(0, at);
      rest_.remove_prefix(at + 1);
    }
    return true;
  }

 private:
  std::string_view rest_;
  char separator_;
  bool done_;
};

// The first two pieces of "stem+POS[+...]"; false when there is no "+".
bool stem_and_pos(std::string_view text, std::string_view& stem, std::string_view& pos) {
  Pieces pieces(text, '+');
  return pieces.next(stem) && pieces.next(pos);
}

// The length of "stem+POS" in "stem+POS[+feature...]" and of the "+"
// after it when features follow.
std::size_t stem_and_pos_length(std::string_view text) {
  // Example: in "walk+V+3+Sg" the first "+" is at 4 and the next at 6, so 7 is returned, the
  // length of "walk+V+". For "walk+V" the whole size is returned.
  std::size_t const pos = text.find('+');
  if (pos == std::string_view::npos) return text.size();
  std::size_t const features = text.find('+', pos + 1);
  return features == std::string_view::npos ? text.size() : features + 1;
}

// Fills `reading` from "stem+POS[+feature...]", which holds a "+".
void read_simple(std::string_view text, double weight, MorphData& reading) {
  Pieces pieces(text, '+');
  std::string_view piece;
  pieces.next(piece);
  reading.stem.assign(piece);
  pieces.next(piece);
  reading.set_pos(std::string(piece));
  reading.weight = weight;
  // The features are the pieces after the POS: one allocation for all.
  std::string_view const rest = text.substr(std::min(text.size(), stem_and_pos_length(text)));
  if (!rest.empty()) {
    reading.features.reserve(reading.features.size() + 1 +
                             static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '+')));
  }
  while (pieces.next(piece)) reading.features.emplace_back(piece);
}

bool has_plus(std::string_view text) { return text.find('+') != std::string_view::npos; }

void import_plain(Token& token, std::string const& label, double weight) {
  std::string_view text = label;
  // The backslash is dropped before the "+" test, so "\#tag+Nn" reads as stem "#tag". The error
  // message still shows the label as it was given.
  if (!text.empty() && text.front() == '\\') text.remove_prefix(1);
  if (!has_plus(text)) {
    std::cerr << "Internal Error: Invalid dictionary entry.[" << label
              << "], missing + in output label to separate the POS and the stem." << std::endl;
    return;
  }
  read_simple(text, weight, token.morph_data.emplace_back());
}

// The element of `label` that begins at `position`, up to the next "#" or
// the end; `position` moves past that "#".
std::string_view take_element(std::string_view label, std::size_t& position) {
  // When no "#" follows, find returns npos and min turns it into the size. position then ends at
  // the size, so the later tests at position fail.
  auto const end = std::min(label.find('#', position), label.size());
  std::string_view const element = label.substr(position, end - position);
  position = std::min(end + 1, label.size());
  return element;
}

// Makes `head` the invalid reading: the literal as stem, a standard noun.
void make_invalid(Token& token, MorphData& head) {
  head.features.clear();
  token.properties.erase("compound");
  token.properties.insert("invalid");
  head.stem = token.literal;
  head.set_pos("Nn-Std");
}

// Gives `head` its stem and POS from the parts, unless a head element gave
// them; false when no part counts (all clitics, or none readable).
bool read_head_from_parts(std::vector<std::string_view> const& parts, MorphData& head) {
  std::string stem;
  std::string_view pos;
  int counted = 0;
  // Parts without "+" are skipped here; add_components turns them into "none" components. Example
  // "#house+Nn#boat+Nn-Sg": the first part adds "house" and the last adds "boat", giving stem
  // "houseboat", POS "Nn-Sg" and a count of 2.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part_stem;
    std::string_view part_pos;
    if (!stem_and_pos(parts[i], part_stem, part_pos)) continue;
    bool const clitic = part_pos == "Clit";
    // A part that is not last adds its stem only while no head stem is set. Its POS, clitic or
    // not, becomes the candidate in case the compound ends in a clitic.
    if (i + 1 < parts.size()) {
      if (head.stem.empty()) stem += part_stem;
      if (head.pos.empty()) pos = part_pos;
      if (!clitic) ++counted;
    } else if (clitic) {
      // A clitic last part overwrites the "compound" feature that import_compound put first. The
      // head then takes the stem and POS gathered from the earlier parts.
      head.features.front() = "clitic";
      if (head.stem.empty()) head.stem = stem;
      if (head.pos.empty()) head.set_pos(std::string(pos));
    } else {
      ++counted;
      stem += part_stem;
      if (head.pos.empty()) head.set_pos(std::string(part_pos));
      if (head.stem.empty()) head.stem = stem;
    }
  }
  return counted > 0;
}

void add_components(Token& token, std::string const& label,
                    std::vector<std::string_view> const& parts, MorphData& head) {
  for (std::string_view const part : parts) {
    if (has_plus(part)) {
      read_simple(part, 1.0, head.components.emplace_back());
      continue;
    }
    std::cerr << "Error in dictionary fst:[" << label << "], literal:[" << token.literal
              << "]. Missing Pos for component:" << part << std::endl;
    token.properties.insert("missing_pos");
    head.components.emplace_back("none", part.empty() ? "no_stem" : std::string(part), 1.0);
  }
}

void import_compound(Token& token, std::string const& label) {
  token.flags |= kCompoundReadingFlag;
  // A compound reading ignores the caller's weight. It starts with an empty stem and POS, which
  // the head element or the parts fill in.
  MorphData& head = token.morph_data.emplace_back("", "", 1.0);
  head.features.emplace_back("compound");

  std::string_view const text = label;
  // Position 1 skips the "#" that routed the label here. The property element has to come before
  // the head element.
  std::size_t position = 1;
  if (position < text.size() && text[position] == '+') {
    ++position;
    Pieces properties(take_element(text, position), '+');
    for (std::string_view property; properties.next(property);) {
      token.properties.emplace(property);
    }
  }
  if (position < text.size() && text[position] == '$') {
    ++position;
    Pieces given(take_element(text, position), '+');
    std::string_view piece;
    if (given.next(piece)) {
      head.stem.assign(piece);
      std::string_view pos;
      // A POS is taken only when the head has exactly two pieces. "#$doorbell#" gives a stem
      // alone, and three or more pieces leave the POS empty.
      if (given.next(pos) && !given.next(piece)) head.set_pos(std::string(pos));
    }
  }
  std::vector<std::string_view> parts;
  Pieces split(text.substr(position), '#');
  for (std::string_view part; split.next(part);) parts.push_back(part);

  // This test runs before the parts are read, so a head that gives both stem and POS yields the
  // invalid reading with no components.
  bool const head_gave_both = !head.stem.empty() && !head.pos.empty();
  if (head_gave_both || !read_head_from_parts(parts, head)) {
    make_invalid(token, head);
    return;
  }
  add_components(token, label, parts, head);
}

void import_all(Token& token, std::vector<std::string> const& labels) {
  // Callers return early on an empty list, so this never divides by zero. Three labels weigh one
  // third each.
  double const weight = 1.0 / static_cast<double>(labels.size());
  for (auto const& label : labels) {
    import_result_in_token_obj(token, label, weight);
    // The flag is checked after every label because a compound's property element can add "tag" to
    // the token.
    if (token.properties.count("tag") != 0) token.flags |= Token::kTagFlag;
  }
}

}  // namespace

void import_result_in_token_obj(Token& token, std::string const& label, double weight) {
  if (!label.empty() && label.front() == '#') {
    import_compound(token, label);
  } else {
    import_plain(token, label, weight);
  }
}

void assign_afst_results_token_obj(Token& token, std::vector<std::string> const& labels) {
  if (labels.empty()) return;
  // Clearing happens only for a non-empty list, so an empty lookup result leaves the old readings
  // in place.
  token.morph_data.clear();
  import_all(token, labels);
}

void append_afst_results_token_obj(Token& token, std::vector<std::string> const& labels) {
  if (labels.empty()) return;
  import_all(token, labels);
}

void append_afst_results_token_obj(Token& token, std::vector<std::string> const& labels,
                                   LookupConditionInterface const& condition) {
  if (labels.empty()) return;
  // The action runs before add_properties, so any properties it cleared are recomputed from the
  // literal before the new readings are appended.
  condition.action(token);
  add_properties(&token);
  append_afst_results_token_obj(token, labels);
}

void merge_lookup_results(std::vector<std::string>& into, std::vector<std::string> const& from) {
  if (into.empty()) {
    into = from;
    return;
  }
  // The search also covers labels appended earlier in this loop, so a label repeated inside `from`
  // is added only once.
  for (auto const& label : from) {
    if (std::find(into.begin(), into.end(), label) == into.end()) into.push_back(label);
  }
}

void remove_pos_with_morpho_syntax(Token& token, std::string const& feature) {
  token.morph_data.remove_if([&](MorphData const& reading) {
    return std::find(reading.features.begin(), reading.features.end(), feature) !=
           reading.features.end();
  });
}

}  // namespace qor
