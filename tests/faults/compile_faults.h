// What the fault tests of compiling share: rule sources that take a while
// to compile, a compile in a process of its own (compile_child) that a test
// can hold, kill or limit, and the tiny installation with the target
// "faults" whose files a test compares byte for byte.

#ifndef ZENTAK_TESTS_FAULTS_COMPILE_FAULTS_H_
#define ZENTAK_TESTS_FAULTS_COMPILE_FAULTS_H_

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

#ifndef ZENTAK_COMPILE_CHILD
#error "compile_faults.h needs ZENTAK_COMPILE_CHILD, the compile helper"
#endif

extern char** environ;

namespace compile_faults {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The target's name in the installation, and the files a compile must
// leave alone when it dies: the domain, its side file and the hand-written
// information file.
constexpr char kDomain[] = "faults";
constexpr char const* kTargetFiles[] = {"faults.dom", "faults.dom_inc", "faults.dom_info"};

// The rules of alpha and beta: enough, with ten lexicon entries a rule, that
// a compile takes long enough to be killed at several points.
constexpr int kRules = 16;

// `count` rules and ten times as many lexicon entries, with `count` + 1
// concepts, whose names begin with `concept`.
std::string rule_source(std::string const& concept, int count) {
  std::string text = "lexicon: {";
  for (int i = 0; i < count * 10; ++i) {
    text += (i == 0 ? " " : ", ") + concept + "entry" + std::to_string(i);
  }
  text += " } = " + concept + "Lexicon;\n";
  for (int i = 0; i < count; ++i) {
    text += "rule: { <\"" + concept + "word" + std::to_string(i) + "\"> } = " + concept +
            std::to_string(i) + ";\n";
  }
  return text;
}

// The concept names rule_source() gives, in byte order.
std::vector<std::string> concepts_of(std::string const& concept, int count) {
  std::vector<std::string> names{concept + "Lexicon"};
  for (int i = 0; i < count; ++i) names.push_back(concept + std::to_string(i));
  std::sort(names.begin(), names.end());
  return names;
}

// The concepts of several domains' worth of sources together, in byte
// order.
inline std::vector<std::string> all_concepts(std::vector<std::vector<std::string>> const& parts) {
  std::vector<std::string> names;
  for (std::vector<std::string> const& part : parts)
    names.insert(names.end(), part.begin(), part.end());
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A compile_child process, held before it compiles until go(), so that its
// start-up may overlap other work. Killed and waited for when it goes.
class ChildCompile {
 public:
  // With `max_file_bytes`, the child can write no file larger than that
  // (RLIMIT_FSIZE, SIGXFSZ ignored): its writes beyond fail.
  explicit ChildCompile(std::string const& options, long max_file_bytes = 0) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string program = ZENTAK_COMPILE_CHILD;
    std::string argument = options;
    std::string limit = std::to_string(max_file_bytes);
    char* argv[] = {program.data(), argument.data(), max_file_bytes > 0 ? limit.data() : nullptr,
                    nullptr};
    int const spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    go_ = in[1];
    output_ = out[0];
    if (spawned != 0) {
      pid_ = -1;
      ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
    }
  }

  ~ChildCompile() {
    if (pid_ > 0) {
      kill();
      wait();
    }
    ::close(go_);
    ::close(output_);
  }

  ChildCompile(ChildCompile const&) = delete;
  ChildCompile& operator=(ChildCompile const&) = delete;

  // Lets the child compile, once it is ready.
  void go() {
    EXPECT_EQ(read_some(6), "ready\n");
    EXPECT_EQ(::write(go_, "g", 1), 1);
  }
  void kill() const { ::kill(pid_, SIGKILL); }

  struct Outcome {
    bool killed = false;
    int exit_status = -1;  // compile_child's, when it ended by itself
    std::string output;    // the compile's result text
  };

  Outcome wait() {
    Outcome outcome;
    outcome.output = read_some(std::string::npos);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
    return outcome;
  }

 private:
  // Up to `limit` bytes of the child's output, up to its end.
  std::string read_some(std::size_t limit) {
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
      std::size_t const room = std::min(sizeof buffer, limit - text.size());
      ssize_t const got = ::read(output_, buffer, room);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  pid_t pid_ = -1;
  int go_ = -1;
  int output_ = -1;
};

// The tiny installation with the target "faults.dom" and its information
// file, the sources alpha and beta in a folder of their own, and a private
// temporary folder (TMPDIR, for this process and its children), so that a
// test sees every file a compile leaves outside the target's folder.
class CompileFaultsTest : public ::testing::Test {
 protected:
  CompileFaultsTest() : tmpdir_("TMPDIR", temp_folder().c_str()) {
    fs::create_directories(temp_folder());
    std::ofstream(tiny_.file("faults.dom_info")) << "{}\n";
    alpha_ = sources_.write("alpha.zek", rule_source("Alpha", kRules));
    beta_ = sources_.write("beta.zek", rule_source("Beta", kRules));
  }

  std::string temp_folder() const { return (tiny_.tmp() / "tmp").string(); }

  std::string target() const { return tiny_.file("faults.dom"); }

  std::string options(std::vector<std::string> const& sources, bool force) const {
    std::string list;
    for (std::string const& source : sources) list += (list.empty() ? "" : ",") + source;
    json options{{"input_files", list}, {"output_file", target()}};
    if (force) options["force"] = "true";
    return options.dump();
  }

  // A compile in this process that must succeed.
  void compile(std::string const& options) const {
    qor_exception error{};
    char const* const result = qor_api_compile_domain(options.data(), options.size(), &error);
    ASSERT_NE(result, nullptr) << error.message;
    ASSERT_EQ(json::parse(result)["return"], true) << result;
  }

  // The target files' bytes by name; a missing file has no entry.
  std::map<std::string, std::string> target_bytes() const {
    std::map<std::string, std::string> bytes;
    for (char const* name : kTargetFiles) {
      fs::path const path = tiny_.dapset() / name;
      if (fs::exists(path)) bytes[name] = read_file(path);
    }
    return bytes;
  }

  // Writes the target files back as `bytes` holds them, the domain with the
  // time stamp `time`.
  void restore(std::map<std::string, std::string> const& bytes, fs::file_time_type time) const {
    for (auto const& [name, content] : bytes) {
      std::ofstream(tiny_.dapset() / name, std::ios::binary | std::ios::trunc) << content;
    }
    fs::last_write_time(target(), time);
  }

  // The concepts of the domain `name` (a name in the installation or a
  // file's path) as a new engine loads it, in byte order; a domain that
  // does not load fails the test and gives none.
  std::vector<std::string> loaded_concepts(std::string const& name = kDomain) const {
    std::string const engine_options = json{{"root_path", tiny_.root().string()}}.dump();
    qor_exception error{};
    qor_object* const engine =
        qor_api_get_engine(engine_options.data(), engine_options.size(), &error);
    if (engine == nullptr) {
      ADD_FAILURE() << "no engine: " << error.message;
      return {};
    }
    std::vector<std::string> concepts;
    qor_object* const domain = qor_api_load_domain(engine, name.c_str(), "{}", 2, &error);
    if (domain == nullptr) {
      ADD_FAILURE() << "the domain does not load: " << error.message;
    } else {
      char const* const info = qor_api_domain_info(domain, &error);
      concepts = json::parse(info)["dom"]["concepts"].get<std::vector<std::string>>();
      std::sort(concepts.begin(), concepts.end());
      qor_api_dec_ref(domain, nullptr);
    }
    qor_api_dec_ref(engine, nullptr);
    return concepts;
  }

  // Names in the target's folder that belong to no finished compile: work
  // files, their journals and the lock file; in byte order.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(tiny_.dapset())) {
      std::string const name = entry.path().filename().string();
      if (name.rfind("faults.dom", 0) != 0) continue;
      bool const known = std::find(std::begin(kTargetFiles), std::end(kTargetFiles), name) !=
                         std::end(kTargetFiles);
      if (!known) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<std::string> names_in(fs::path const& folder) {
    return zentak_test::file_names(folder);
  }

  zentak_test::TinyDapset const tiny_;
  zentak_test::TempDir const sources_;
  zentak_test::ScopedEnv const tmpdir_;
  std::string alpha_;
  std::string beta_;
};

}  // namespace compile_faults

#endif  // ZENTAK_TESTS_FAULTS_COMPILE_FAULTS_H_
