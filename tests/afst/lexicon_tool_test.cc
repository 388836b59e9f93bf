// The zentak_lexicon program, run as the build runs it.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "afst/word_lookup.h"
#include "support/temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Result of one program run. status is the exit code, or -1 when the process did not exit
// normally; out and err hold what the program wrote to standard output and standard error.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Reads the whole file as raw bytes. A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with `arguments` (shell words) and `input` on its
// standard input.
ToolRun run_tool(const zentak_test::TempDir& dir, const std::string& arguments,
             const std::string& input = "") {
  std::string const in = dir.write("stdin.txt", input);
  // The whole line goes through the shell, which splits the arguments into words and redirects
  // both output streams to files that read_file picks up. Each run overwrites the previous run's
  // files.
  std::string const command = std::string(ZENTAK_LEXICON_TOOL) + " " + arguments + " < " + in +
                              " > " + dir.file("stdout.txt") + " 2> " + dir.file("stderr.txt");
  // On POSIX, std::system returns a wait status, which the sys/wait.h macros turn into the exit
  // code.
  int const status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir.file("stdout.txt")),
          read_file(dir.file("stderr.txt"))};
}

// Takes ownership of what Read returns. An unreadable path gives an empty pointer, which callers
// check before using it.
std::shared_ptr<fst::StdVectorFst> read_fst(const std::string& path) {
  return std::shared_ptr<fst::StdVectorFst>(fst::StdVectorFst::Read(path));
}

// The network is the one the build itself produced at ZENTAK_GENERATED_LEXICON. The first
// expectation shows that up returns analyses sorted and without duplicates.
TEST(LexiconToolTest, NetworkGeneratedByTheBuild) {
  auto const network = read_fst(ZENTAK_GENERATED_LEXICON);
  ASSERT_TRUE(network);
  qor::afst::WordLookup lookup(network, nullptr);
  // Written out of order, and "haus+Nn" on two paths.
  EXPECT_THAT(lookup.up("haus"), ElementsAre("haus+Adj", "haus+Nn", "haus+Verb"));
  EXPECT_THAT(lookup.up("hauz"), ElementsAre("haus+Nn"));
  EXPECT_THAT(lookup.up("2024"), ElementsAre("2024+Num"));
  std::string const text = "new york city";
  // Over a range with an empty third argument, up yields (end offset, analysis) pairs. "new" ends
  // at offset 3 and "new york" at offset 8.
  EXPECT_THAT(lookup.up(text.data(), text.data() + text.size(), {}),
              ElementsAre(std::make_pair(3, std::string("new+Adj")),
                          std::make_pair(8, std::string("new york+Prop"))));
}

TEST(LexiconToolTest, WritesFileOrStoreRow) {
  zentak_test::TempDir dir;
  std::string const source = dir.write("lines.txt", "ab:x\nab:y\n");
  ToolRun const file = run_tool(dir, source + " --fst " + dir.file("out.fst"));
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.err, "");
  EXPECT_THAT(qor::afst::WordLookup(read_fst(dir.file("out.fst")), nullptr).up("ab"),
              ElementsAre("x", "y"));
  // A successful run must leave no "out.fst.partial" beside the output file.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.fst.partial")));

  // "-" reads the entries from standard input. With --store, the network becomes the row under
  // --key, and --attributes gives its attribute text.
  ToolRun const row = run_tool(dir, "- --store " + dir.file("s.dom") + " --key entities_stem" +
                                    " --attributes input=stem",
                           "cd:z\n");
  ASSERT_EQ(row.status, 0) << row.err;
  auto const db = qor::afst::serialization::open_shared_db_read(dir.file("s.dom"));
  auto const [attributes, network] = qor::afst::serialization::get_fsm_attr(db, "entities_stem");
  EXPECT_EQ(attributes, "input=stem");
  ASSERT_TRUE(network);
  EXPECT_THAT(qor::afst::WordLookup(network, nullptr).up("cd"), ElementsAre("z"));
}

TEST(LexiconToolTest, StoresATextRowUnchanged) {
  zentak_test::TempDir dir;
  // The text holds a tab, an empty line, a carriage return and a NUL byte. sizeof minus one keeps
  // every byte after the NUL and drops only the literal's terminator.
  static char const kText[] = "start\t0.5\n\nno tab\r\n\0end";
  std::string const text(kText, sizeof(kText) - 1);
  std::string const source = dir.write("start.txt", text);
  ToolRun const row = run_tool(dir, source + " --store " + dir.file("m.hmm") + " --key start-hmm --text");
  ASSERT_EQ(row.status, 0) << row.err;
  // Writing a second key to the same store must leave the first row as it was.
  ToolRun const other = run_tool(dir, "- --store " + dir.file("m.hmm") + " --key other --text", "x");
  ASSERT_EQ(other.status, 0) << other.err;
  auto const db = qor::afst::serialization::open_shared_db_read(dir.file("m.hmm"));
  auto const [attributes, data] = qor::afst::serialization::get_binary_data(db.get(), "start-hmm");
  EXPECT_EQ(std::string(data.begin(), data.end()), text);
  EXPECT_EQ(qor::afst::serialization::get_binary_data(db.get(), "other").second.size(), 1u);
  // --text together with --fst is a usage error, so the exit status is 2.
  EXPECT_EQ(run_tool(dir, source + " --fst " + dir.file("x") + " --text").status, 2);
}

TEST(LexiconToolTest, UsageErrors) {
  zentak_test::TempDir dir;
  // In order: no arguments, a source alone, --fst without its value, an unknown option, both
  // outputs at once, --store without --key, --key with --fst, and two sources.
  for (std::string const& arguments :
       {std::string(""), std::string("x"), std::string("x --fst"), std::string("x --bogus y"),
        std::string("x --fst a --store b --key k"), std::string("x --store b"),
        std::string("x --fst a --key k"), std::string("x y --fst a")}) {
    ToolRun const run = run_tool(dir, arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_THAT(run.err, HasSubstr("usage: zentak_lexicon SOURCE")) << arguments;
  }
  // --help exits 0 and prints the usage to standard output, not standard error.
  ToolRun const help = run_tool(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("usage:"));
}

TEST(LexiconToolTest, FaultsAreReportedAndWriteNothing) {
  zentak_test::TempDir dir;
  std::string const source = dir.write("bad.txt", "ab:x\nregex:(ab\n");
  ToolRun const bad = run_tool(dir, source + " --fst " + dir.file("out.fst"));
  EXPECT_EQ(bad.status, 1);
  // Errors read as program name, source path, line number and message.
  EXPECT_EQ(bad.err, "zentak_lexicon: " + source + ": line 2: a group is not closed\n");
  // A fault found while reading the source leaves no output file.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.fst")));

  ToolRun const missing = run_tool(dir, dir.file("none.txt") + " --fst " + dir.file("out.fst"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("cannot open " + dir.file("none.txt")));

  ToolRun const unwritable = run_tool(dir, "- --fst " + dir.file("no/such/dir/out.fst"), "ab\n");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_THAT(unwritable.err, HasSubstr("zentak_lexicon: <stdin>: cannot write"));
}

}  // namespace
