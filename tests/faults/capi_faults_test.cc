// The library as a host process meets it through the C API alone, under
// damaged resource files and hostile arguments: every fault is an error in
// the caller's record or a repaired file, never a crash.

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/file.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

namespace {

// The message every call in the null-text test must report, with code 4.
constexpr char kNullText[] = "basic_string::_S_construct null not valid";
// The sentence whose results JSON must survive each damage to the cache.
constexpr char kSentence[] = "John Zorvex lives in New York, doesn't he?";

// Opens in binary mode and truncates, so the file holds exactly `content`, bytes such as NUL
// included.
void write(std::string const& path, std::string const& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A call through the C API: true when it returned its failure value.
using Call = std::function<bool(qor_exception*)>;

// A named call for expect_failures; the name labels any failed check.
struct Case {
  char const* name;
  Call call;
};

class CApiFaultsTest : public ::testing::Test {
 protected:
  // The engine and "tiny" analyzer shared by the tests; error_ records any failure while they are
  // made.
  CApiFaultsTest() {
    engine_ = engine();
    analyzer_ = qor_api_get_analyzer(engine_, R"({"language":"tiny"})", 0, &error_);
    EXPECT_NE(analyzer_, nullptr) << error_.message;
  }
  ~CApiFaultsTest() override {
    qor_api_dec_ref(analyzer_, nullptr);
    qor_api_dec_ref(engine_, nullptr);
  }

  // root_path is set last, so it always points at the tiny installation and replaces any member of
  // that name.
  std::string engine_options(nlohmann::json members = nlohmann::json::object()) const {
    members["root_path"] = tiny_.root().string();
    return members.dump();
  }

  qor_object* engine() {
    std::string const options = engine_options();
    qor_object* const handle = qor_api_get_engine(options.c_str(), 0, &error_);
    EXPECT_NE(handle, nullptr) << error_.message;
    return handle;
  }

  // The results JSON of `text` from a new engine, which loads the language
  // afresh; the error message when a step fails.
  std::string analyse_afresh(char const* text) {
    // A fresh engine and analyzer each time, so the language's resource files are read again from
    // disk.
    qor_exception error{};
    std::string const options = engine_options();
    qor_object* const engine = qor_api_get_engine(options.c_str(), 0, &error);
    qor_object* const analyzer = qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error);
    qor_object* const result =
        qor_api_analyze_document(analyzer, text, std::strlen(text), "{}", 0, &error);
    std::size_t length = 0;
    char const* const json = qor_api_get_result_json_buffer(result, &length, &error);
    // A nonzero code after the last step returns its message instead of the JSON, so a failure
    // shows up as text that differs from the expected results.
    std::string const outcome = error.code == 0 ? std::string(json, length) : error.message;
    for (qor_object* handle : {result, analyzer, engine}) qor_api_dec_ref(handle, nullptr);
    return outcome;
  }

  // Runs every case and checks that it failed with `code` and `message`.
  static void expect_failures(std::initializer_list<Case> cases, int code, char const* message) {
    for (Case const& c : cases) {
      // A zeroed record for each case, so no code or message is carried over from the one before.
      qor_exception error{};
      EXPECT_TRUE(c.call(&error)) << c.name;
      EXPECT_EQ(error.code, code) << c.name;
      EXPECT_STREQ(error.message, message) << c.name;
    }
  }

  zentak_test::TinyDapset const tiny_;
  qor_exception error_{};
  qor_object* engine_ = nullptr;
  qor_object* analyzer_ = nullptr;
};

// The expected JSON is taken before any damage; the cache must hold more than 256 bytes so that
// the fixed offsets below fall inside it.
TEST_F(CApiFaultsTest, ADamagedTokenizerCacheIsCompiledAgain) {
  std::string const expected = analyse_afresh(kSentence);
  ASSERT_EQ(expected.front(), '{') << expected;
  std::string const cache = tiny_.file("tiny.rules_cache");
  std::string const good = qor::file::load(cache.c_str());
  ASSERT_GT(good.size(), 256u);
  std::string changed = good;
  // XOR with 0x20 flips a single bit of the middle byte.
  changed[good.size() / 2] ^= 0x20;
  std::string const insert(7, 'x');
  std::string const zeros(8, '\0');
  struct Damage {
    char const* name;
    std::string bytes;
  } const damages[] = {
      {"extended", good + zeros},
      {"7 bytes inserted at 128", good.substr(0, 128) + insert + good.substr(128)},
      {"8 zeros inserted at 64", good.substr(0, 64) + zeros + good.substr(64)},
      {"8 zeros inserted near the end",
       good.substr(0, good.size() - 40) + zeros + good.substr(good.size() - 40)},
      {"truncated", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"a byte changed", changed},
      {"empty", ""},
  };
  // After each damage the result must match the undamaged run, and the cache must again match the
  // good bytes exactly.
  auto const expect_repaired = [&](std::string const& bytes, std::string const& name) {
    write(cache, bytes);
    EXPECT_EQ(analyse_afresh(kSentence), expected) << name;
    EXPECT_TRUE(qor::file::load(cache.c_str()) == good) << name << ": not written again";
  };
  for (Damage const& damage : damages) expect_repaired(damage.bytes, damage.name);
  // Zeros inserted anywhere, as a stray write would.
  for (std::size_t offset = 0; offset < good.size(); offset += 256) {
    expect_repaired(good.substr(0, offset) + zeros + good.substr(offset),
                    "8 zeros inserted at " + std::to_string(offset));
  }
}

TEST_F(CApiFaultsTest, NullTextsWithALengthFailWithCode4) {
  // Language identification needs its own engine, made from the shared one.
  qor_object* const lid = qor_api_get_lid_engine(engine_, "{}", 0, &error_);
  ASSERT_NE(lid, nullptr) << error_.message;
  // An output buffer for the calls that write into one; each case checks its own failure value:
  // null, 0, false or an empty string.
  char buffer[8];
  expect_failures(
      {
          {"analyze_document",
           [&](qor_exception* e) {
             return qor_api_analyze_document(analyzer_, nullptr, 5, "{}", 0, e) == nullptr;
           }},
          {"engine_property",
           [&](qor_exception* e) {
             return qor_api_engine_property(engine_, nullptr, 5, buffer, sizeof buffer, e) == 0;
           }},
          {"engine_release_domain",
           [&](qor_exception* e) {
             return !qor_api_engine_release_domain(engine_, nullptr, 5, e);
           }},
          {"engine_purge_domains",
           [&](qor_exception* e) { return !qor_api_engine_purge_domains(engine_, nullptr, 5, e); }},
          {"compile_domain",
           [&](qor_exception* e) { return qor_api_compile_domain(nullptr, 5, e) == nullptr; }},
          {"expand_pipeline description",
           [&](qor_exception* e) {
             return *qor_api_expand_pipeline(nullptr, 5, "", 0, true, false, "", 0, e) == '\0';
           }},
          {"expand_pipeline paths",
           [&](qor_exception* e) {
             return *qor_api_expand_pipeline("x", 1, nullptr, 5, true, false, "", 0, e) == '\0';
           }},
          {"expand_pipeline language",
           [&](qor_exception* e) {
             return *qor_api_expand_pipeline("x", 1, "", 0, true, false, nullptr, 5, e) == '\0';
           }},
          {"is_valid_version_format",
           [&](qor_exception* e) { return !qor_api_is_valid_version_format(nullptr, 5, e); }},
          {"language_identification",
           [&](qor_exception* e) {
             return qor_api_language_identification(lid, nullptr, 5, buffer, sizeof buffer, e) == 0;
           }},
          {"language_identification_section",
           [&](qor_exception* e) {
             return qor_api_language_identification_section(lid, nullptr, 5, e) == nullptr;
           }},
          {"create_filter",
           [&](qor_exception* e) { return qor_api_create_filter(nullptr, 5, e) == nullptr; }},
      },
      4, kNullText);
  qor_api_dec_ref(lid, nullptr);

  // No text at all is an empty document.
  qor_object* const empty = qor_api_analyze_document(analyzer_, nullptr, 0, "{}", 0, &error_);
  EXPECT_NE(empty, nullptr) << error_.message;
  qor_api_dec_ref(empty, nullptr);
}

TEST_F(CApiFaultsTest, TextsOf2GiBAreRefusedUnread) {
  // The length alone decides: the 2 GiB behind "x" are never read.
  expect_failures({{"analyze_document",
                    [&](qor_exception* e) {
                      // 1 << 31 is 2147483648 bytes, exactly 2 GiB, the smallest length refused;
                      // only the length is checked, so the one-byte text is never read past.
                      return qor_api_analyze_document(analyzer_, "x", std::size_t{1} << 31, "{}", 0,
                                                      e) == nullptr;
                    }}},
                  1, "Texts of 2 GiB or more are not supported.");
}

TEST_F(CApiFaultsTest, DeeplyNestedOptionsAreRefused) {
  // 10000 nested arrays inside one object, far past the 100-level limit.
  std::string const deep = "{\"x\":" + std::string(10000, '[') + std::string(10000, ']') + "}";
  // The deep text is the string value of resource_manager_config, so the depth check must also
  // reach options nested within the engine options.
  std::string const deep_config = engine_options({{"resource_manager_config", deep}});
  char const* const options = deep.c_str();
  expect_failures(
      {
          {"get_engine",
           [&](qor_exception* e) { return qor_api_get_engine(options, 0, e) == nullptr; }},
          {"get_engine with a purge policy",
           [&](qor_exception* e) {
             return qor_api_get_engine(deep_config.c_str(), 0, e) == nullptr;
           }},
          {"engine_purge_domains",
           [&](qor_exception* e) {
             return !qor_api_engine_purge_domains(engine_, options, deep.size(), e);
           }},
          {"get_analyzer",
           [&](qor_exception* e) {
             return qor_api_get_analyzer(engine_, options, 0, e) == nullptr;
           }},
          {"analyze_document",
           [&](qor_exception* e) {
             return qor_api_analyze_document(analyzer_, "x", 1, options, 0, e) == nullptr;
           }},
          {"load_domain",
           [&](qor_exception* e) {
             return qor_api_load_domain(engine_, "geo", options, 0, e) == nullptr;
           }},
          {"get_lid_engine",
           [&](qor_exception* e) {
             return qor_api_get_lid_engine(engine_, options, 0, e) == nullptr;
           }},
          {"compile_domain",
           [&](qor_exception* e) {
             return qor_api_compile_domain(options, deep.size(), e) == nullptr;
           }},
      },
      1, "Options nested deeper than 100 levels.");
}

}  // namespace
