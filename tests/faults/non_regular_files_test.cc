// Every name the library opens, writes, replaces, removes or loads, taken by
// something that is no regular file, as anyone who may write the folder can
// do: a FIFO, a socket, a folder, or a link to a file outside the
// installation or to nothing. The call that would use the name returns (a
// watchdog fails a call that waits), refuses the name with an error unless
// it can do without it or puts a new file there by rename, writes nothing
// outside, and leaves the FIFO, socket, folder or link where it was.
// Through the C API alone.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/file.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A tiny installation with the domain "t" compiled into its resource folder,
// the source folder of another domain, an engine over both, and a folder
// outside them with one file.
class Installation {
 public:
  Installation() {
    source_ = sources_.write("t.zek", "rule: { \"John\" } = Person;\n");
    fs::create_directories(folder());
    std::ofstream((folder() / "rules.zek").string()) << "rule: { \"New\" \"York\" } = City;\n";
    outside_.write("outside.txt", "not the library's\n");
    compiled_ = compile_error(false).empty();
    std::string const options = json{{"root_path", tiny_.root().string()}}.dump();
    qor_exception error{};
    engine_ = qor_api_get_engine(options.c_str(), options.size(), &error);
    EXPECT_NE(engine_, nullptr) << error.message;
  }
  ~Installation() { qor_api_dec_ref(engine_, nullptr); }
  Installation(Installation const&) = delete;
  Installation& operator=(Installation const&) = delete;

  bool compiled() const { return compiled_; }
  qor_object* engine() const { return engine_; }
  std::string dapset_file(std::string const& name) const { return tiny_.file(name); }
  std::string plugin_file(std::string const& name) const { return (tiny_.lib() / name).string(); }
  fs::path folder() const { return tiny_.tmp() / "source"; }
  // A file outside the installation and the sources, and a name there that
  // nothing has.
  std::string outside_file() const { return outside_.file("outside.txt"); }
  std::string outside_missing() const { return outside_.file("missing.txt"); }

  // Compiles "t" from its source into the resource folder, incrementally
  // unless `force`: "" when the compile reports success, else what it says.
  std::string compile_error(bool force) const {
    std::string const options = json{{"input_files", source_},
                                     {"output_file", tiny_.file("t.dom")},
                                     {"force", force ? "true" : "false"}}
                                    .dump();
    qor_exception error{};
    char const* const result = qor_api_compile_domain(options.data(), options.size(), &error);
    if (result == nullptr) return error.message;
    return json::parse(result)["return"] == true ? "" : result;
  }
  // Changes the rule of "t", for a compile that has work to do.
  void edit_source() const { sources_.write("t.zek", "rule: { \"John\" } = Human;\n"); }

  // The error of qor_api_load_domain of `name`; "" when it succeeded.
  std::string load_error(std::string const& name) const {
    qor_exception error{};
    qor_object* const domain = qor_api_load_domain(engine_, name.c_str(), "{}", 0, &error);
    if (domain == nullptr) return error.code != 0 ? error.message : "failed without an error";
    qor_api_dec_ref(domain, nullptr);
    return "";
  }
  // The error of qor_api_get_analyzer of `language`; "" when it succeeded.
  std::string analyzer_error(std::string const& language) const {
    std::string const options = json{{"language", language}}.dump();
    qor_exception error{};
    qor_object* const analyzer = qor_api_get_analyzer(engine_, options.c_str(), 0, &error);
    if (analyzer == nullptr) return error.code != 0 ? error.message : "failed without an error";
    qor_api_dec_ref(analyzer, nullptr);
    return "";
  }
  // The errors of the plugin warm-up through both calls that run it, one
  // after the other; "" when both succeeded.
  std::string warm_up_error() const {
    qor_exception error{};
    qor_api_engine_init_plugins(engine_, &error);
    std::string const init = error.code != 0 ? error.message : "";
    error = qor_exception{};
    bool const purged = qor_api_engine_purge_domains(engine_, "{}", 2, &error);
    std::string const purge = purged ? "" : error.code != 0 ? error.message : "failed";
    EXPECT_EQ(init.empty(), purge.empty()) << "init: " << init << "\npurge: " << purge;
    return init + purge;
  }

 private:
  zentak_test::TinyDapset tiny_;
  zentak_test::TempDir sources_;
  zentak_test::TempDir outside_;
  std::string source_;
  bool compiled_ = false;
  qor_object* engine_ = nullptr;
};

// What the library does at a name.
enum class Use {
  kReads,     // reads it, following a link
  kReplaces,  // reads it, and puts its new version there by rename
  kWrites,    // creates or opens it for writing, and removes it afterwards
  kRemoves,   // removes it when it is a leftover of an earlier compile
  kLoads,     // loads it as a library, following a link
};

using NamePath = std::function<std::string(Installation const&)>;
using NameCall = std::function<std::string(Installation const&)>;

struct NameCase {
  char const* name;
  // The name, in a ready installation. Whatever the installation has there
  // is removed first.
  NamePath path;
  Use use;
  // The call that uses the name: its error, "" when it succeeded.
  NameCall call;
  // Whether the call fails when the name is refused: a tokenizer cache that
  // cannot be written is only warned about, a compile leaves alone what is
  // no leftover of its own.
  bool needed = true;
};

