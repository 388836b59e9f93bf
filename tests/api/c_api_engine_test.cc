// The C API's engine functions over the tiny installation.

#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/file.h"
#include "foundation/logging.h"
#include "foundation/regular_file.h"
#include "support/capi_engine.h"
#include "support/forked_call.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/shared_object_bytes.h"
#include "zentak/api.h"

namespace {

using zentak_test::CApiRoot;
using zentak_test::sentinel_record;

class CApiEngineTest : public ::testing::Test {
 protected:
  // The engine's property `key` as a string; "" with the record filled on
  // failure.
  static std::string property(qor_object* engine, std::string const& key, qor_exception& error) {
    char buffer[4096];
    std::size_t const length =
        qor_api_engine_property(engine, key.data(), key.size(), buffer, sizeof buffer, &error);
    // qor_api_engine_property returns the value's full length even when the buffer is smaller, as
    // PropertyIsABoundedCopy shows, so the length is clamped to the 4096 bytes actually filled
    // before the string is built; on failure the call returns 0, which gives "".
    return std::string(buffer, std::min(length, sizeof buffer));
  }

  // Each test gets its own fixture and so its own root; the tests reach the tiny installation's
  // paths and build their engines through it.
  CApiRoot root_;
};

TEST_F(CApiEngineTest, NullEmptyAndInvalidOptionsAreEmptyOptions) {
  // With empty options the engine finds its root through ZENTAK_ROOT.
  zentak_test::ScopedEnv const root("ZENTAK_ROOT", root_.plugins().tiny().root().c_str());
  // root_path is reported as the resolved path, so the expected value is made canonical too; the
  // raw root would not match if it held a symlink or a relative part.
  std::string const canonical = std::filesystem::canonical(root_.plugins().tiny().root()).string();
  // Null, empty, "{}" and unparsable text are all expected to give a working engine; only "{bad"
  // should also log a warning.
  for (char const* options : {static_cast<char const*>(nullptr), "", "{}", "{bad"}) {
    SCOPED_TRACE(options == nullptr ? "null" : options);
    // The record is preset so that the test can tell what the call writes into it and what it
    // leaves alone.
    qor_exception error = sentinel_record();
    // The capture lives for one iteration, so each warning count covers only that iteration's
    // get_engine call.
    zentak_test::LogCapture const log;
    // The length 100 is larger than every one of these texts;
    // OptionsAreReadToTheirEndWhateverTheLength shows that the length does not bound the read.
    qor_object* const engine = qor_api_get_engine(options, 100, &error);
    ASSERT_NE(engine, nullptr) << error.message;
    EXPECT_EQ(error.code, 0);
    // Null is tested before the std::string is built, because constructing a std::string from a
    // null pointer is not allowed.
    EXPECT_EQ(log.count(qor::wlog::kWarning, "Invalid json stream:{bad"),
              options != nullptr && std::string(options) == "{bad" ? 1 : 0);
    EXPECT_EQ(property(engine, "root_path", error), canonical);
    // The return value is dropped; only the record matters here, since none of the four option
    // texts defines x.
    property(engine, "x", error);
    EXPECT_EQ(error.code, 1) << "no option x";
    qor_api_dec_ref(engine, nullptr);
  }
}

TEST_F(CApiEngineTest, OptionsAreReadToTheirEndWhateverTheLength) {
  std::string const options = root_.options({{"x", "abcd"}});
  qor_exception error = sentinel_record();
  // The length 3 is far shorter than the options text, yet x is still read whole as "abcd" below.
  qor_object* const engine = qor_api_get_engine(options.c_str(), 3, &error);
  ASSERT_NE(engine, nullptr) << error.message;
  EXPECT_EQ(property(engine, "x", error), "abcd");
  EXPECT_EQ(error.code, 0);
  qor_api_dec_ref(engine, nullptr);
}

TEST_F(CApiEngineTest, ConstructionFailuresReturnNull) {
  std::string const options = R"({"root_path":"/nonexistent/zentak"})";
  qor_exception error = sentinel_record();
  // A root path that does not exist makes construction fail: a null handle, code 1, and a message
  // that quotes the path.
  EXPECT_EQ(qor_api_get_engine(options.c_str(), options.size(), &error), nullptr);
  EXPECT_EQ(error.code, 1);
  EXPECT_STREQ(error.message, "kvo root path option is not valid path [/nonexistent/zentak]");
}

TEST_F(CApiEngineTest, PropertyIsABoundedCopy) {
  qor_object* const engine = root_.engine({{"x", "abcd"}});
  struct Case {
    std::size_t capacity;
    char const* buffer;  // 8 bytes
  };
  // The value of x is "abcd", 4 bytes. Capacity 8 copies them and zeroes bytes 4 to 7. Capacity 4
  // copies exactly 4 bytes with no terminator. Capacity 2 copies "ab". Capacity 0 writes nothing.
  // The return is 4 in every case, so a caller can size a second call.
  Case const cases[] = {
      {8, "abcd\0\0\0\0"},
      {4, "abcd####"},
      {2, "ab######"},
      {0, "########"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.capacity);
    char buffer[8];
    // Bytes the call leaves alone stay '#', which makes the extent of each write visible.
    std::fill(buffer, buffer + sizeof buffer, '#');
    qor_exception error = sentinel_record();
    EXPECT_EQ(qor_api_engine_property(engine, "x", 1, buffer, c.capacity, &error), 4u);
    // Both sides are built with an explicit length of 8, so embedded zero bytes take part in the
    // comparison.
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(c.buffer, sizeof buffer));
    EXPECT_EQ(error.code, 0);
  }
  qor_exception error = sentinel_record();
  // A null buffer with a nonzero capacity still reports the length, so it serves as a length
  // query.
  EXPECT_EQ(qor_api_engine_property(engine, "x", 1, nullptr, 8, &error), 4u) << "length only";
  qor_api_dec_ref(engine, nullptr);
}

