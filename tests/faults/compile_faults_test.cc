// Compiles that die or meet, through the C API, each compile in a process of
// its own (compile_child): a compile killed at any point of a full or an
// incremental build leaves the previous domain byte for byte, and it loads;
// two compiles of one target at once leave one complete domain, and neither
// claims a domain it did not write.
//
// The kill points are fractions of the time a compile of the same kind took
// on this machine, counted from the moment the child starts compiling; a
// kill that comes after the compile ended checks the finished domain.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

#ifndef ZENTAK_COMPILE_CHILD
#error "compile_faults_test.cc needs ZENTAK_COMPILE_CHILD, the compile helper"
#endif

extern char** environ;

namespace {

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

std::string read_file(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A compile_child process, held before it compiles until go(), so that its
// start-up may overlap other work. Killed and waited for when it goes.
class ChildCompile {
 public:
  explicit ChildCompile(std::string const& options) {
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
    char* argv[] = {program.data(), argument.data(), nullptr};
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

class CompileFaultsTest : public ::testing::Test {
 protected:
  CompileFaultsTest() {
    std::ofstream(tiny_.file("faults.dom_info")) << "{}\n";
    alpha_ = sources_.write("alpha.zek", rule_source("Alpha", kRules));
    beta_ = sources_.write("beta.zek", rule_source("Beta", kRules));
  }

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

  // The concepts of the domain as a new engine loads it, in byte order; a
  // domain that does not load fails the test and gives none.
  std::vector<std::string> loaded_concepts() const {
    std::string const engine_options = json{{"root_path", tiny_.root().string()}}.dump();
    qor_exception error{};
    qor_object* const engine =
        qor_api_get_engine(engine_options.data(), engine_options.size(), &error);
    if (engine == nullptr) {
      ADD_FAILURE() << "no engine: " << error.message;
      return {};
    }
    std::vector<std::string> concepts;
    qor_object* const domain = qor_api_load_domain(engine, kDomain, "{}", 2, &error);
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
  // files and their journals.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(tiny_.dapset())) {
      std::string const name = entry.path().filename().string();
      if (name.rfind("faults.dom", 0) != 0) continue;
      bool const known = name == "faults.dom.lock" ||
                         std::find(std::begin(kTargetFiles), std::end(kTargetFiles), name) !=
                             std::end(kTargetFiles);
      if (!known) names.push_back(name);
    }
    return names;
  }

  zentak_test::TinyDapset const tiny_;
  zentak_test::TempDir const sources_;
  std::string alpha_;
  std::string beta_;
};

// The previous domain is alpha alone; a case changes the request or the
// sources, and its compile is killed.
struct KillCase {
  char const* name;
  bool with_beta;    // the source list grows
  bool force;
  int edited_rules;  // alpha's rules after the change
};

void PrintTo(KillCase const& c, std::ostream* out) { *out << c.name; }

class KilledCompileTest : public CompileFaultsTest,
                          public ::testing::WithParamInterface<KillCase> {};

// The compile is killed at 10, 30, 50, 70 and 90 % of the time it takes.
// After every kill the target files are those of the previous domain, byte
// for byte, and it loads; or the compile had finished (or replaced the
// target just before the kill) and its domain loads. The next compile of the
// target builds and leaves no work file of the killed ones.
TEST_P(KilledCompileTest, LeavesThePreviousDomain) {
  KillCase const& c = GetParam();
  std::vector<std::string> sources{alpha_};
  std::vector<std::string> built = concepts_of("Alpha", c.edited_rules);
  if (c.with_beta) {
    sources.push_back(beta_);
    std::vector<std::string> const beta = concepts_of("Beta", kRules);
    built.insert(built.end(), beta.begin(), beta.end());
    std::sort(built.begin(), built.end());
  }
  std::string const request = options(sources, c.force);
  ASSERT_NO_FATAL_FAILURE(compile(options({alpha_}, true)));
  std::map<std::string, std::string> const previous = target_bytes();
  ASSERT_EQ(previous.size(), 3u);
  fs::file_time_type const previous_time = fs::last_write_time(target());
  ASSERT_EQ(loaded_concepts(), concepts_of("Alpha", kRules));
  // Newer than the previous domain, as an edit after its build.
  sources_.write("alpha.zek", rule_source("Alpha", c.edited_rules));

  Clock::duration whole;
  {
    ChildCompile child(request);
    Clock::time_point const start = Clock::now();
    child.go();
    ChildCompile::Outcome const outcome = child.wait();
    whole = Clock::now() - start;
    ASSERT_EQ(outcome.exit_status, 0) << outcome.output;
    ASSERT_EQ(loaded_concepts(), built);
  }

  int killed = 0;
  auto next = std::make_unique<ChildCompile>(request);
  for (int percent : {10, 30, 50, 70, 90}) {
    SCOPED_TRACE("killed at " + std::to_string(percent) + " %");
    restore(previous, previous_time);
    std::unique_ptr<ChildCompile> const child = std::move(next);
    child->go();
    next = std::make_unique<ChildCompile>(request);
    std::this_thread::sleep_for(whole * percent / 100);
    child->kill();
    ChildCompile::Outcome const outcome = child->wait();
    if (outcome.killed && target_bytes() == previous) {
      ++killed;
      EXPECT_EQ(loaded_concepts(), concepts_of("Alpha", kRules));
    } else {
      EXPECT_EQ(target_bytes().at("faults.dom_info"), previous.at("faults.dom_info"));
      EXPECT_EQ(loaded_concepts(), built) << outcome.output;
    }
  }
  EXPECT_GT(killed, 0) << "no kill came while the compile ran";

  next->go();
  ChildCompile::Outcome const outcome = next->wait();
  EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
  EXPECT_EQ(loaded_concepts(), built);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Builds, KilledCompileTest,
    ::testing::Values(KillCase{"FullWithAChangedSourceList", true, false, kRules},
                      KillCase{"FullForced", false, true, kRules},
                      KillCase{"IncrementalAfterAnEdit", false, false,
                               kRules + 1}),
    [](::testing::TestParamInfo<KillCase> const& info) { return info.param.name; });

class TwoCompilesTest : public CompileFaultsTest,
                        public ::testing::WithParamInterface<bool> {};

// Two compiles of one target started together, several rounds, with no
// target yet or forced over the existing one: both succeed, one after the
// other, and the target is one complete domain that loads.
TEST_P(TwoCompilesTest, GiveOneDomain) {
  bool const force = GetParam();
  std::string const request = options({alpha_, beta_}, force);
  std::vector<std::string> expected = concepts_of("Alpha", kRules);
  std::vector<std::string> const beta = concepts_of("Beta", kRules);
  expected.insert(expected.end(), beta.begin(), beta.end());
  std::sort(expected.begin(), expected.end());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (!force) {
      for (char const* name : {"faults.dom", "faults.dom_inc"}) fs::remove(tiny_.dapset() / name);
    }
    std::unique_ptr<ChildCompile> children[] = {std::make_unique<ChildCompile>(request),
                                                std::make_unique<ChildCompile>(request)};
    for (auto& child : children) child->go();
    for (auto& child : children) {
      ChildCompile::Outcome const outcome = child->wait();
      EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
    }
    EXPECT_EQ(loaded_concepts(), expected);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, TwoCompilesTest, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) {
                           return info.param ? "Forced" : "NoTargetYet";
                         });

}  // namespace
