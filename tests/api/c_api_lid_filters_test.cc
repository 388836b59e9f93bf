// Language identification and concept filters through the C API.

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/runtime_objects.h"
#include "document/blackboard.h"
#include "support/capi_engine.h"
#include "zentak/api.h"

namespace {

using zentak_test::sentinel_record;

// English sample of 36 bytes; with the German one of 38 it gives the offsets checked in the
// sections test.
std::string const kEnglish = "the dog is here and the cat is there";
std::string const kGerman = "der Hund ist hier und die Katze ist da";

// Each test gets a fresh installation root, an engine from it and a language identifier built with
// empty options, which answers with long names such as "english".
class CApiLidTest : public ::testing::Test {
 protected:
  CApiLidTest() {
    lid_ = qor_api_get_lid_engine(engine_, "{}", 0, &error_);
    EXPECT_NE(lid_, nullptr) << error_.message;
  }
  // The identifier is released before the fixture's engine reference; OutlivesItsEngine has
  // already released the engine and left engine_ null by the time this runs.
  ~CApiLidTest() override {
    qor_api_dec_ref(lid_, nullptr);
    qor_api_dec_ref(engine_, nullptr);
  }

  zentak_test::CApiRoot root_;
  qor_object* engine_ = root_.engine();
  // The record starts as a sentinel whose message begins with '#', so a test can tell whether a
  // call wrote into it at all.
  qor_exception error_ = sentinel_record();
  qor_object* lid_ = nullptr;
};

// The return value is always the full name's length, whatever the buffer's capacity, so a caller
// can learn the size it needs from a call that was cut short.
TEST_F(CApiLidTest, IdentificationIsABoundedCopy) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(
      qor_api_language_identification(lid_, kEnglish.data(), kEnglish.size(), buffer, 4, &error_),
      std::strlen("english"));
  // A capacity of 4 copies "engl" and writes no terminator, so the four '#' bytes after it are
  // still there.
  EXPECT_EQ(std::string(buffer, sizeof buffer), "engl####");
  EXPECT_EQ(qor_api_language_identification(lid_, kGerman.data(), kGerman.size(), buffer,
                                            sizeof buffer, &error_),
            std::strlen("german"));
  // With room to spare, the 6 bytes of "german" are followed by zeros up to the capacity of 8, so
  // both trailing bytes are zero.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("german\0\0", 8));
  // A null buffer asks for the length only; so does a null text of no bytes.
  EXPECT_EQ(qor_api_language_identification(lid_, nullptr, 0, nullptr, 0, &error_),
            std::strlen("english"));
  // The code is still 0 after all three calls: neither a cut-short copy nor a null buffer counts
  // as a failure.
  EXPECT_EQ(error_.code, 0) << error_.message;

  // The value "false" given as a string switches to two-letter upper-case codes, so German comes
  // back as "DE" with length 2.
  qor_object* const codes =
      qor_api_get_lid_engine(engine_, R"({"long_names":"false"})", 0, &error_);
  ASSERT_NE(codes, nullptr) << error_.message;
  EXPECT_EQ(qor_api_language_identification(codes, kGerman.data(), kGerman.size(), buffer,
                                            sizeof buffer, &error_),
            2u);
  // STREQ holds because the zero fill after "DE" overwrites the rest of "german" left from the
  // earlier call.
  EXPECT_STREQ(buffer, "DE");
  qor_api_dec_ref(codes, nullptr);
}

// The identifier keeps what it needs alive on its own: once the fixture's engine reference is
// dropped, it still identifies German.
TEST_F(CApiLidTest, OutlivesItsEngine) {
  qor_api_dec_ref(engine_, nullptr);
  // Nulling the pointer keeps the fixture's destructor from releasing the same engine a second
  // time.
  engine_ = nullptr;
  char buffer[8] = {};
  EXPECT_EQ(qor_api_language_identification(lid_, kGerman.data(), kGerman.size(), buffer,
                                            sizeof buffer, &error_),
            std::strlen("german"));
  EXPECT_STREQ(buffer, "german");
  EXPECT_EQ(error_.code, 0) << error_.message;
}

// A suite name of its own for the test that uses a second thread; the fixture is unchanged.
class CApiLidThreadsTest : public CApiLidTest {};