TEST_F(CApiEngineTest, PropertyFailures) {
  qor_object* const engine = root_.engine({{"x", "abcd"}, {"empty", ""}});
  struct Case {
    char const* key;
    std::size_t key_length;
    int code;
    char const* message;
  };
  // The failing keys are an unknown key, "x" given with length 0 (the empty key), the key "empty"
  // whose value is "" (reported as unknown like the others), and a null key, which fails with code
  // 4 from the std::string construction.
  Case const cases[] = {
      {"nope", 4, 1, "Unkown attribute. [nope] "},
      {"x", 0, 1, "Unkown attribute. [] "},
      {"empty", 5, 1, "Unkown attribute. [empty] "},
      {nullptr, 3, 4, "basic_string::_S_construct null not valid"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.message);
    char buffer[8];
    std::fill(buffer, buffer + sizeof buffer, '#');
    qor_exception error = sentinel_record();
    EXPECT_EQ(qor_api_engine_property(engine, c.key, c.key_length, buffer, sizeof buffer, &error),
              0u);
    EXPECT_EQ(error.code, c.code);
    EXPECT_STREQ(error.message, c.message);
    // The buffer stays all '#' and the return is 0, so no failing lookup writes into the caller's
    // buffer.
    EXPECT_EQ(std::string(buffer, sizeof buffer), "########");
  }
  qor_api_dec_ref(engine, nullptr);
}

