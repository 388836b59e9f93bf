/*
 * Tests replace_rule_ids on small transducers. chain builds a one-path net whose arc input labels
 * are symbol keys. The call rewrites each label whose input-symbol text reads as a hex label.
 * labels reads the arcs back, so the new labels, the returned set and the untouched symbol texts
 * can be compared.
 */
#include "compiler/builder/label_replacement.h"

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "afst/builder.h"
#include "foundation/exception.h"

namespace {

using qor::compiler::replace_rule_ids;

// A chain of one arc per label, with `symbols` as its input table.
fst::StdVectorFst chain(std::vector<std::uint32_t> const& labels,
                        fst::SymbolTable const& symbols) {
  // Makes state 0 the start, then adds one state per label with an arc from the state before it.
  // Every output label is 0 and the last state is final, so an empty list gives a single final
  // start state.
  fst::StdVectorFst net;
  net.SetStart(net.AddState());
  for (std::uint32_t label : labels) {
    int const next = net.AddState();
    net.AddArc(next - 1, fst::StdArc(static_cast<int>(label), 0, fst::TropicalWeight::One(), next));
  }
  net.SetFinal(net.NumStates() - 1, fst::TropicalWeight::One());
  net.SetInputSymbols(&symbols);
  return net;
}

// Collects input labels state by state, in arc order; for a chain this is the order of the list
// given to chain.
std::vector<std::uint32_t> labels(fst::StdVectorFst const& net) {
  std::vector<std::uint32_t> out;
  for (int s = 0; s < net.NumStates(); ++s) {
    for (fst::ArcIterator<fst::StdVectorFst> arc(net, s); !arc.Done(); arc.Next()) {
      out.push_back(static_cast<std::uint32_t>(arc.Value().ilabel));
    }
  }
  return out;
}

TEST(LabelReplacementTest, SymbolTextsBecomeLabels) {
  fst::SymbolTable symbols("lower");
  for (char const* text : {"eps", "EPS", "0x10000001", "0x2000001a", "@k=v", "0x50000000@a=b",
                           "0x80000000", "0xa0000000+x", "0x", "0x1234567890"}) {
    symbols.AddSymbol(text);
  }
  // Key 7 holds the property text; 0x90000000 is a raw label with no text.
  fst::StdVectorFst net = chain({2, 3, 4, 5, 6, 7, 0x90000000, 8, 9, 0}, symbols);
  // Traced by key: the pure hex texts of keys 2, 3 and 6 replace the label with their value and
  // are returned. The texts of keys 5 and 7, which have a suffix after the hex, OR that prefix
  // with the key: 0x50000000 and 5 give 0x50000005, and these are not returned. Key 4, the raw
  // 0x90000000, keys 8 and 9, and epsilon 0 stay.
  std::set<std::uint32_t> const written = replace_rule_ids(net);
  EXPECT_EQ(labels(net), (std::vector<std::uint32_t>{0x10000001, 0x2000001A, 4, 0x50000005,
                                                      0x80000000, 0xA0000007, 0x90000000,
                                                      // no number: not a label text
                                                      8, 9, 0}));
  EXPECT_EQ(written, (std::set<std::uint32_t>{0x10000001, 0x2000001A, 0x80000000}));
  // Only the arcs change; the symbol texts stay as they were.
  EXPECT_EQ(net.InputSymbols()->Find(7), "0xa0000000+x");
  EXPECT_EQ(net.InputSymbols()->Find(5), "0x50000000@a=b");
}

// The builder's glue between the members of unordered groups has its final
// value already.
TEST(LabelReplacementTest, RawLabelsStay) {
  qor::afst::Builder builder;
  builder.open_rule();
  builder.pushArcIDs(0x80000000L, 0);
  builder.pushArcIDs(0x90000000L, 0);
  builder.close_rule();
  fst::StdVectorFst& net = *builder.build(true);
  std::vector<std::uint32_t> const before = labels(net);
  // The call writes no label, so it returns an empty set and the arcs keep the values the builder
  // gave them.
  EXPECT_TRUE(replace_rule_ids(net).empty());
  EXPECT_EQ(labels(net), before);
  EXPECT_EQ(before, (std::vector<std::uint32_t>{0x80000000, 0x90000000}));
}

// A symbol key that a label carries must fit below the kind bits.
TEST(LabelReplacementTest, KeysBeyondTheLabelEncodingAreRefused) {
  for (char const* text : {"0xa0000000+x", "0x50000000@k=v", "@k=v"}) {
    fst::SymbolTable symbols("lower");
    symbols.AddSymbol("eps");
    // Key 0x1000000 is one past the largest 24-bit value, so a label carrying it is refused;
    // 0xFFFFFF, the largest that fits, is accepted below.
    symbols.AddSymbol(text, 0x1000000);
    fst::StdVectorFst net = chain({0x1000000}, symbols);
    EXPECT_THROW(replace_rule_ids(net), qor::FatalException) << text;
    symbols.AddSymbol(std::string(text) + "y", 0xFFFFFF);
    fst::StdVectorFst fits = chain({0xFFFFFF}, symbols);
    EXPECT_NO_THROW(replace_rule_ids(fits)) << text;
  }
}

TEST(LabelReplacementTest, WithoutInputSymbolsNothingChanges) {
  fst::StdVectorFst net;
  net.SetStart(net.AddState());
  // With no input symbols set, the call finds no texts: label 2 stays and the returned set is
  // empty.
  net.AddArc(0, fst::StdArc(2, 0, fst::TropicalWeight::One(), 0));
  EXPECT_TRUE(replace_rule_ids(net).empty());
  EXPECT_EQ(labels(net), (std::vector<std::uint32_t>{2}));
}

}  // namespace
