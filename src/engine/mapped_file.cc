#include "engine/mapped_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {
namespace {

// The word at the front of `line`, taken off it with the blanks after it.
std::string_view take_word(std::string_view& line) {
  std::size_t const end = line.find(' ');
  std::string_view const word = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return word;
}

// The file of each of two addresses, from the lines of the list of the
// process's mappings: "start-end perms offset device inode path", the range
// in hexadecimal, in the order of the addresses.
class TwoAddresses {
 public:
  TwoAddresses(void const* first, void const* second)
      : addresses_{reinterpret_cast<std::uintptr_t>(first), reinterpret_cast<std::uintptr_t>(second)},
        last_(std::max(addresses_[0], addresses_[1])) {}

  // Takes one line; false once no later line can hold either address.
  bool take(std::string_view line) {
    std::string_view const range = take_word(line);
    std::size_t const dash = range.find('-');
    if (dash == std::string_view::npos) return true;
    std::uintptr_t start = 0;
    std::uintptr_t stop = 0;
    std::from_chars(range.data(), range.data() + dash, start, 16);
    std::from_chars(range.data() + dash + 1, range.data() + range.size(), stop, 16);
    if (start > last_) return false;
    take_word(line);  // permissions
    take_word(line);  // offset
    std::string_view const device = take_word(line);
    std::string_view const inode = take_word(line);
    for (int at = 0; at < 2; ++at) {
      if (addresses_[at] < start || addresses_[at] >= stop) continue;
      // Inode 0: not mapped from a file.
      if (inode != "0") files_[at] = std::string(device) + " " + std::string(inode);
    }
    return true;
  }

  bool one_file() const { return !files_[0].empty() && files_[0] == files_[1]; }

 private:
  std::uintptr_t const addresses_[2];
  std::uintptr_t const last_;
  std::string files_[2];
};

}  // namespace

bool mapped_from_one_file(void const* first, void const* second, std::error_code& error) {
  error.clear();
  TwoAddresses found(first, second);
  int const descriptor = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error = std::error_code(errno, std::generic_category());
    return false;
  }
  // Read in small pieces, since the kernel makes the list as it is read and
  // the lines past both addresses are not needed. A mapping that stays
  // while the list is read (the caller's do) is in it.
  std::string pending;
  char piece[4096];
  bool more = true;
  while (more) {
    ssize_t const got = ::read(descriptor, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = std::error_code(errno, std::generic_category());
    if (got <= 0) break;
    pending.append(piece, static_cast<std::size_t>(got));
    std::size_t begin = 0;
    for (std::size_t end; more && (end = pending.find('\n', begin)) != std::string::npos; begin = end + 1) {
      more = found.take(std::string_view(pending).substr(begin, end - begin));
    }
    pending.erase(0, begin);
  }
  ::close(descriptor);
  return !error && found.one_file();
}

}  // namespace qor
