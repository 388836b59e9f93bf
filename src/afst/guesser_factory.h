// The working copy of a word that the guesser repairs in place.
//
// The word lives in fixed storage inside the object. A repair replaces a few
// bytes and is undone from the record that replace() returns, so a search
// that tries thousands of repairs never copies or allocates the word:
//
//   GuesserFactory factory(word.data(), word.data() + word.size());
//   ReplaceInfo const deleted = factory.replace(3, 1, nullptr, 0);
//   ...                                   // search the shortened word
//   factory.undo(deleted);
//
// Undo records are used last in, first out: a record is undone only after
// every record taken after it.

#ifndef ZENTAK_AFST_GUESSER_FACTORY_H_
#define ZENTAK_AFST_GUESSER_FACTORY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor {
namespace afst {

// The bytes of the word from a replaced position to its end, and where the
// word ended, before the replacement.
struct ReplaceInfo {
  static constexpr size_t kCapacity = 52;

  uint32_t position = 0;
  uint32_t old_size = 0;
  char saved_tail[kCapacity];
};

class GuesserFactory {
 public:
  // The longest word the guesser takes; with its terminating zero byte it
  // fits the storage.
  static constexpr size_t kMaxWordBytes = 49;
  static constexpr size_t kCapacity = ReplaceInfo::kCapacity;

  // Copies [begin, end) code point by code point, shortening every run of
  // three or more equal code points to two. Throws std::length_error for a
  // word over kMaxWordBytes bytes; malformed UTF-8 raises the UTF-8
  // library's errors.
  GuesserFactory(const char* begin, const char* end);

  GuesserFactory(GuesserFactory const&) = delete;
  GuesserFactory& operator=(GuesserFactory const&) = delete;

  const char* begin() const { return buffer_; }
  const char* end() const { return buffer_ + size_; }
  // The current length in bytes.
  uint32_t size() const { return size_; }
  // The length as built; replacements do not change it.
  uint32_t length() const { return length_; }
  std::string_view word() const { return std::string_view(buffer_, size_); }

  // Replaces the `count` bytes at `position` by [bytes, bytes + replacement)
  // and returns what undo() needs to restore the word. Throws
  // std::out_of_range for a range outside the word and std::length_error
  // when the result would not fit the storage.
  ReplaceInfo replace(uint32_t position, uint32_t count, const char* bytes,
                      uint32_t replacement);
  // Restores the word as it was before the replace() that returned `info`.
  void undo(const ReplaceInfo& info);

 private:
  char buffer_[kCapacity];
  uint32_t size_ = 0;
  uint32_t length_ = 0;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_GUESSER_FACTORY_H_
