#include "api/thread_texts.h"

namespace qor {
namespace api {

ThreadTexts& thread_texts() {
  thread_local ThreadTexts texts;
  return texts;
}

char const* keep(std::string& slot, std::string const& text, std::size_t* length) {
  // Copied into the slot's own buffer, so that a pointer handed out earlier
  // shows the new text whenever it fits.
  slot.assign(text);
  if (length != nullptr) *length = slot.size();
  return slot.c_str();
}

}  // namespace api
}  // namespace qor
