// Plugin files that are no whole shared object for this machine, made by
// editing bytes of a copy of the test plugin: each is refused with an error
// that names it, before the dynamic loader maps it. Each load runs in a
// child process, so that a file the loader would die on fails its case.

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/plugin_library.h"
#include "foundation/file.h"
#include "foundation/regular_file.h"
#include "support/forked_call.h"
#include "support/shared_object_bytes.h"
#include "support/tiny_dapset.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using zentak_test::ElfHeader;
using zentak_test::ProgramHeader;

// `plugin` with its ELF header changed by `edit`.
std::string with_header(std::string plugin, std::function<void(ElfHeader&)> const& edit) {
  auto header = zentak_test::record_at<ElfHeader>(plugin, 0);
  edit(header);
  zentak_test::put_record(plugin, 0, header);
  return plugin;
}

// `plugin` with the program header of its last loadable segment changed by
// `edit`, which is also given the file's size.
std::string with_last_load(std::string plugin,
                           std::function<void(ProgramHeader&, std::uint64_t)> const& edit) {
  std::size_t const at = zentak_test::last_loadable_header(plugin);
  auto segment = zentak_test::record_at<ProgramHeader>(plugin, at);
  edit(segment, plugin.size());
  zentak_test::put_record(plugin, at, segment);
  return plugin;
}

// Whatever the load of `file` says: "loaded", or the text of its error.
std::string load_outcome(std::string const& file) {
  try {
    return qor::load_plugin_library(file, "plugin") != nullptr ? "loaded" : "null";
  } catch (std::runtime_error const& error) {
    return error.what();
  }
}

class SharedObjectCheckTest : public ::testing::Test {
 protected:
  std::string plugin_file() const { return (tiny_.lib() / "testplug.so").string(); }
  std::string plugin() const { return qor::file::load(plugin_file().c_str()); }
  // Writes `bytes` into a new file of the plugin folder; its path.
  std::string put(std::string const& name, std::string const& bytes) const {
    std::string const file = (tiny_.lib() / name).string();
    EXPECT_FALSE(qor::file::write_new(file.c_str(), bytes)) << file;
    return file;
  }

  zentak_test::TinyDapset tiny_;
};

TEST_F(SharedObjectCheckTest, EveryFaultIsRefusedNamingTheFile) {
  constexpr unsigned char kOtherClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS32 : ELFCLASS64;
  std::string const whole = plugin();
  ASSERT_GT(whole.size(), sizeof(ElfHeader));
  ASSERT_NE(zentak_test::last_loadable_header(whole), 0u);
  struct Case {
    char const* name;
    std::string bytes;
    std::string reason;
  } const cases[] = {
      {"empty", "", "not a shared object for this machine: no ELF header"},
      {"zeros", std::string(4096, '\0'), "no ELF header"},
      {"text", "#!/bin/sh\necho plugin\n", "no ELF header"},
      {"header cut short", whole.substr(0, sizeof(ElfHeader) / 2),
       "shared object cut short: the ELF header ends beyond the end of the file"},
      {"other class", with_header(whole, [&](ElfHeader& h) { h.e_ident[EI_CLASS] = kOtherClass; }),
       "wrong ELF class"},
      {"other byte order",
       with_header(whole, [](ElfHeader& h) { h.e_ident[EI_DATA] ^= ELFDATA2LSB ^ ELFDATA2MSB; }),
       "wrong byte order"},
      {"other ELF version", with_header(whole, [](ElfHeader& h) { h.e_version = EV_NONE; }),
       "wrong ELF version"},
      {"other machine", with_header(whole, [](ElfHeader& h) { ++h.e_machine; }), "wrong machine"},
      {"executable", with_header(whole, [](ElfHeader& h) { h.e_type = ET_EXEC; }),
       "not of type ET_DYN"},
      {"other program header size", with_header(whole, [](ElfHeader& h) { h.e_phentsize /= 2; }),
       "wrong program header size"},
      {"program headers beyond the end",
       with_header(whole, [&](ElfHeader& h) { h.e_phoff = whole.size() - sizeof(ProgramHeader); }),
       "the program header table ends beyond"},
      {"program header offset overflowing",
       with_header(whole, [](ElfHeader& h) { h.e_phoff = ~ElfW(Off){0} - sizeof(ProgramHeader); }),
       "the program header table ends beyond"},
      {"segment beyond the end",
       with_last_load(whole,
                      [](ProgramHeader& p, std::uint64_t size) { p.p_filesz = size - p.p_offset + 1; }),
       "a loadable segment ends beyond the end of the file (" + std::to_string(whole.size())},
      // Offset and size add up to 2^64, which wraps to 0.
      {"segment size overflowing",
       with_last_load(whole, [](ProgramHeader& p, std::uint64_t) { p.p_filesz = 0 - p.p_offset; }),
       "a loadable segment ends beyond"},
  };
  int made = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::string const file = put("bad" + std::to_string(made++) + ".so", c.bytes);
    zentak_test::ForkedCall const run = zentak_test::forked_call([&] { return load_outcome(file); });
    EXPECT_TRUE(run.returned) << run.ending;
    EXPECT_THAT(run.text, StartsWith(file + ": "));
    EXPECT_THAT(run.text, HasSubstr(c.reason));
  }
}

// The bytes after the loadable segments (the section headers, the symbol
// tables) are none of the loader's business.
TEST_F(SharedObjectCheckTest, TheWholePluginAndOneCutAfterItsSegmentsLoad) {
  std::string const whole = plugin();
  std::uint64_t const end = zentak_test::loadable_end(whole);
  ASSERT_LT(end, whole.size());
  std::string const cut = put("cut.so", whole.substr(0, end));
  EXPECT_EQ(load_outcome(plugin_file()), "loaded");
  EXPECT_EQ(load_outcome(cut), "loaded");
}

}  // namespace
