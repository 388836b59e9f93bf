/*
 * Tests on a component's analysis string: the stem is the text before the first '+', and the tag
 * checks are plain suffix or tag-prefix matches on the raw text.
 */
#include "afst/compound_part.h"

namespace qor {
namespace afst {

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool tags_begin_with(std::string_view text, std::string_view tag) {
  // Skips the stem, so "+Prefix" counts only as the first tag; with no '+' the tags are empty and
  // never match.
  std::string_view const tags = text.substr(fst_label_stem(text).size());
  return tags.substr(0, tag.size()) == tag;
}

}  // namespace

std::string_view EndOffsetResultPartV2::literal() const { return fst_label_stem(text); }

std::string_view EndOffsetResultPartV2::tags() const {
  return std::string_view(text).substr(literal().size());
}

std::string_view fst_label_stem(std::string_view text) {
  // find gives npos without a '+', and substr(0, npos) keeps the whole text.
  return text.substr(0, text.find('+'));
}

bool has_invalid_tags(std::string_view text) {
  return ends_with(text, "+gen") || ends_with(text, "+def");
}

// Only a suffix match, so any analysis ending in these characters counts.
bool is_number(std::string_view text) { return ends_with(text, "Num-Std"); }

bool joins_numbers(std::string_view text) {
  return is_number(text) || ends_with(text, "Conj-Coord");
}

bool has_prefix_tag(std::string_view text) { return tags_begin_with(text, "+Prefix"); }

bool has_affix_tag(std::string_view text) { return tags_begin_with(text, "+Affix"); }

}  // namespace afst
}  // namespace qor