TEST_F(CApiEngineTest, ReleaseAndPurgeOfDomains) {
  qor_object* const engine = root_.engine();
  qor_exception error = sentinel_record();
  // A bytewise copy taken before the calls; memcmp against it shows that code, message pointer and
  // every other byte were left as they were.
  qor_exception const untouched = error;
  // Releasing an unknown domain returns false, yet the record is left untouched, so false here is
  // not reported as an error.
  EXPECT_FALSE(qor_api_engine_release_domain(engine, "nope", 4, &error));
  EXPECT_EQ(std::memcmp(&error, &untouched, sizeof error), 0);

  std::string const purge = R"({"domains":{"top":0}})";
  EXPECT_TRUE(qor_api_engine_purge_domains(engine, purge.c_str(), purge.size(), &error));
  EXPECT_EQ(std::memcmp(&error, &untouched, sizeof error), 0);

  std::string const bad = R"({"domain":{}})";
  EXPECT_FALSE(qor_api_engine_purge_domains(engine, bad.c_str(), bad.size(), &error));
  EXPECT_EQ(error.code, 1);
  // rfind with position 0 acts as a prefix test: the message must begin with this text.
  EXPECT_EQ(std::string(error.message).rfind("Unkown section [domain] in purge info option:", 0),
            0u)
      << error.message;

  // The unary plus turns each captureless lambda into a plain function pointer, so both share one
  // type and can sit in one initializer list.
  for (auto call : {+[](qor_object* e, qor_exception* r) {
                      return qor_api_engine_release_domain(e, nullptr, 2, r);
                    },
                    +[](qor_object* e, qor_exception* r) {
                      return qor_api_engine_purge_domains(e, nullptr, 2, r);
                    }}) {
    // Reset, because the bad purge just above left code 1 in the record.
    error = sentinel_record();
    EXPECT_FALSE(call(engine, &error));
    EXPECT_EQ(error.code, 4);
    EXPECT_STREQ(error.message, "basic_string::_S_construct null not valid");
  }
  qor_api_dec_ref(engine, nullptr);
}

TEST_F(CApiEngineTest, InfoAndLanguagesAreThreadTexts) {
  // The 200-byte padding option makes long_one's info text both longer than short_one's and
  // recognisable within it.
  qor_object* const long_one = root_.engine({{"padding", std::string(200, 'p')}});
  qor_object* const short_one = root_.engine();
  qor_exception error = sentinel_record();
  std::size_t length = 0;
  char const* const first = qor_api_engine_info(long_one, &length, &error);
  ASSERT_NE(first, nullptr) << error.message;
  EXPECT_EQ(std::strlen(first), length);
  EXPECT_NE(std::string(first).find(std::string(200, 'p')), std::string::npos);

  char const* const second = qor_api_engine_info(short_one, &length, &error);
  // info hands back one buffer per thread, which the next call on that thread overwrites; the
  // second call therefore returns the same pointer.
  EXPECT_EQ(second, first) << "one text per thread";
  // length follows the latest call, and the text at first has been replaced, so the padding is
  // gone.
  EXPECT_EQ(std::strlen(first), length) << "showing the second call's text";
  EXPECT_EQ(std::string(first).find(std::string(200, 'p')), std::string::npos);

  char const* const languages = qor_api_engine_languages(short_one, &length, &error);
  ASSERT_NE(languages, nullptr) << error.message;
  // languages uses a different buffer from info, so it does not overwrite the info text just read.
  EXPECT_NE(languages, first);
  EXPECT_NE(std::string(languages, length).find("tiny"), std::string::npos) << languages;
  EXPECT_EQ(error.code, 0);

  error = sentinel_record();
  // A null engine gives a null text together with the "not initialized" message.
  EXPECT_EQ(qor_api_engine_info(nullptr, &length, &error), nullptr);
  EXPECT_STREQ(error.message, "Engine has not been initialized.");
  qor_api_dec_ref(long_one, nullptr);
  qor_api_dec_ref(short_one, nullptr);
}

// The same fixture under a suite name of its own, so gtest filters can select or leave out the
// threaded tests by that name.
class CApiEngineThreadsTest : public CApiEngineTest {};

