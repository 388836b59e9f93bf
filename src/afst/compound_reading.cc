#include "afst/compound_reading.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "foundation/normalize.h"

namespace qor {
namespace afst {

namespace {

void append_analyses(const Decomposition& parts, std::string& reading) {
  for (EndOffsetResultPartV2 const& part : parts) {
    if (part.text.empty()) continue;
    if (part.text.front() != '#') reading += '#';
    reading += part.text;
  }
}

// The head stem with its initial capital lowered. A head whose analysis was
// emptied, or begins with "+", has no stem and adds nothing.
void append_head_stem(std::string_view stem, std::string& reading) {
  if (stem.empty()) return;
  std::string head(stem);
  qor::string::lower_initial_cap_word(head, head);
  reading += head;
}

}  // namespace

std::string construct_stem_v3(const std::string& word, const Decomposition& parts) {
  if (word.find('#') != std::string::npos) return construct_stem_v2(parts);
  std::string reading = "#$";
  if (!parts.empty()) {
    int64_t const size = static_cast<int64_t>(word.size());
    int64_t const head_begin = std::clamp<int64_t>(parts.back().begin, 0, size);
    reading.append(word, 0, static_cast<size_t>(head_begin));
    append_head_stem(parts.back().literal(), reading);
  }
  append_analyses(parts, reading);
  return reading;
}

std::string construct_stem_v2(const Decomposition& parts) {
  std::string reading;
  append_analyses(parts, reading);
  return reading;
}

}  // namespace afst
}  // namespace qor
