// Compiles that fail as a hostile or unlucky user makes them fail: a target
// folder that fills up, writes that fail, syntax errors, a retry over a
// damaged domain, tidy-up scripts and links at the lock file, target names
// at the limit and folders named as domains. After a failure the previous
// domain and its side files are byte for byte as they were and load with
// their concepts, no work file stays, and no file appears outside the
// target's folder.

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "faults/compile_faults.h"

namespace {

using namespace compile_faults;  // NOLINT: the fixture and its helpers

// A lexicon that makes a domain of about 250 KB: words of random letters
// share little.
std::string large_lexicon(int words) {
  std::mt19937 random(5);
  std::string text = "lexicon: {\n";
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += ",\n";
    for (int c = 0; c < 10; ++c) text += static_cast<char>('a' + random() % 26);
  }
  return text + "\n} = Large;\n";
}

// The result of a compile in this process: its JSON, or for a call that
// failed {"error": message}.
json compile_result(json const& request) {
  std::string const text = request.dump();
  qor_exception error{};
  char const* const result = qor_api_compile_domain(text.data(), text.size(), &error);
  if (result == nullptr) return json{{"error", error.message}};
  return json::parse(result);
}

// The messages of the result's application records.
std::string app_messages(json const& result) {
  std::string messages;
  if (result.contains("sink") && result["sink"].contains("app")) {
    for (json const& record : result["sink"]["app"]) messages += record["msg"].get<std::string>();
  }
  return messages;
}

class FailedCompileTest : public CompileFaultsTest {
 protected:
  // The previous domain: alpha, built in full.
  void SetUp() override {
    large_ = sources_.write("large.zek", large_lexicon(3000));
    bad_ = sources_.write("bad.zek", "lexicon: { beta } = Beta\n");
    ASSERT_NO_FATAL_FAILURE(compile(options({alpha_}, true)));
    previous_ = target_bytes();
    ASSERT_EQ(previous_.size(), 3u);
    sources_before_ = names_in(sources_.path());
  }

  // What a failed compile must leave; `lock` is what stands at the lock
  // file's place, when the test put something there.
  void expect_previous_domain(std::vector<std::string> const& lock = {}) const {
    EXPECT_TRUE(target_bytes() == previous_) << "the previous domain's files changed";
    EXPECT_EQ(loaded_concepts(), concepts_of("Alpha", kRules));
    EXPECT_EQ(leftovers(), lock);
    EXPECT_EQ(names_in(temp_folder()), std::vector<std::string>{});
    EXPECT_EQ(names_in(sources_.path()), sources_before_);
  }

  std::string lock_file() const { return target() + ".lock"; }

  std::string large_;
  std::string bad_;
  std::map<std::string, std::string> previous_;
  std::vector<std::string> sources_before_;
};

// A forced build, and a full build after the source list changed, whose
// source does not parse.
TEST_F(FailedCompileTest, SyntaxErrorInAFullBuild) {
  for (bool const force : {true, false}) {
    SCOPED_TRACE(force ? "forced" : "changed source list");
    json const result = compile_result(json::parse(options(
        force ? std::vector<std::string>{bad_} : std::vector<std::string>{alpha_, bad_}, force)));
    EXPECT_EQ(result["return"], false) << result;
    expect_previous_domain();
  }
}

// A write beyond the file size limit fails: the build fails, and none of
// its files stay.
TEST_F(FailedCompileTest, WriteError) {
  ChildCompile child(options({alpha_, large_}, true), 48 * 1024);
  child.go();
  ChildCompile::Outcome const outcome = child.wait();
  EXPECT_FALSE(outcome.killed);
  EXPECT_TRUE(outcome.exit_status == 1 || outcome.exit_status == 2) << outcome.output;
  expect_previous_domain();
}