TEST_F(CApiEngineThreadsTest, EachThreadHasItsOwnInfoText) {
  qor_object* const engine = root_.engine();
  std::size_t length = 0;
  char const* const mine = qor_api_engine_info(engine, &length, nullptr);
  // Copied now, so that after the other thread has run, the text behind mine can be compared with
  // what it held before.
  std::string const text(mine, length);
  char const* theirs[2] = {nullptr, nullptr};
  std::string their_texts[2];
  std::thread other([&] {
    std::size_t their_length = 0;
    for (int i = 0; i < 2; ++i) {
      // The other thread calls info twice; both calls are expected to return the same pointer,
      // which differs from the main thread's.
      theirs[i] = qor_api_engine_info(engine, &their_length, nullptr);
      // Each text is copied inside the thread, right after its call, while the buffer still holds
      // it.
      their_texts[i].assign(theirs[i], their_length);
    }
  });
  other.join();
  EXPECT_NE(theirs[0], mine);
  EXPECT_EQ(theirs[0], theirs[1]);
  EXPECT_EQ(their_texts[0], text);
  // Read after join, so this check covers everything the other thread did.
  EXPECT_EQ(std::string(mine, length), text) << "untouched by the other thread";
  qor_api_dec_ref(engine, nullptr);
}

TEST_F(CApiEngineTest, InitPluginsWarmsThePythonPluginUpOnce) {
  qor_object* const engine = root_.engine();
  root_.plugins().journal("_zentak_plugin.so");
  qor_exception error = sentinel_record();
  qor_api_engine_init_plugins(engine, &error);
  EXPECT_EQ(error.code, 0) << error.message;
  auto const journal = root_.plugins().journal("_zentak_plugin.so");
  // After init_plugins the plugin's journal must show exactly one warmup call.
  EXPECT_EQ(zentak_test::PluginRoot::count(journal, "call zentak.plugin::warmup()"), 1);
  qor_api_dec_ref(engine, nullptr);
}

// A plugin "python" whose run path "$ORIGIN" names a library that is not
// beside it: code 3, naming the plugin file and the library.
TEST_F(CApiEngineTest, InitPluginsNamesThePluginAndTheLibraryItMisses) {
  // With RTLD_NOLOAD, dlopen returns a handle only when the library is already loaded, and that
  // handle takes a reference, which dlclose gives back. An already-loaded libtesthelper.so would
  // satisfy the dependency from memory, and the load would not fail as this test needs.
  if (void* const loaded = dlopen("libtesthelper.so", RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << "libtesthelper.so is loaded";
  }
  std::filesystem::path const lib = root_.plugins().tiny().lib();
  // _zentak.so now points at needs_helper.so; removing libtesthelper.so from beside it leaves the
  // $ORIGIN run path nothing to find.
  std::filesystem::create_symlink(lib / "needs_helper.so", lib / "_zentak.so");
  std::filesystem::remove(lib / "libtesthelper.so");
  qor_object* const engine = root_.engine();
  qor_exception error = sentinel_record();
  qor_api_engine_init_plugins(engine, &error);
  EXPECT_EQ(error.code, 3);
  // The message must begin with the plugin's path and ": ", and must name the missing library
  // after that.
  EXPECT_THAT(error.message, ::testing::StartsWith((lib / "_zentak.so").string() + ": "));
  EXPECT_THAT(error.message, ::testing::HasSubstr("libtesthelper.so: cannot open shared object"));
  qor_api_dec_ref(engine, nullptr);
}

// The first half of the python plugin, as a copy cut short by a full disk
// leaves it, at each name the lookup finds it by: init_plugins fails with an
// error that names the file, and the process lives on (a child process
// makes the call, so that a loader that dies fails the test). Half of what
// the loader maps: debug information after it may make the file twice as
// long.
TEST_F(CApiEngineTest, InitPluginsRefusesAPluginCutShort) {
  namespace fs = std::filesystem;
  fs::path const lib = root_.plugins().tiny().lib();
  std::string const whole = qor::file::load((lib / "_zentak_plugin.so").c_str());
  std::string const half = whole.substr(0, zentak_test::loadable_end(whole) / 2);
  // A directory outside lib, used for the case where ZENTAK_PLUGIN_DIR tells the lookup where to
  // search.
  fs::path const other = root_.plugins().tiny().tmp() / "plugins";
  fs::create_directory(other);
  struct Case {
    fs::path file;
    char const* plugin_dir;  // ZENTAK_PLUGIN_DIR; none when null
  } const cases[] = {
      {lib / "_zentak.so", nullptr},
      {lib / "_zentak_plugin.so", nullptr},
      {other / "_zentak.so", other.c_str()},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.file);
    // Put in place by rename, as an installer does, over the whole plugin.
    fs::path const staged = c.file.string() + ".new";
    ASSERT_FALSE(qor::file::write_new(staged.c_str(), half));
    // rename replaces the target in one step, so the whole plugin is never seen half-written
    // before the cut copy takes its place.
    fs::rename(staged, c.file);
    zentak_test::ScopedEnv const dir("ZENTAK_PLUGIN_DIR", c.plugin_dir);
    qor_object* const engine = root_.engine();
    // The engine was made before the fork, so the child has its own copy of it. The lambda's text
    // reaches the parent in run.text. run.returned is false, and run.ending says why, when the
    // child did not return.
    zentak_test::ForkedCall const run = zentak_test::forked_call([&] {
      qor_exception error = sentinel_record();
      qor_api_engine_init_plugins(engine, &error);
      return std::to_string(error.code) + " " + error.message;
    });
    // The parent releases its own engine; the child worked on its copy.
    qor_api_dec_ref(engine, nullptr);
    EXPECT_TRUE(run.returned) << run.ending;
    EXPECT_THAT(run.text, ::testing::StartsWith("3 " + c.file.string() + ": "));
    EXPECT_THAT(run.text, ::testing::HasSubstr("cut short"));
    // Each case's cut copy is removed once the case is done, so later cases meet only their own.
    fs::remove(c.file);
  }
}

