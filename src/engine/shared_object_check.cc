#include "engine/shared_object_check.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qor {
namespace {

// The ELF header fields that the loader of this process requires of a
// library: its class, its byte order and its machine.
constexpr unsigned char kClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr ElfW(Half) kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr ElfW(Half) kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr ElfW(Half) kMachine = EM_386;
#elif defined(__arm__)
constexpr ElfW(Half) kMachine = EM_ARM;
#elif defined(__powerpc64__)
constexpr ElfW(Half) kMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr ElfW(Half) kMachine = EM_S390;
#elif defined(__mips__)
constexpr ElfW(Half) kMachine = EM_MIPS;
#elif defined(__riscv)
constexpr ElfW(Half) kMachine = EM_RISCV;
#else
#error "the ELF machine of this processor is not known here"
#endif

// Program headers read at a time: a plugin has about ten.
constexpr std::size_t kHeadersPerRead = 32;

[[noreturn]] void refuse(std::string const& file, char const* reason) {
  throw std::runtime_error(file + ": not a shared object for this machine: " + reason);
}

[[noreturn]] void refuse_cut_short(std::string const& file, char const* part, std::uint64_t size) {
  throw std::runtime_error(file + ": shared object cut short: " + part +
                           " ends beyond the end of the file (" + std::to_string(size) +
                           " bytes)");
}

// Whether `length` bytes from `offset` lie within `size` bytes, however
// large the two are (their sum may not fit).
bool within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return length <= size && offset <= size - length;
}

// Reads up to `length` bytes at `offset` into `into`: the count read, short
// only where the file ends.
std::size_t read_at(int descriptor, void* into, std::size_t length, std::uint64_t offset,
                    std::string const& file) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t const got = ::pread(descriptor, static_cast<char*>(into) + done, length - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      throw std::runtime_error(file + ": cannot read shared object file: " +
                               std::generic_category().message(errno));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// What makes `header` no header of a library for this process; null when
// nothing does.
char const* header_fault(ElfW(Ehdr) const& header) {
  if (header.e_ident[EI_CLASS] != kClass) return "wrong ELF class";
  if (header.e_ident[EI_DATA] != kByteOrder) return "wrong byte order";
  if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT) {
    return "wrong ELF version";
  }
  if (header.e_machine != kMachine) return "wrong machine";
  if (header.e_type != ET_DYN) return "not of type ET_DYN";
  if (header.e_ehsize != sizeof(ElfW(Ehdr))) return "wrong ELF header size";
  if (header.e_phentsize != sizeof(ElfW(Phdr))) return "wrong program header size";
  return nullptr;
}

}  // namespace

void check_shared_object(file::RegularFile const& opened, std::string const& file) {
  int const descriptor = opened.descriptor();
  // A regular file's size is never negative.
  auto const size = static_cast<std::uint64_t>(opened.status().st_size);
  ElfW(Ehdr) header;
  std::size_t const got = read_at(descriptor, &header, sizeof header, 0, file);
  if (got < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    refuse(file, "no ELF header");
  }
  if (got < sizeof header) refuse_cut_short(file, "the ELF header", size);
  if (char const* const fault = header_fault(header)) refuse(file, fault);

  std::uint64_t const table_at = header.e_phoff;
  std::size_t const count = header.e_phnum;
  if (!within(table_at, std::uint64_t{count} * sizeof(ElfW(Phdr)), size)) {
    refuse_cut_short(file, "the program header table", size);
  }
  ElfW(Phdr) headers[kHeadersPerRead];
  for (std::size_t first = 0; first < count; first += kHeadersPerRead) {
    std::size_t const length = std::min(kHeadersPerRead, count - first) * sizeof(ElfW(Phdr));
    // Short only when the file was cut after it was opened.
    if (read_at(descriptor, headers, length, table_at + first * sizeof(ElfW(Phdr)), file) != length) {
      refuse_cut_short(file, "the program header table", size);
    }
    for (std::size_t at = 0; at < length / sizeof(ElfW(Phdr)); ++at) {
      if (headers[at].p_type == PT_LOAD && !within(headers[at].p_offset, headers[at].p_filesz, size)) {
        refuse_cut_short(file, "a loadable segment", size);
      }
    }
  }
}

}  // namespace qor
