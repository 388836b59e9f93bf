// The ELF header and program headers in the bytes of a shared object of
// this machine's class, read and written in place, for tests that make
// broken copies of the test plugins. The bytes must hold the headers.

#ifndef ZENTAK_TESTS_SUPPORT_SHARED_OBJECT_BYTES_H_
#define ZENTAK_TESTS_SUPPORT_SHARED_OBJECT_BYTES_H_

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zentak_test {

using ElfHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

template <typename Record>
Record record_at(std::string const& bytes, std::size_t at) {
  Record record;
  std::memcpy(&record, bytes.data() + at, sizeof record);
  return record;
}

template <typename Record>
void put_record(std::string& bytes, std::size_t at, Record const& record) {
  std::memcpy(&bytes[at], &record, sizeof record);
}

// The offset in `bytes` of the program header of the last loadable segment;
// 0 when there is none.
inline std::size_t last_loadable_header(std::string const& bytes) {
  ElfHeader const header = record_at<ElfHeader>(bytes, 0);
  std::size_t found = 0;
  for (std::size_t index = 0; index < header.e_phnum; ++index) {
    std::size_t const at = header.e_phoff + index * sizeof(ProgramHeader);
    if (record_at<ProgramHeader>(bytes, at).p_type == PT_LOAD) found = at;
  }
  return found;
}

// Where the file bytes of the loadable segments end: what the loader maps.
// Symbol tables and debug information may follow.
inline std::uint64_t loadable_end(std::string const& bytes) {
  ElfHeader const header = record_at<ElfHeader>(bytes, 0);
  std::uint64_t end = 0;
  for (std::size_t index = 0; index < header.e_phnum; ++index) {
    auto const segment =
        record_at<ProgramHeader>(bytes, header.e_phoff + index * sizeof(ProgramHeader));
    if (segment.p_type == PT_LOAD) end = std::max<std::uint64_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_SHARED_OBJECT_BYTES_H_