// Makes this process see no /proc, as some sandboxes run: a mount namespace
// of its own, its mounts kept from the others', with /proc unmounted in it.
// For a child process only; says why when it cannot, else "".
std::string leave_proc_behind() {
  auto const failed = [](char const* step) {
    // strerror(errno) must be read right after the failing call, before anything else can change
    // errno.
    return std::string(step) + ": " + std::strerror(errno);
  };
  if (::unshare(CLONE_NEWNS) != 0) {
    return failed("no mount namespace of its own (unshare needs CAP_SYS_ADMIN)");
  }
  // Making every mount private below / keeps the unmount that follows inside this namespace;
  // otherwise it could spread to the namespaces that share these mounts.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return failed("the mounts cannot be made private");
  }
  // MNT_DETACH unmounts even while /proc is busy. EINVAL means /proc is no mount point here, which
  // is accepted; the access check below then decides.
  if (::umount2("/proc", MNT_DETACH) != 0 && errno != EINVAL) {
    return failed("/proc cannot be unmounted");
  }
  // /proc/self/maps can still be reachable, for example from another mount stacked beneath, so its
  // absence is checked directly.
  if (::access("/proc/self/maps", F_OK) == 0) return "/proc/self/maps is still there";
  return "";
}

// Without /proc, init_plugins loads the python plugin and warms it up (in a
// child process, in whose mount namespace /proc is unmounted).
TEST_F(CApiEngineTest, InitPluginsLoadsThePluginWhereThereIsNoProc) {
  // Made in the parent, so only init_plugins runs in the child without /proc.
  qor_object* const engine = root_.engine();
  zentak_test::ForkedCall const run = zentak_test::forked_call([&] {
    std::string const cannot = leave_proc_behind();
    // The child cannot make the namespace, so it reports why; the parent turns this into a skip
    // instead of a failure.
    if (!cannot.empty()) return "skip: " + cannot;
    qor_exception error = sentinel_record();
    qor_api_engine_init_plugins(engine, &error);
    auto const journal = root_.plugins().journal("_zentak_plugin.so");
    // Gives "code message count"; the message is left out on success, so a pass reads "0  1", with
    // two spaces.
    return std::to_string(error.code) + " " + (error.code != 0 ? error.message : "") + " " +
           std::to_string(zentak_test::PluginRoot::count(journal, "call zentak.plugin::warmup()"));
  });
  qor_api_dec_ref(engine, nullptr);
  if (run.text.rfind("skip: ", 0) == 0) {
    // substr(6) drops the "skip: " prefix.
    GTEST_SKIP() << "no process without /proc can be made here: " << run.text.substr(6);
  }
  EXPECT_TRUE(run.returned) << run.ending;
  EXPECT_EQ(run.text, "0  1");
}