// The text is 36 bytes of English, "\n\n" and 38 bytes of German, 76 bytes in all.
TEST_F(CApiLidThreadsTest, SectionsLiveWithTheirHandleOnAnyThread) {
  std::string text = kEnglish + "\n\n" + kGerman;
  qor_object* const sections =
      qor_api_language_identification_section(lid_, text.data(), text.size(), &error_);
  ASSERT_NE(sections, nullptr) << error_.message;
  // If the handle read the caller's bytes later, the same-length run of 'x' would change the
  // sections it reports.
  text.assign(text.size(), 'x');  // the handle keeps its own text
  // The English section takes in the blank-line separator: 0 to 38 is its 36 bytes plus 2. German
  // runs from 38 to 76, so each end equals the next begin.
  std::string const expected = R"([{"begin_offset":0,"end_offset":38,"language":"english"},)"
                               R"({"begin_offset":38,"end_offset":76,"language":"german"}])";
  char const* const json = qor_api_language_identification_section_json(sections);
  EXPECT_EQ(json, expected);
  char const* other_thread = nullptr;
  std::thread([&] {
    other_thread = qor_api_language_identification_section_json(sections);
  }).join();
  // Another thread gets the very same pointer, so the JSON text belongs to the handle, not to a
  // thread, and stays valid until the handle is released just below.
  EXPECT_EQ(other_thread, json);
  EXPECT_EQ(std::string(other_thread), expected);
  qor_api_dec_ref(sections, nullptr);

  // No result handle: the empty text.
  EXPECT_STREQ(qor_api_language_identification_section_json(nullptr), "");
  // A handle that is not a sections result, here the identifier itself, also gives the empty text
  // rather than an error.
  EXPECT_STREQ(qor_api_language_identification_section_json(lid_), "");
}

TEST_F(CApiLidTest, Failures) {
  char buffer[4] = "###";
  qor_exception error = sentinel_record();
  // Passing the engine where an identifier is expected returns 0 and leaves the buffer as it was.
  EXPECT_EQ(qor_api_language_identification(engine_, "x", 1, buffer, sizeof buffer, &error), 0u);
  EXPECT_STREQ(error.message, "Language identifier has not been initialized.");
  EXPECT_STREQ(buffer, "###");
  // The record is reset before each call so that each expectation sees only what that call
  // reported.
  error = sentinel_record();
  EXPECT_EQ(qor_api_language_identification_section(nullptr, "x", 1, &error), nullptr);
  EXPECT_STREQ(error.message, "Language identifier has not been initialized.");
  error = sentinel_record();
  // A null text with a nonzero length fails with code 4, whereas null with length 0 is accepted
  // above.
  EXPECT_EQ(qor_api_language_identification_section(lid_, nullptr, 5, &error), nullptr);
  EXPECT_EQ(error.code, 4);
  error = sentinel_record();
  EXPECT_EQ(qor_api_get_lid_engine(nullptr, "{}", 0, &error), nullptr);
  EXPECT_STREQ(error.message, "Engine has not been initialized.");

  // Once lid.fst is gone from the tiny data, a new engine from the same root cannot build an
  // identifier: it fails with code 1 and names the file.
  std::filesystem::remove(root_.plugins().tiny().file("lid.fst"));
  qor_object* const bare = root_.engine();
  error = sentinel_record();
  EXPECT_EQ(qor_api_get_lid_engine(bare, "{}", 0, &error), nullptr);
  EXPECT_EQ(error.code, 1);
  EXPECT_STREQ(error.message, "Could not load language identification data. [lid.fst]");
  qor_api_dec_ref(bare, nullptr);
}

// Code lookup ignores letter case ("eN" gives english). An unknown code yields "not-supported"
// with no error, and a null code yields null with code 4.
TEST(CApiLanguageNameTest, LongNames) {
  struct Case {
    char const* code;
    char const* name;
  } const cases[] = {{"eN", "english"}, {"de", "german"}, {"xx", "not-supported"}};
  for (Case const& c : cases) {
    qor_exception error = sentinel_record();
    EXPECT_STREQ(qor_api_language_longname(c.code, &error), c.name) << c.code;
    EXPECT_EQ(error.code, 0) << error.message;
  }
  qor_exception error = sentinel_record();
  EXPECT_EQ(qor_api_language_longname(nullptr, &error), nullptr);
  EXPECT_EQ(error.code, 4);
}

// Whether each concept of a result's internal JSON carries the flag
// "import", by name.
std::map<std::string, bool> imports(qor_object* result) {
  std::size_t length = 0;
  // The length comes from the out-parameter, so the text is read without relying on a terminator.
  char const* const text = qor_api_get_internal_result_json_buffer(result, &length, nullptr);
  nlohmann::json const document = nlohmann::json::parse(std::string(text, length));
  std::map<std::string, bool> flags;
  // Each sentence is an array whose element 3 lists its members. Members whose element 0 is 2 are
  // the concepts counted here, with the name at 3 and the flag object at 5.
  for (nlohmann::json const& sentence : document["sentences"]) {
    for (nlohmann::json const& member : sentence[3]) {
      if (member[0] != 2) continue;
      // A name that occurs more than once keeps the flag of its last occurrence.
      flags[member[3].get<std::string>()] = member[5].contains("import");
    }
  }
  return flags;
}

// Each test gets the sample sentence analysed as "tiny" and then run through the "geo" domain, so
// the result holds Person, City and Sentence concepts, all flagged for import. Errors here are
// discarded by passing null records.
class CApiFilterTest : public ::testing::Test {
 protected:
  CApiFilterTest() {
    qor_object* const analyzer =
        qor_api_get_analyzer(engine_, R"({"language":"tiny"})", 0, nullptr);
    std::string const text = "John Zorvex lives in New York.";
    result_ = qor_api_analyze_document(analyzer, text.data(), text.size(), "{}", 0, nullptr);
    EXPECT_NE(result_, nullptr);
    qor_object* const geo = qor_api_load_domain(engine_, "geo", "{}", 0, nullptr);
    // Domain processing changes the result in place and hands back the same handle.
    EXPECT_EQ(qor_api_domain_process(geo, result_, nullptr), result_);
    qor_api_dec_ref(geo, nullptr);
    qor_api_dec_ref(analyzer, nullptr);
  }
  ~CApiFilterTest() override {
    qor_api_dec_ref(result_, nullptr);
    qor_api_dec_ref(engine_, nullptr);
  }

