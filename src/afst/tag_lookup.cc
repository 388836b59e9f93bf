#include "afst/tag_lookup.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <string_view>

#include "afst/arc_matcher.h"
#include "afst/compound_reading.h"
#include "afst/compound_search.h"
#include "afst/compound_selection.h"
#include "foundation/utf8.h"

namespace qor {
namespace afst {

namespace {

using qor::string::unicode::next;
using Range = std::pair<const char*, const char*>;

// The deepest level of the compound search in a tag body.
constexpr int kTagMaxComponents = 6;

bool is_lower(uint32_t c) { return u_islower(static_cast<UChar32>(c)); }
bool is_upper(uint32_t c) { return u_isupper(static_cast<UChar32>(c)); }
bool is_digit(uint32_t c) { return u_isdigit(static_cast<UChar32>(c)); }

// The code point at `position`, which does not move; `*after` is set past it.
uint32_t peek(const char* position, const char* end, const char** after) {
  *after = position;
  return next(*after, end);
}

// Whether a tag reads as lower case, from the first letter of its first word.
// The letter is decoded whole: judging a lead byte as if it were a code point
// would read every letter outside ASCII as a capital or worse. An empty word
// (left by "_") starts with no letter and reads as camel case.
bool starts_with_lower_case(Range first_word) {
  if (first_word.first == first_word.second) return false;
  const char* position = first_word.first;
  return is_lower(next(position, first_word.second));
}

std::string_view text_of(Range range) {
  return std::string_view(range.first, static_cast<size_t>(range.second - range.first));
}

}  // namespace

TagLookup::TagLookup(std::shared_ptr<AFst> lexicon, std::shared_ptr<ILookupConverter> converter)
    : lexicon_(std::move(lexicon), std::move(converter)) {}

TagLookup::TagLookup(std::shared_ptr<fst::StdVectorFst> lexicon,
                     std::shared_ptr<ILookupConverter> converter)
    : lexicon_(std::move(lexicon), std::move(converter)) {}

int TagLookup::type() const { return 9; }

std::vector<std::string> TagLookup::up(const std::string& word) {
  std::string const& property = get_tag_property(word);
  if (property.empty()) return {};
  std::vector<Range> const words = is_camelcase(word);
  if (words.empty() || starts_with_lower_case(words.front())) {
    return compound_readings(property, word);
  }
  return camel_case_reading(property, words);
}

std::vector<std::string> TagLookup::compound_readings(const std::string& property,
                                                      const std::string& word) const {
  const char* body = word.data() + 1;
  const char* const end = word.data() + word.size();
  // "##tag" and "#@tag" are searched as "tag".
  if (body != end && is_tag_begin_char(static_cast<unsigned char>(*body))) ++body;
  ResultsMementoV2 memento;
  utf8_iterator::match_section_skip_numbers(memento, *lexicon_.afst(), body, body, end,
                                            kTagMaxComponents);
  if (get_most_likely_components(word, memento.results) < 0) return {};
  std::vector<std::string> readings;
  readings.reserve(memento.results.size());
  for (Decomposition const& parts : memento.results) {
    readings.push_back(property + construct_stem_v2(parts));
  }
  return readings;
}

std::vector<std::string> TagLookup::camel_case_reading(const std::string& property,
                                                       const std::vector<Range>& words) const {
  AFSTBaseMatcher<ResultCollectorUnsorted> matcher(*lexicon_.afst());
  std::vector<std::string>& analyses = matcher.collector().results();
  // Looks `text` up; keeps its first reading, if any.
  auto const found = [&](std::string_view text) {
    size_t const before = analyses.size();
    matcher.match(text);
    if (analyses.size() == before) return false;
    analyses.resize(before + 1);
    return true;
  };
  for (Range const& range : words) {
    std::string_view const text = text_of(range);
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
      analyses.emplace_back(text).append("+Num-Std");
      continue;
    }
    if (found(text)) continue;
    bool const capitals = all_caps(range);
    // Capitalised words are abbreviations, which are looked up as written,
    // unless they are three letters long.
    if (!(capitals && text.size() != 3) && lexicon_.converter() &&
        found((*lexicon_.converter())(std::string(text)))) {
      continue;
    }
    analyses.emplace_back(text).append(capitals ? "+Nn-Std+all-cap" : "+Nn-Std+TLNF");
  }
  std::string reading = property;
  for (std::string const& analysis : analyses) reading.append("#").append(analysis);
  return {std::move(reading)};
}

const std::string& get_tag_property(const std::string& word) {
  static const std::string hash_tag = "#+hash-tag";
  static const std::string add_tag = "#+add-tag";
  static const std::string none;
  if (word.empty()) return none;
  if (word[0] == '#') return hash_tag;
  if (word[0] == '@') return add_tag;
  return none;
}

bool is_tag_begin_char(unsigned long c) { return c == '#' || c == '@'; }

bool all_caps(Range range) {
  const char* position = range.first;
  while (position != range.second) {
    if (!is_upper(next(position, range.second))) return false;
  }
  return true;
}

std::vector<Range> is_camelcase(const std::string& word) {
  std::vector<Range> words;
  auto const close = [&words](const char* begin, const char* end) {
    words.emplace_back(begin, end);
  };
  if (word.size() < 2) return words;
  const char* const end = word.data() + word.size();
  const char* position = word.data();
  next(position, end);  // the tag character
  const char* start = position;
  bool first = true;
  while (position != end) {
    const char* const at = position;
    uint32_t const c = next(position, end);
    const char* const after = position;
    if (after == end) {
      close(start, end);
      break;
    }
    const char* after_d;
    uint32_t const d = peek(after, end, &after_d);
    if (c == '_') {
      close(start, at);
      start = after;
    } else if (!first && is_lower(c) && !is_lower(d)) {
      close(start, after);
      start = after;
    } else if (is_upper(c)) {
      const char* after_e;
      if (is_upper(d) && after_d != end && is_lower(peek(after_d, end, &after_e))) {
        // d opens the next word; the walk goes on with the letter after it.
        close(start, after);
        start = after;
        position = after_d;
      } else if (is_digit(d)) {
        close(start, after);
        start = after;
      }
    } else if (is_digit(c) && !is_digit(d)) {
      close(start, after);
      start = after;
    } else if (c == '#') {
      start = after;
    }
    first = false;
  }
  return words;
}

}  // namespace afst
}  // namespace qor