TEST_F(CApiEngineTest, CompileTokenizerFile) {
  std::filesystem::path const folder = root_.plugins().tiny().tmp();
  std::string const rules = (folder / "x.rules").string();
  // The copy sits in tmp, so the compiled x.rules_cache is written there and not into the
  // installation.
  std::filesystem::copy_file(root_.plugins().tiny().file("tiny.rules"), rules);
  qor_exception error = sentinel_record();
  qor_api_compile_tokenizer_file(rules.c_str(), &error);
  EXPECT_EQ(error.code, 0) << error.message;
  EXPECT_GT(std::filesystem::file_size(rules + "_cache"), 0u);

  std::string const missing = (folder / "missing" / "x.rules").string();
  // The record is not reset here; it holds code 0 from the successful call, and the failure must
  // turn that into 1.
  qor_api_compile_tokenizer_file(missing.c_str(), &error);
  EXPECT_EQ(error.code, 1);
  // The message names the file's base name in brackets, followed by the full path.
  EXPECT_EQ(std::string(error.message), "Missing tokenizer file: [x.rules] " + missing);

  std::string const empty = (folder / "empty.rules").string();
  // The temporary stream creates the file empty and closes it at the end of the statement.
  std::ofstream{empty};
  error = sentinel_record();
  qor_api_compile_tokenizer_file(empty.c_str(), &error);
  EXPECT_EQ(error.code, 1);
  EXPECT_EQ(std::string(error.message), "Empty tokenizer file: [empty.rules] " + empty);
  // A failed compile leaves no cache file behind.
  EXPECT_FALSE(std::filesystem::exists(empty + "_cache"));

  error = sentinel_record();
  qor_api_compile_tokenizer_file(nullptr, &error);
  EXPECT_EQ(error.code, 4);
  EXPECT_STREQ(error.message, "basic_string::_S_construct null not valid");
}

// Empty tokenizer rules would leave every analysis of the language failing:
// the language is refused when it loads, naming the file.
TEST_F(CApiEngineTest, ALanguageWithEmptyTokenizerRulesIsRefused) {
  std::string const rules = root_.plugins().tiny().file("tiny.rules");
  // Truncated before the engine is made, so the tiny language's load meets the empty rules.
  std::ofstream(rules, std::ios::trunc);
  qor_object* const engine = root_.engine();
  qor_exception error = sentinel_record();
  qor_object* const analyzer = qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error);
  EXPECT_EQ(analyzer, nullptr);
  EXPECT_EQ(error.code, 1);
  EXPECT_NE(std::string(error.message).find("Empty tokenizer file: "), std::string::npos)
      << error.message;
  EXPECT_NE(std::string(error.message).find(rules), std::string::npos) << error.message;
  // Released only if one was returned, so the handle is not leaked even when the expectation above
  // fails.
  if (analyzer != nullptr) qor_api_dec_ref(analyzer, nullptr);
  qor_api_dec_ref(engine, nullptr);
}

}  // namespace
