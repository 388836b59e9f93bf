/*
 * Both input cleaners share map_non_ascii, which copies ASCII bytes and decodes, maps and
 * re-encodes everything else. cleanup_normalized_entry builds on normalize_word and clean_dashes.
 * clean_and_trim runs the escape decoder both before and after trimming and collapsing spaces.
 */
#include "foundation/text_cleanup.h"

#include "foundation/normalize.h"
#include "foundation/string_utils.h"

namespace qor {
namespace string {

std::map<uint32_t, uint32_t> const qor_input_converter = {
    {0x2018, '\''}, {0x201B, '\''}, {0x2032, '\''}, {0x2035, '\''},
    {0x201A, ','},
    {0x201C, '"'},  {0x201D, '"'},  {0x201E, '"'},  {0x201F, '"'}, {0x2033, '"'}, {0x2036, '"'},
    {0x204E, '*'},
    {0x0141, 'l'},  {0x0142, 'l'},
};

namespace {

// `text` with `map` applied to every non-ASCII code point. ASCII bytes are
// copied without decoding: they are valid on their own and never mapped.
template <typename Map>
std::string map_non_ascii(std::string const& text, Map map) {
  std::string result;
  result.reserve(text.size());
  char const* position = text.data();
  char const* const end = position + text.size();
  while (position != end) {
    // The cast keeps bytes at 0x80 and above from reading as negative where char is signed.
    if (static_cast<unsigned char>(*position) < 0x80) {
      result.push_back(*position++);
    } else {
      // unicode::next advances `position` past the whole sequence; a code point the map leaves
      // alone is re-encoded as it was.
      append_utf8(map(unicode::next(position, end)), result);
    }
  }
  return result;
}

bool is_trimmed(char c) { return c == ' ' || static_cast<unsigned char>(c) <= 0x0D; }

void decode_in_place(std::string& text, std::set<char> const& escapable,
                     unicode::ErrorCode* error) {
  text = unicode::detail::decode(text.data(), text.data() + text.size(), escapable, error);
}

}  // namespace

std::string cleanup_input(std::string const& text) {
  return map_non_ascii(text, [](uint32_t c) {
    auto const entry = qor_input_converter.find(c);
    return entry == qor_input_converter.end() ? c : entry->second;
  });
}

std::string cleanup_input_data(std::string const& text) {
  return map_non_ascii(text, [](uint32_t c) {
    return c == 0x2018 || c == 0x2019 ? uint32_t{'\''} : c;
  });
}

std::string cleanup_normalized_entry(std::string const& entry, int32_t& status) {
  std::string result = normalize_word(entry);
  size_t const dash = result.find_first_of("-_");
  if (dash == std::string::npos) {
    if (result != entry) status = 2;
  } else if (dash != 0 && result[dash - 1] == ' ' && dash + 1 < result.size() &&
             result[dash + 1] == ' ') {
    clean_dashes(result);
    status = 1;
  }
  return result;
}

void clean_and_trim(std::string& text, std::set<char> const& escapable,
                    unicode::ErrorCode* error) {
  decode_in_place(text, escapable, error);
  size_t first = 0;
  size_t last = text.size();
  while (first < last && is_trimmed(text[first])) ++first;
  while (last > first && is_trimmed(text[last - 1])) --last;
  // Erasing the tail first leaves `first` valid as an index for the second erase.
  text.erase(last).erase(0, first);
  clean_multi_spaces(text);
  // Errors of this pass are added to the same `error`, after those of the first.
  decode_in_place(text, escapable, error);
}

}  // namespace string
}  // namespace qor
