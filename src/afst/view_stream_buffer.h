// A read-only stream buffer over bytes owned elsewhere, so that a stored row
// or a file's bytes are parsed where they lie (read_binary_data, store.h;
// read_vector_fst, vector_fst_format.h) rather than from a copy of their own.

#ifndef ZENTAK_AFST_VIEW_STREAM_BUFFER_H_
#define ZENTAK_AFST_VIEW_STREAM_BUFFER_H_

#include <ios>
#include <streambuf>
#include <string_view>

namespace qor {
namespace afst {
namespace serialization {

// The bytes must outlive the buffer and every stream reading from it.
// Seeking within the bytes is supported (OpenFst's readers seek).
class ViewStreamBuffer : public std::streambuf {
 public:
  explicit ViewStreamBuffer(std::string_view bytes) {
    char* begin = const_cast<char*>(bytes.data());
    setg(begin, begin, begin + bytes.size());
  }

 protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                   std::ios_base::openmode which) override {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    char* const base = direction == std::ios_base::beg   ? eback()
                       : direction == std::ios_base::cur ? gptr()
                                                         : egptr();
    return move_to(base + offset);
  }

  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    return seekoff(off_type(position), std::ios_base::beg, which);
  }

 private:
  pos_type move_to(char* target) {
    if (target < eback() || target > egptr()) return pos_type(off_type(-1));
    setg(eback(), target, egptr());
    return pos_type(target - eback());
  }
};

}  // namespace serialization
}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_VIEW_STREAM_BUFFER_H_
