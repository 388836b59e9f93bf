// Helpers shared by the fuzz targets.
//
// Every target takes its input as bytes and hands them to one family of
// readers of outside input. A reader may refuse an input only through its
// error path, an exception derived from std::exception; anything else (a
// crash, a sanitizer report, a hang, an assertion below failing) is a
// finding.

#ifndef ZENTAK_FUZZ_FUZZ_INPUT_H_
#define ZENTAK_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace zentak_fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Ends the run with `what` when a property of the readers does not hold.
inline void require(bool condition, const char* what) {
  if (condition) return;
  std::cerr << "fuzz property violated: " << what << '\n';
  std::abort();
}

// Runs `read`; an exception derived from std::exception is the reader's
// refusal and ends the input. True when `read` returned normally.
template <class Read>
bool refused_or_done(Read&& read) {
  try {
    read();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The first byte chooses among `choices` entry points; the rest is the input.
struct Selected {
  unsigned choice;
  std::string_view rest;
};

inline Selected select(std::string_view input, unsigned choices) {
  if (input.empty()) return {0, input};
  return {static_cast<unsigned char>(input.front()) % choices, input.substr(1)};
}

}  // namespace zentak_fuzz

#endif  // ZENTAK_FUZZ_FUZZ_INPUT_H_