void PrintTo(NameCase const& name_case, std::ostream* out) { *out << name_case.name; }

NamePath in_dapset(std::string const& name) {
  return [name](Installation const& files) { return files.dapset_file(name); };
}

NamePath in_folder(std::string const& name) {
  return [name](Installation const& files) { return (files.folder() / name).string(); };
}

// A work file's name as the compile of "t" makes it.
std::string work_file(std::string const& suffix) {
  return "t.dom-0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9.building" + suffix;
}

std::string load_t_error(Installation const& files) { return files.load_error("t"); }

std::string load_folder_error(Installation const& files) {
  return files.load_error(files.folder().string());
}

NameCall analyzer_error(char const* language) {
  return [language](Installation const& files) { return files.analyzer_error(language); };
}

// An incremental compile of "t" with work to do.
std::string compile_t_error(Installation const& files) {
  files.edit_source();
  return files.compile_error(false);
}

// The same; the compile holds the target's lock while it reads the side
// file, so a forced compile after it is not held up, and is refused too.
std::string compile_t_twice_error(Installation const& files) {
  std::string const error = compile_t_error(files);
  EXPECT_NE(files.compile_error(true), "");
  return error;
}

std::string warm_up_error(Installation const& files) { return files.warm_up_error(); }

// Each name once, by the call that reaches it first. Names of the library's
// own making that no one can know beforehand are not here: the work files of
// a running compile ("<target>-<UUID>.building", its "_inc" and their
// journals), the sources of a request that carries them as text and the
// lexicon build's bucket files (both "tmp-zek-<UUID>" in the temporary
// folder), and the tokenizer cache on its way ("<cache>-<UUID>.saving"):
// each is made new, where nothing at all may be, and removed only while it
// is a regular file.
NameCase const kNameCases[] = {
    // Loading a compiled domain.
    {"DomInfo", in_dapset("t.dom_info"), Use::kReads, load_t_error},
    {"DomainFile", in_dapset("t.dom"), Use::kReads, load_t_error},
    {"DomainJournal", in_dapset("t.dom-journal"), Use::kReads, load_t_error},
    {"DomainWal", in_dapset("t.dom-wal"), Use::kReads, load_t_error},
    // Compiling a domain file.
    {"CompileLock", in_dapset("t.dom.lock"), Use::kWrites, compile_t_error},
    {"SideFileMark", in_dapset("t.dom_inc.outdated"), Use::kWrites, compile_t_error},
    {"CompiledDomainFile", in_dapset("t.dom"), Use::kReplaces, compile_t_error},
    {"SideFile", in_dapset("t.dom_inc"), Use::kReplaces, compile_t_error},
    {"SideFileJournal", in_dapset("t.dom_inc-journal"), Use::kReads, compile_t_twice_error},
    {"AbandonedWorkFile", in_dapset(work_file("")), Use::kRemoves, compile_t_error, false},
    {"AbandonedWorkSideFile",
     [](Installation const& files) {
       // Beside the work file of a compile that is gone, which goes.
       std::ofstream(files.dapset_file(work_file("")));
       return files.dapset_file(work_file("_inc"));
     },
     Use::kRemoves, compile_t_error, false},
    // Loading a source folder, which compiles it.
    {"SourceFolderDomInfo", in_folder("domain.dom_info"), Use::kReads, load_folder_error},
    {"SourceFolderLock", in_folder("domain.dom.lock"), Use::kWrites, load_folder_error},
    {"SourceFolderSideFileMark", in_folder("domain.dom_inc.outdated"), Use::kWrites,
     load_folder_error},
    // Loading a language.
    {"Language", in_dapset("tiny.language"), Use::kReads, analyzer_error("tiny")},
    {"Abbreviations", in_dapset("tiny.abbrev"), Use::kReads, analyzer_error("tiny")},
    {"UserAbbreviations", in_dapset("tiny.abbrev.user"), Use::kReads, analyzer_error("tiny")},
    {"Apostrophes", in_dapset("tiny.apostrophe"), Use::kReads, analyzer_error("tiny")},
    {"Measures", in_dapset("tiny.measure"), Use::kReads, analyzer_error("tiny")},
    {"TokenizerRules", in_dapset("tiny.rules"), Use::kReads, analyzer_error("tiny")},
    {"TokenizerCache", in_dapset("tiny.rules_cache"), Use::kReplaces, analyzer_error("tiny"),
     false},
    {"Transducer", in_dapset("tiny.morph"), Use::kReads, analyzer_error("tiny")},
    {"Hmm", in_dapset("tiny.hmm"), Use::kReads, analyzer_error("tinytag")},
    {"HmmJournal", in_dapset("tiny.hmm-journal"), Use::kReads, analyzer_error("tinytag")},
    // The plugin warm-up.
    {"PythonPlugin", [](Installation const& files) { return files.plugin_file("_zentak.so"); },
     Use::kLoads, warm_up_error},
};

