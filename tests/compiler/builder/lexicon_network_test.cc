// The directly built lexicon network against the bucket build it replaces:
// for varied tables both give the same network (the same states and arcs,
// labels compared by their texts: support/network_shapes.h), and the stored
// row holds it with the table's attributes.

#include <gtest/gtest.h>

#include <fst/vector-fst.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "afst/builder.h"
#include "compiler/builder/lexicon_build.h"
#include "compiler/builder/lexicon_network.h"
#include "support/lexicon_tables.h"
#include "support/network_shapes.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the test fixtures
using qor::compiler::BuildLexiconContext;
using qor::compiler::EntryCache;
using qor::compiler::LexiconNetwork;

// A copy of the literal table's cache of `tables`, after the uniqueness step
// of the build.
EntryCache prepared(LexiconTables& tables) {
  EntryCache cache = tables.store().lexicon_cache()["entities_literal"];
  BuildLexiconContext context(tables.store(), "entities_literal", cache);
  for (auto& entry : cache.entries) context.add_deterministic_entry(entry.second);
  return cache;
}

// The network of one bucket of all entries, finished as the table's store
// finishes it.
std::unique_ptr<fst::StdVectorFst> bucket_network(EntryCache const& cache) {
  qor::compiler::EntryRefs entries;
  for (auto const& entry : cache.entries) entries.push_back(&entry.second);
  std::string const path = qor::compiler::union_bucket_ptr(entries, "entities_literal");
  qor::afst::Builder builder;
  builder.read(path);
  std::remove(path.c_str());
  return std::make_unique<fst::StdVectorFst>(*builder.build(true));
}

std::shared_ptr<fst::StdVectorFst> direct_network(EntryCache const& cache) {
  LexiconNetwork direct;
  for (auto const& entry : cache.entries) {
    if (!direct.add(entry.second)) return nullptr;
  }
  return direct.finish();
}

std::size_t arc_count(fst::StdVectorFst const& net) {
  std::size_t arcs = 0;
  for (fst::StateIterator<fst::StdVectorFst> s(net); !s.Done(); s.Next()) {
    arcs += net.NumArcs(s.Value());
  }
  return arcs;
}

void expect_same_network(fst::StdVectorFst const& expected, fst::StdVectorFst const& actual,
                         std::string const& name) {
  EXPECT_EQ(actual.NumStates(), expected.NumStates()) << name;
  EXPECT_EQ(arc_count(actual), arc_count(expected)) << name;
  NetworkShapes shapes;
  EXPECT_TRUE(shapes.of(expected) == shapes.of(actual)) << name;
  EXPECT_EQ(transductions(actual, " "), transductions(expected, " ")) << name;
}

// Generated names: one to three words over a small vocabulary with shared
// beginnings and endings, some of them twice with other concepts, a fifth
// with a value.
std::vector<LexiconEntrySpec> generated_names(int count) {
  static char const* const kWords[] = {"new",  "york", "newark", "port", "portland", "land",
                                       "san",  "sankt", "city",  "ville", "burg", "Zürich",
                                       "café", "東京",   "nord",  "norden"};
  std::mt19937 random(7);
  std::vector<LexiconEntrySpec> entries;
  for (int i = 0; i < count; ++i) {
    std::string text;
    for (int w = 0, n = 1 + static_cast<int>(random() % 3); w < n; ++w) {
      text += (w > 0 ? " " : "") + std::string(kWords[random() % 16]);
    }
    std::string canonical = random() % 5 == 0 ? "v" + std::to_string(random() % 40) : "";
    entries.push_back({text, "C" + std::to_string(random() % 6), canonical});
  }
  return entries;
}

TEST(LexiconNetworkTest, SameNetworkAsTheBucketBuild) {
  struct Case {
    char const* name;
    std::vector<LexiconEntrySpec> entries;
  };
  std::vector<Case> const cases{
      {"one concept", {{"new york", "Place"}, {"york", "Place"}, {"new jersey", "Place"}}},
      {"shared prefixes and suffixes",
       {{"new york", "Place"},
        {"new yorker", "Person"},
        {"old york", "Place"},
        {"york", "Place", "", {{"kind", "city"}}},
        {"jersey city", "Place"},
        {"city", "Word"}}},
      {"readings of one key",
       {{"paris", "City"}, {"paris", "Person"}, {"paris", "City", "Paris"}, {"pari", "City"}}},
      {"values and attributes",
       {{"ny", "Place", "New York", {{"kind", "city"}}},
        {"nyc", "Place", "New York", {{"kind", "city"}}},
        {"la", "Place", "Los Angeles", {{"kind", "city"}, {"state", "ca"}}},
        {"sf", "Place", "San Francisco"},
        {"x", "", "value"}}},
      {"a value every entry shares",
       {{"a", "T", "same value"}, {"ab", "T", "same value"}, {"b c", "T", "same value"}}},
      {"empty outputs", {{"a", ""}, {"ab", ""}, {"abc", "X"}, {"b", "", "", {{"k", "v"}}}}},
      {"non-ASCII",
       {{"café", "Food"}, {"Zürich", "Place"}, {"東京", "Place", "Tōkyō"}, {"e\xCC\x81", "Mark"}}},
      {"patterns",
       {{"col(o|ou)r", "Color"},
        {"new (york)?", "Place"},
        {"a.c", "Any"},
        {"[abc]x", "Symbol"},
        {"x(y){1,3}", "Count"},
        {"new york", "Place"},
        {"colour", "Color", "British"},
        {"\\(paren\\)", "Escaped"}}},
      {"generated", generated_names(1500)},
  };
  for (Case const& c : cases) {
    TempDir const dir;
    LexiconTables tables(dir.file("d.dom"));
    for (auto const& entry : c.entries) tables.add("literal", entry);
    tables.store().lexicon_cache()["entities_literal"].attributes = {{"input", "literal"}};
    EntryCache const cache = prepared(tables);
    std::unique_ptr<fst::StdVectorFst> const expected = bucket_network(cache);
    std::shared_ptr<fst::StdVectorFst> const actual = direct_network(cache);
    ASSERT_NE(actual, nullptr) << c.name;
    expect_same_network(*expected, *actual, c.name);

    // The table the store builds holds the same network, with its attributes.
    tables.build();
    auto const [attributes, stored] = qor::afst::serialization::get_fsm_attr(
        tables.store().database()->db, "entities_literal");
    EXPECT_EQ(attributes, "input=literal") << c.name;
    ASSERT_NE(stored, nullptr) << c.name;
    expect_same_network(*expected, *stored, c.name);
  }
}

// A pattern whose closure repeats has no list of paths: its table is left to
// the bucket build, which stores what it always did.
TEST(LexiconNetworkTest, RepeatingPatternsGoToTheBucketBuild) {
  std::vector<LexiconEntrySpec> const entries{
      {"ab(c)+", "Repeat"}, {"abc", "Plain"}, {"x", "Other"}};
  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"));
  for (auto const& entry : entries) tables.add("literal", entry);
  EntryCache const cache = prepared(tables);
  EXPECT_EQ(direct_network(cache), nullptr);

  tables.build();
  auto const stored = tables.network("literal");
  ASSERT_NE(stored, nullptr);
  auto const expected = bucket_network(cache);
  EXPECT_EQ(stored->NumStates(), expected->NumStates());
  EXPECT_EQ(arc_count(*stored), arc_count(*expected));
  EXPECT_EQ(transductions_up_to(*stored, 12, " "), transductions_up_to(*expected, 12, " "));
}

}  // namespace
