/*
 * Tests a lookup for words stretched by repeated letters. Runs of three or more equal bytes are
 * cut to two. Then every combination of those runs cut further to one letter is looked up through
 * the converter in byte order, and each reading found comes back with a +cleanup tag. The
 * recording converter shows which variants reached the lexicon, and the fixture's up clears that
 * record before each lookup.
 */
#include "afst/cleaner_lookup.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/lexicon.h"

namespace {

using qor::afst::CleanerLookup;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Passes every word through unchanged and records it: the words the lookup
// asked the lexicon for, in order.
class RecordingConverter : public qor::afst::ILookupConverter {
 public:
  // Hands back the word unchanged, so the lexicon sees each variant exactly as it was generated.
  std::string operator()(const std::string& word) override {
    looked_up.push_back(word);
    return word;
  }
  std::vector<std::string> looked_up;
};

class CleanerLookupTest : public ::testing::Test {
 protected:
  CleanerLookupTest()
      : recorder_(std::make_shared<RecordingConverter>()),
        lookup_(zentak_test::make_lexicon({"col:col[+Noun]", "cool:cool[+Adj]", "cool:cool[+Verb]",
                         "xyzw:xyzw[+X]", "xxyyzzw:xxyyzzw[+Y]"}),
                recorder_) {}

  std::vector<std::string> up(const std::string& word) {
    recorder_->looked_up.clear();
    return lookup_.up(word);
  }

  std::shared_ptr<RecordingConverter> recorder_;
  CleanerLookup lookup_;
};

TEST_F(CleanerLookupTest, LooksUpEveryShortenedVariantInByteOrder) {
  EXPECT_EQ(lookup_.type(), 6);
  // xxxyyyzzzw shortens to xxyyzzw with three runs, so 2^3 = 8 variants are asked for, and only
  // xxyyzzw and xyzw are in the lexicon.
  EXPECT_THAT(up("xxxyyyzzzw"), ElementsAre("xxyyzzw+Y+cleanup", "xyzw+X+cleanup"));
  EXPECT_THAT(recorder_->looked_up, ElementsAre("xxyyzw", "xxyyzzw", "xxyzw", "xxyzzw", "xyyzw",
                                                "xyyzzw", "xyzw", "xyzzw"));

  EXPECT_THAT(up("coooool"), ElementsAre("col+Noun+cleanup", "cool+Adj+cleanup",
                                         "cool+Verb+cleanup"));
  EXPECT_THAT(recorder_->looked_up, ElementsAre("col", "cool"));
}

TEST_F(CleanerLookupTest, LeavesWordsWithoutFewStretchedRunsAlone) {
  struct Case {
    std::string word;
    const char* why;
  } const cases[] = {
      {"cool", "a run of two is not stretched"},
      {"aaa", "the shortened word has two bytes"},
      {"aaabbbcccddde", "four stretched runs"},
      {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "repeated two-byte letters have no equal bytes"},
      {"", "empty"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(up(c.word), IsEmpty()) << c.why;
    EXPECT_THAT(recorder_->looked_up, IsEmpty()) << c.why;
  }
}

TEST_F(CleanerLookupTest, HandlesWordsOfUpTo79Bytes) {
  std::string word = "coool";
  while (word.size() < 79) word += "ba";
  ASSERT_EQ(word.size(), 79u);
  up(word);
  // coool plus 37 copies of ba is 79 bytes and still yields the col and cool variants; at 80 bytes
  // nothing is looked up at all.
  EXPECT_THAT(recorder_->looked_up, ElementsAre("col" + word.substr(5), "cool" + word.substr(5)));
  up(word + "a");
  EXPECT_THAT(recorder_->looked_up, IsEmpty());
}

TEST(CleanWordTest, ShortensRunsAndRecordsWhereTheyStart) {
  struct Case {
    std::string word, cleaned;
    std::vector<int> runs;
  } const cases[] = {
      {"coooool", "cool", {1}},
      {"xxxyyyzzzw", "xxyyzzw", {0, 2, 4}},
      {"aabbbcdddd", "aabbcdd", {2, 5}},
      {"abc", "abc", {}},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(c.word.begin(), c.word.end());
    buffer.push_back('\0');
    int length = static_cast<int>(c.word.size());
    // Run starts count in the cleaned word: xxxyyyzzzw's runs begin at 0, 3 and 6 as written but
    // at 0, 2 and 4 after shortening.
    EXPECT_EQ(qor::afst::clean_word_tree_consecutive_char(buffer.data(), length), c.runs)
        << c.word;
    EXPECT_EQ(std::string(buffer.data()), c.cleaned) << c.word;
    EXPECT_EQ(length, static_cast<int>(c.cleaned.size())) << c.word;
  }
}

TEST(GeneratePermutationsTest, CutsEverySubsetOfRunsAndRestoresTheBuffer) {
  char buffer[] = "aabcc";
  std::set<std::string> variants;
  // Runs at 0 and 3 of aabcc give four variants, each run either kept or cut to one letter; the
  // buffer must read aabcc again afterwards.
  qor::afst::generate_permutations(variants, buffer, 5, {0, 3});
  EXPECT_THAT(variants, ElementsAre("aabc", "aabcc", "abc", "abcc"));
  EXPECT_STREQ(buffer, "aabcc");
}

TEST_F(CleanerLookupTest, PrintResultsWritesOneLinePerReading) {
  ::testing::internal::CaptureStdout();
  lookup_.print_results("coool");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "  -g- col+Noun+cleanup\n  -g- cool+Adj+cleanup\n  -g- cool+Verb+cleanup\n");
}

}  // namespace