enum class Kind { kFifo, kSocket, kFolder, kLinkOutside, kLinkToNothing };

char const* kind_name(Kind kind) {
  switch (kind) {
    case Kind::kFifo:
      return "Fifo";
    case Kind::kSocket:
      return "Socket";
    case Kind::kFolder:
      return "Folder";
    case Kind::kLinkOutside:
      return "LinkOutside";
    case Kind::kLinkToNothing:
      return "LinkToNothing";
  }
  return "";
}

void PrintTo(Kind kind, std::ostream* out) { *out << kind_name(kind); }

bool is_link(Kind kind) { return kind == Kind::kLinkOutside || kind == Kind::kLinkToNothing; }

// A socket bound at `path`; bound beside it under a short name, since a
// socket's name is limited to about a hundred bytes.
void make_socket(fs::path const& path) {
  fs::path const bound = path.parent_path() / ".s";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(bound.string().size(), sizeof address.sun_path) << bound;
  std::strcpy(address.sun_path, bound.c_str());
  int const endpoint = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(endpoint, 0) << std::strerror(errno);
  int const bound_at = ::bind(endpoint, reinterpret_cast<sockaddr const*>(&address), sizeof address);
  int const bind_error = errno;
  ::close(endpoint);
  ASSERT_EQ(bound_at, 0) << bound << ": " << std::strerror(bind_error);
  fs::rename(bound, path);
}

void plant(Kind kind, fs::path const& path, Installation const& files) {
  switch (kind) {
    case Kind::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path << ": " << std::strerror(errno);
      return;
    case Kind::kSocket:
      make_socket(path);
      return;
    case Kind::kFolder:
      fs::create_directory(path);
      return;
    case Kind::kLinkOutside:
      fs::create_symlink(files.outside_file(), path);
      return;
    case Kind::kLinkToNothing:
      fs::create_symlink(files.outside_missing(), path);
      return;
  }
}

// Runs `call` on a thread of its own and returns its result. A call still
// running after a wait no working call comes near fails the test; the FIFO
// at `path` is then opened from the other end until the call lets go, and
// a call that never does ends the program.
std::string watched(std::function<std::string()> const& call, fs::path const& path) {
  auto task = std::make_shared<std::packaged_task<std::string()>>(call);
  std::future<std::string> result = task->get_future();
  std::thread runner([task] { (*task)(); });
  if (result.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
    ADD_FAILURE() << "the call waits at " << path;
    for (int tries = 0; tries < 300; ++tries) {
      int const other_end = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
      if (other_end >= 0) ::close(other_end);
      if (result.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
    }
    if (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      std::fflush(stdout);
      std::_Exit(EXIT_FAILURE);
    }
  }
  runner.join();
  return result.get();
}

struct Planted {
  fs::file_type type;
  fs::path target;  // of a link
};

Planted planted(fs::path const& path) {
  std::error_code error;
  Planted found{fs::symlink_status(path, error).type(), {}};
  if (found.type == fs::file_type::symlink) found.target = fs::read_symlink(path, error);
  return found;
}

class NonRegularFilesTest : public ::testing::TestWithParam<std::tuple<NameCase, Kind>> {};

TEST_P(NonRegularFilesTest, RefusedNeverWaitedOnAndLeftWhereItIs) {
  NameCase const& name_case = std::get<0>(GetParam());
  Kind const kind = std::get<1>(GetParam());
  Installation const files;
  ASSERT_TRUE(files.compiled());
  fs::path const path = name_case.path(files);
  fs::remove(path);
  plant(kind, path, files);
  if (HasFatalFailure()) return;
  Planted const before = planted(path);
  auto const outside_time = fs::last_write_time(files.outside_file());

  std::string const error = watched([&] { return name_case.call(files); }, path);

  EXPECT_EQ(qor::file::load(files.outside_file().c_str()), "not the library's\n");
  EXPECT_EQ(fs::last_write_time(files.outside_file()), outside_time);
  EXPECT_FALSE(fs::exists(fs::symlink_status(files.outside_missing())));
  Planted const after = planted(path);
  if (after.type == fs::file_type::regular) {
    // Put there by rename, by a call that succeeded.
    EXPECT_EQ(name_case.use, Use::kReplaces) << path;
    EXPECT_EQ(error, "") << path;
    return;
  }
  EXPECT_EQ(after.type, before.type) << path;
  EXPECT_EQ(after.target, before.target) << path;
  // Reading and loading follow a link; writing never does.
  bool const refused = !is_link(kind) || name_case.use == Use::kWrites;
  if (refused && name_case.needed) {
    EXPECT_NE(error, "") << path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NonRegularFilesTest,
    ::testing::Combine(::testing::ValuesIn(kNameCases),
                       ::testing::Values(Kind::kFifo, Kind::kSocket, Kind::kFolder,
                                         Kind::kLinkOutside, Kind::kLinkToNothing)),
    [](testing::TestParamInfo<std::tuple<NameCase, Kind>> const& info) {
      return std::string(std::get<0>(info.param).name) + kind_name(std::get<1>(info.param));
    });

}  // namespace