  // The exported JSON of the result, copied using the returned length.
  std::string json() {
    std::size_t length = 0;
    char const* const text = qor_api_get_result_json_buffer(result_, &length, nullptr);
    return std::string(text, length);
  }
  // The result's JSON text as the result keeps it.
  std::string const& kept_json() const { return get_blackboard(result_)->json_buffer; }

  // Names are passed with an explicit length and are separated by commas, as "B,A" in the info
  // test shows.
  qor_object* filter(char const* names) {
    qor_exception error = sentinel_record();
    qor_object* const handle = qor_api_create_filter(names, std::strlen(names), &error);
    EXPECT_NE(handle, nullptr) << error.message;
    return handle;
  }

  zentak_test::CApiRoot root_;
  qor_object* engine_ = root_.engine();
  qor_object* result_ = nullptr;
};

// Filtering by Person clears the import flag on City and Sentence, and clears the kept text, so
// the next json() rebuilds it without City.
TEST_F(CApiFilterTest, OnlyTheNamedConceptsStayExported) {
  std::map<std::string, bool> const before = imports(result_);
  ASSERT_TRUE(before.at("Person") && before.at("City") && before.at("Sentence"));
  std::string const unfiltered = json();
  ASSERT_NE(unfiltered.find(R"("City")"), std::string::npos) << unfiltered;

  qor_object* const person = filter("Person");
  qor_exception error = sentinel_record();
  EXPECT_EQ(qor_api_filter_process(person, result_, &error), result_);
  EXPECT_EQ(error.code, 0) << error.message;
  EXPECT_EQ(kept_json(), "") << "the text obtained before is emptied";
  EXPECT_EQ(imports(result_),
            (std::map<std::string, bool>{{"City", false}, {"Person", true}, {"Sentence", false}}));
  // This text is built anew from the changed flags, since the kept copy was emptied.
  std::string const filtered = json();
  EXPECT_NE(filtered.find(R"("Person")"), std::string::npos) << filtered;
  EXPECT_EQ(filtered.find(R"("City")"), std::string::npos) << filtered;
  qor_api_dec_ref(person, nullptr);
}

TEST_F(CApiFilterTest, EmptyAndNullFilters) {
  std::map<std::string, bool> const before = imports(result_);
  std::string const text = json();

  // A null filter changes nothing at all; a handle of another kind fails,
  // changing nothing either.
  qor_exception error = sentinel_record();
  EXPECT_EQ(qor_api_filter_process(nullptr, result_, &error), result_);
  EXPECT_EQ(error.code, 0);
  // A null filter does not touch the error record at all; its message still starts with the
  // sentinel '#'.
  EXPECT_EQ(error.message[0], '#');
  EXPECT_EQ(kept_json(), text);
  // A handle of another kind returns null with code 1 and leaves the kept text as it was.
  EXPECT_EQ(qor_api_filter_process(engine_, result_, &error), nullptr);
  EXPECT_EQ(error.code, 1);
  EXPECT_STREQ(error.message, "Filter has not been initialized.");
  EXPECT_EQ(kept_json(), text);

  // No names: no concept changes, but the text is emptied.
  qor_object* const empty = filter("");
  // A null error record is accepted in place of one.
  EXPECT_EQ(qor_api_filter_process(empty, result_, nullptr), result_);
  EXPECT_EQ(kept_json(), "");
  EXPECT_EQ(imports(result_), before);
  // The rebuilt text equals the first because no flag changed.
  EXPECT_EQ(json(), text);
  // No result: nothing to do.
  EXPECT_EQ(qor_api_filter_process(empty, nullptr, nullptr), nullptr);
  qor_api_dec_ref(empty, nullptr);
}

// Info sorts the names and joins them with '|': "B,A" becomes "A|B", and the reported length of 3
// excludes the terminator.
TEST_F(CApiFilterTest, InfoJoinsTheNamesInOrder) {
  qor_object* const handle = filter("B,A");
  std::size_t length = 0;
  qor_exception error = sentinel_record();
  EXPECT_STREQ(qor_api_filter_info(handle, &length, &error), "A|B");
  EXPECT_EQ(length, 3u);
  qor_api_dec_ref(handle, nullptr);

  error = sentinel_record();
  EXPECT_EQ(qor_api_filter_info(engine_, &length, &error), nullptr);
  EXPECT_STREQ(error.message, "Filter has not been initialized.");
  error = sentinel_record();
  // Null names with a nonzero length are refused with code 4.
  EXPECT_EQ(qor_api_create_filter(nullptr, 1, &error), nullptr);
  EXPECT_EQ(error.code, 4);
}

}  // namespace