// The target's folder fills up (a 320 KB tmpfs) during a forced build and a
// full build after a changed source list. Needs a mount namespace of the
// test's own thread (root, or CAP_SYS_ADMIN); without one the case is
// skipped (the write error above stands in for it).
TEST_F(FailedCompileTest, FullTargetFolder) {
  fs::path const folder = tiny_.tmp() / "full";
  fs::create_directories(folder);
  std::string skipped;
  std::thread([&] {
    // The mount is seen by this thread (and the threads it starts) alone.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=320k") != 0) {
      skipped = std::string("no tmpfs of the test's own: ") + std::strerror(errno);
      return;
    }
    std::string const small = (folder / "t.dom").string();
    json request{{"input_files", alpha_}, {"output_file", small}};
    json const built = compile_result(request);
    EXPECT_EQ(built["return"], true) << built;
    std::string const dom = read_file(small);
    std::string const side = read_file(small + "_inc");
    for (bool const force : {true, false}) {
      SCOPED_TRACE(force ? "forced" : "changed source list");
      request["input_files"] = alpha_ + "," + large_;
      request["force"] = force ? "true" : "false";
      json const result = compile_result(request);
      EXPECT_EQ(result["return"], false) << result;
      EXPECT_TRUE(read_file(small) == dom && read_file(small + "_inc") == side);
      EXPECT_EQ(names_in(folder), (std::vector<std::string>{"t.dom", "t.dom_inc"}));
      EXPECT_EQ(loaded_concepts(small), concepts_of("Alpha", kRules));
      EXPECT_EQ(names_in(temp_folder()), std::vector<std::string>{});
    }
    ::umount2(folder.c_str(), MNT_DETACH);
  }).join();
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// "retry" over a domain file that is no database: the incremental build
// fails, and the full build that follows starts afresh (the define of the
// failed pass is not defined twice) and replaces the target only when it
// is complete: one that fails in its turn (a write beyond the file size
// limit) leaves the target as it was.
TEST_F(FailedCompileTest, RetryAfterADamagedDomain) {
  std::string const names = sources_.write(
      "names.zek", "define: first_name = <\"John\">;\nrule: { ${first_name} } = Name;\n");
  json request = json::parse(options({names, alpha_, large_}, false));
  ASSERT_EQ(compile_result(request)["return"], true);
  std::string const damaged(4096, 'x');
  std::ofstream(target(), std::ios::binary | std::ios::trunc) << damaged;
  std::string const side = read_file(target() + "_inc");
  request["retry"] = "true";

  ChildCompile limited(request.dump(), 48 * 1024);
  limited.go();
  ChildCompile::Outcome const outcome = limited.wait();
  EXPECT_TRUE(outcome.exit_status == 1 || outcome.exit_status == 2) << outcome.output;
  EXPECT_EQ(read_file(target()), damaged);
  EXPECT_EQ(read_file(target() + "_inc"), side);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_EQ(names_in(temp_folder()), std::vector<std::string>{});

  json const result = compile_result(request);
  EXPECT_EQ(result["return"], true) << result;
  EXPECT_NE(app_messages(result).find("Switching off incremental build :"), std::string::npos)
      << result;
  EXPECT_EQ(loaded_concepts(), all_concepts({concepts_of("Alpha", kRules), {"Large", "Name"}}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_EQ(names_in(temp_folder()), std::vector<std::string>{});
}

// A compile that fails over a damaged domain file, or over a folder at the
// name of the domain file or of its side file, names the files its caller
// named, never the work files it made beside them, and keeps its code:
// 3 for a failure of the build itself, 1 for the full build of a retry
// that fails in its turn, and for a full build an application error in the
// result.
TEST_F(FailedCompileTest, ErrorsNameTheCallersFiles) {
  std::string const side = target() + "_inc";
  std::string const built = read_file(target());
  fs::file_time_type const time = fs::last_write_time(target());
  auto const write = [](std::string const& path, std::string const& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  auto const folder_at = [](std::string const& path) {
    fs::remove(path);
    fs::create_directory(path);
  };
  std::mt19937 random(7);
  std::string noise(4096, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  struct Case {
    char const* damage;
    std::function<void()> make;
    bool retry;
    int code;  // 0: the call succeeds, and its result holds the error
    std::string names;
  } const cases[] = {
      {"random bytes", [&] { write(target(), noise); }, false, 3,
       "Damaged database " + target() + ":"},
      {"a cut file", [&] { write(target(), built.substr(0, built.size() / 2)); }, false, 3,
       "Damaged database " + target() + ":"},
      {"a folder at the domain file", [&] { folder_at(target()); }, false, 3,
       "cannot copy the domain file: not a regular file [" + target() + "]"},
      {"a folder at the domain file", [&] { folder_at(target()); }, true, 1,
       "cannot rename: Is a directory [" + target() + "]"},
      {"a folder at the side file", [&] { folder_at(side); }, false, 0,
       "cannot rename: Is a directory [" + side + "]"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.damage) + (c.retry ? ", retried" : ""));
    c.make();
    json request = json::parse(options({alpha_}, false));
    if (c.retry) request["retry"] = "true";
    std::string const text = request.dump();
    qor_exception error{};
    char const* const result = qor_api_compile_domain(text.data(), text.size(), &error);
    std::string const message = result == nullptr ? error.message : app_messages(json::parse(result));
    EXPECT_EQ(result == nullptr ? error.code : 0, c.code) << message;
    EXPECT_NE(message.find(c.names), std::string::npos) << message;
    EXPECT_EQ(message.find(".building"), std::string::npos) << message;
    for (std::string const& path : {target(), side, side + ".outdated"}) fs::remove_all(path);
    restore(previous_, time);
  }
}

// A tidy-up removes the lock file while a compile holds it: a second
// compile takes a lock of its own, but its clean-up leaves the first one's
// work files alone, and the two put their results in place one after the
// other.
TEST_F(FailedCompileTest, LockFileRemovedWhileACompileHoldsIt) {
  std::string const request = options({alpha_, large_, beta_}, true);
  ChildCompile first(request);
  ChildCompile second(request);
  first.go();
  // The first compile holds the lock once its work file is there.
  auto const working = [&] {
    for (auto const& entry : fs::directory_iterator(tiny_.dapset())) {
      if (entry.path().extension() == ".building") return true;
    }
    return false;
  };
  auto const deadline = Clock::now() + std::chrono::seconds(60);
  while (!working() && Clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(working()) << "the first compile did not start";
  fs::remove(lock_file());
  second.go();
  EXPECT_TRUE(working()) << "the first compile ended before the second began";
  for (ChildCompile* child : {&first, &second}) {
    ChildCompile::Outcome const outcome = child->wait();
    EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
  }
  EXPECT_EQ(loaded_concepts(),
            all_concepts({concepts_of("Alpha", kRules), concepts_of("Beta", kRules), {"Large"}}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_EQ(names_in(temp_folder()), std::vector<std::string>{});
}

// A lock file that cannot be opened, and one that is a dangling symbolic
// link, refuse the compile with an error that names the lock file; the link
// is not followed.
TEST_F(FailedCompileTest, UnusableLockFiles) {
  fs::path const victim = tiny_.tmp() / "victim";
  struct Case {
    char const* name;
    void (*make)(std::string const& lock, fs::path const& victim);
  } const cases[] = {
      {"a folder", [](std::string const& lock, fs::path const&) { fs::create_directory(lock); }},
      {"a dangling link",
       [](std::string const& lock, fs::path const& to) { fs::create_symlink(to, lock); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(lock_file(), victim);
    json const result = compile_result(json::parse(options({alpha_, beta_}, true)));
    EXPECT_EQ(result["return"], false) << result;
    EXPECT_NE(app_messages(result).find(lock_file()), std::string::npos) << result;
    EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
    expect_previous_domain({"faults.dom.lock"});
    fs::remove(lock_file());
  }
}

// A FIFO named as a work file beside the target, which anyone who may write
// the folder can make, neither holds up the compile (opening it would wait
// for a writer, with the target's lock held) nor goes.
TEST_F(FailedCompileTest, AFifoNamedAsAWorkFileNeitherBlocksNorGoes) {
  fs::path const fifo =
      fs::path(target()).parent_path() / "faults.dom-0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0.building";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  for (bool const force : {false, true}) {
    json const result = compile_result(json::parse(options({alpha_, beta_}, force)));
    EXPECT_EQ(result["return"], true) << result;
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
  }
  EXPECT_EQ(loaded_concepts(), all_concepts({concepts_of("Alpha", kRules),
                                             concepts_of("Beta", kRules)}));
}

// Every target name of up to 242 bytes compiles, in full and incrementally
// (the work files' names keep within the file system's limit, cut at a
// character); a longer one is refused before anything is written.
TEST_F(FailedCompileTest, TargetNamesAtTheLimit) {
  fs::path const folder = tiny_.tmp() / "names";
  fs::create_directories(folder);
  std::string longest;
  while (longest.size() + 2 <= 242 - 4) longest += "\xC3\xA9";  // é
  longest += ".dom";
  ASSERT_EQ(longest.size(), 242u);
  std::string const target = (folder / longest).string();
  json request{{"input_files", alpha_ + "," + beta_}, {"output_file", target}};
  for (char const* force : {"true", "false"}) {
    request["force"] = force;
    json const result = compile_result(request);
    EXPECT_EQ(result["return"], true) << result;
    // Newer than the domain: the next build parses it again.
    fs::last_write_time(alpha_, fs::last_write_time(target) + std::chrono::seconds(2));
  }
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{longest, longest + "_inc"}));
  EXPECT_EQ(loaded_concepts(target).size(), 2 * (kRules + 1u));

  std::string const too_long = "x" + longest;
  json const refused =
      compile_result({{"input_files", alpha_}, {"output_file", (folder / too_long).string()}});
  EXPECT_EQ(refused["return"], false);
  EXPECT_NE(app_messages(refused).find("too long"), std::string::npos) << refused;
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{longest, longest + "_inc"}));
  EXPECT_EQ(names_in(temp_folder()), std::vector<std::string>{});
}

// A folder given as a domain name is built in place: one without rule
// sources (".", "..", an empty folder) gets nothing written, and one whose
// build fails keeps what it held.
TEST_F(FailedCompileTest, FoldersNamedAsDomains) {
  fs::path const outer = tiny_.tmp() / "outer";
  fs::path const inner = outer / "inner";
  fs::path const failing = tiny_.tmp() / "failing";
  fs::create_directories(inner);
  fs::create_directories(failing);
  std::ofstream(failing / "bad.zek") << "lexicon: { beta } = Beta\n";
  struct WorkingFolder {
    fs::path const before = fs::current_path();
    explicit WorkingFolder(fs::path const& folder) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(before); }
  } const working(inner);
  std::string const engine_options = json{{"root_path", tiny_.root().string()}}.dump();
  qor_exception error{};
  qor_object* const engine =
      qor_api_get_engine(engine_options.data(), engine_options.size(), &error);
  ASSERT_NE(engine, nullptr) << error.message;
  for (std::string const& name :
       {std::string("."), std::string(".."), inner.string(), failing.string()}) {
    SCOPED_TRACE(name);
    qor_object* const domain = qor_api_load_domain(engine, name.c_str(), "{}", 2, &error);
    EXPECT_EQ(domain, nullptr);
    if (domain != nullptr) qor_api_dec_ref(domain, nullptr);
    EXPECT_EQ(names_in(inner), std::vector<std::string>{});
    EXPECT_EQ(names_in(outer), std::vector<std::string>{"inner"});
    EXPECT_EQ(names_in(failing), std::vector<std::string>{"bad.zek"});
  }
  qor_api_dec_ref(engine, nullptr);
  EXPECT_EQ(names_in(temp_folder()), std::vector<std::string>{});
}

}  // namespace
