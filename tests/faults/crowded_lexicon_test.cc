// A lexicon crowded at its keys: more (end, reading) pairs begin at a text
// position than the prefix lookup keeps (21), so which ones it keeps
// depends on the order in which the walk tries the network's arcs. The
// domain compiled by the direct lexicon construction and the one compiled
// through buckets (a repeating pattern sends the table there), and every
// compile of the same sources, keep the same readings.

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "afst/word_lookup.h"
#include "support/temp_dir.h"
#include "support/walk_order.h"
#include "zentak/api.h"

namespace {

using nlohmann::json;
using Readings = std::vector<std::pair<int, std::string>>;

// 5,000 entries of one to three words from a handful that begin one another
// ("e", "e e", "be"), under 40 concepts: texts such as "e e" begin dozens
// of entries and readings.
std::string crowded_source(std::set<std::string>* texts) {
  static char const* const kWords[] = {"e", "a", "b", "ab", "ba", "e e", "be"};
  std::mt19937 random(11);
  std::vector<std::string> by_concept(40);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (int w = 0, n = 1 + static_cast<int>(random() % 3); w < n; ++w) {
      text += (w > 0 ? " " : "") + std::string(kWords[random() % 7]);
    }
    texts->insert(text);
    std::string& entries = by_concept[random() % by_concept.size()];
    entries += (entries.empty() ? " " : ", ") + text;
  }
  std::string source;
  for (size_t c = 0; c < by_concept.size(); ++c) {
    source += "lexicon:{" + by_concept[c] + " } = C" + std::to_string(c) + ";\n";
  }
  return source;
}

void compile(std::vector<std::string> const& sources, std::string const& target,
             char const* threads) {
  std::string list;
  for (std::string const& source : sources) list += (list.empty() ? "" : ",") + source;
  std::string const options =
      json{{"input_files", list}, {"output_file", target}, {"threads", threads}}.dump();
  qor_exception error{};
  char const* const result = qor_api_compile_domain(options.data(), options.size(), &error);
  ASSERT_NE(result, nullptr) << error.message;
  ASSERT_EQ(json::parse(result)["return"], true) << result;
}

std::shared_ptr<fst::StdVectorFst> literal_lexicon(std::string const& domain) {
  return qor::afst::serialization::get_fsm(qor::afst::serialization::open_shared_db_read(domain),
                                           "entities_literal");
}

TEST(CrowdedLexiconTest, EveryRoadKeepsTheSameReadings) {
  zentak_test::TempDir const dir;
  std::set<std::string> texts;
  std::string const crowded = dir.write("crowded.zek", crowded_source(&texts));
  std::string const pattern = dir.write("pattern.zek", "lexicon:{ zz(q)+ } = Repeated;\n");
  ASSERT_NO_FATAL_FAILURE(compile({crowded}, dir.file("direct.dom"), "1"));
  // Eight buckets, built on threads and united in the order their files
  // come.
  ASSERT_NO_FATAL_FAILURE(compile({crowded, pattern}, dir.file("buckets.dom"), "8"));
  ASSERT_NO_FATAL_FAILURE(compile({crowded, pattern}, dir.file("again.dom"), "8"));

  auto const direct = literal_lexicon(dir.file("direct.dom"));
  auto const buckets = literal_lexicon(dir.file("buckets.dom"));
  auto const again = literal_lexicon(dir.file("again.dom"));
  ASSERT_TRUE(direct && buckets && again);
  EXPECT_TRUE(zentak_test::walk_order(*buckets) == zentak_test::walk_order(*again))
      << "two compiles of the same sources order their arcs differently";

  qor::afst::WordLookup const direct_lookup(direct, nullptr);
  qor::afst::WordLookup const bucket_lookup(buckets, nullptr);
  int full = 0;
  int differ = 0;
  for (std::string const& text : texts) {
    std::string const line = text + " e e";
    char const* const begin = line.data();
    char const* const end = begin + line.size();
    Readings const expected = direct_lookup.up(begin, end, {});
    Readings const found = bucket_lookup.up(begin, end, {});
    if (expected.size() == 21) ++full;
    if (found != expected && ++differ <= 3) {
      ADD_FAILURE() << "\"" << line << "\": " << found.size() << " readings differ";
    }
  }
  EXPECT_EQ(differ, 0) << "of " << texts.size() << " texts";
  EXPECT_GT(full, 0) << "no text begins more readings than a lookup keeps";
}

}  // namespace
