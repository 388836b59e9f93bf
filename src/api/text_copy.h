// How C API functions copy a text into a caller's buffer.

#ifndef ZENTAK_API_TEXT_COPY_H_
#define ZENTAK_API_TEXT_COPY_H_

#include <cstddef>
#include <string>

namespace qor {
namespace api {

// Copy-out: on entry `*length` is the room in front of the NUL. When the
// text fits and `buffer` is not null, writes the text and its NUL and
// returns 1; otherwise returns 0. Either way the text's length is stored in
// `*length`. A null `length` returns 0 and writes nothing.
int copy_out(std::string const& text, char* buffer, std::size_t* length);

// strncpy's contract with the bound `capacity`, without reading past the
// text's end: NUL-padded when shorter, cut and unterminated when not. A null
// buffer only asks for the length. Returns the text's length.
std::size_t copy_bounded(std::string const& text, char* buffer, std::size_t capacity);

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_API_TEXT_COPY_H_
