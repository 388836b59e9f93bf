/*
 * Keeps a word in the object's fixed buffer and lets callers replace a byte range and then restore
 * it. The constructor copies the word and collapses runs of equal characters. replace saves the
 * bytes from the position to the end before shifting the tail, and undo copies them back and
 * resets the size. After every change the storage past the word is zeroed, so the word stays
 * zero-terminated.
 */
#include "afst/guesser_factory.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "foundation/utf8.h"

namespace qor {
namespace afst {

GuesserFactory::GuesserFactory(const char* begin, const char* end) {
  // 49 bytes plus the terminating zero fit the 52-byte buffer.
  if (static_cast<size_t>(end - begin) > kMaxWordBytes) {
    throw std::length_error("GuesserFactory: a word of " + std::to_string(end - begin) +
                            " bytes is longer than " + std::to_string(kMaxWordBytes));
  }
  uint32_t previous = 0;
  int run = 0;
  for (const char* position = begin; position != end;) {
    const char* const start = position;
    uint32_t const code_point = qor::string::unicode::next(position, end);
    // run counts equal code points in a row: "aaaa" gives runs 1, 2, 3, 4, and the third and
    // fourth are dropped, leaving "aa".
    run = (run > 0 && code_point == previous) ? run + 1 : 1;
    previous = code_point;
    if (run > 2) continue;
    std::memcpy(buffer_ + size_, start, static_cast<size_t>(position - start));
    size_ += static_cast<uint32_t>(position - start);
  }
  // length_ is the size after runs were collapsed, not the input's size.
  length_ = size_;
  std::memset(buffer_ + size_, 0, kCapacity - size_);
}

ReplaceInfo GuesserFactory::replace(uint32_t position, uint32_t count, const char* bytes,
                                    uint32_t replacement) {
  // Written as count > size_ - position so that the unsigned sum position + count cannot wrap.
  if (position > size_ || count > size_ - position) {
    throw std::out_of_range("GuesserFactory: replaced range beyond the word");
  }
  uint32_t const new_size = size_ - count + replacement;
  // The >= keeps room for a zero byte: a 49-byte word with one byte replaced by four reaches 52
  // and throws.
  if (new_size >= kCapacity) {
    throw std::length_error("GuesserFactory: the replaced word does not fit");
  }
  ReplaceInfo info;
  info.position = position;
  info.old_size = size_;
  std::memcpy(info.saved_tail, buffer_ + position, size_ - position);

  uint32_t const tail = position + count;
  // memmove, because the source and destination overlap whenever replacement differs from count.
  std::memmove(buffer_ + position + replacement, buffer_ + tail, size_ - tail);
  if (replacement > 0) std::memcpy(buffer_ + position, bytes, replacement);
  size_ = new_size;
  std::memset(buffer_ + size_, 0, kCapacity - size_);
  return info;
}

void GuesserFactory::undo(const ReplaceInfo& info) {
  // Only the bytes from the position on are restored, because replace never touches those before
  // it.
  std::memcpy(buffer_ + info.position, info.saved_tail, info.old_size - info.position);
  size_ = info.old_size;
  std::memset(buffer_ + size_, 0, kCapacity - size_);
}

}  // namespace afst
}  // namespace qor
