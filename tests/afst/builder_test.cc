/*
 * Checks qor::afst::Builder, which keeps a stack of items (roots, their children and a current
 * item), each holding an OpenFst network, plus a lower and an upper symbol table shared by the
 * labels it adds. Each test drives the builder with calls such as open_rule, pushArc, separator
 * and close_rule. It then inspects the stack's shape, the keys the tables hand out and, through
 * transductions or accepted_inputs, what the finished network means. Later tests cover relabelling
 * networks from another builder, saving and reading files, refusing damaged bytes without writing
 * to standard error, stream writing, printing and clear.
 */
#include "afst/builder.h"

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/file.h"
#include "support/network_paths.h"
#include "support/temp_dir.h"

namespace {

using qor::afst::Builder;
using zentak_test::accepted_inputs;
using zentak_test::transductions;

using Strings = std::set<std::string>;

// OpenFst marks a non-final state with the tropical Zero weight, so any other final weight means
// the state is final.
bool is_final(const fst::StdVectorFst& net, int state) {
  return net.Final(state) != fst::StdArc::Weight::Zero();
}

TEST(BuilderTest, StartsWithOneRootAndTheEpsilonSymbols) {
  Builder builder;
  ASSERT_EQ(builder.roots.size(), 1u);
  EXPECT_EQ(builder.current, builder.roots[0].get());
  fst::StdVectorFst const& net = *builder.current->network;
  // A fresh builder's root network is a single start state that is not final, so it accepts
  // nothing yet.
  EXPECT_EQ(net.NumStates(), 1);
  EXPECT_EQ(net.Start(), 0);
  EXPECT_FALSE(is_final(net, 0));
  // Both tables start with eps at key 0 and EPS at key 1, so the first label a test adds gets key
  // 2.
  for (auto const* table : {builder.lower_table.get(), builder.upper_table.get()}) {
    EXPECT_EQ(table->NumSymbols(), 2u);
    EXPECT_EQ(table->Find("eps"), 0);
    EXPECT_EQ(table->Find("EPS"), 1);
  }
  EXPECT_EQ(builder.lower_table->Name(), "lower");
  EXPECT_EQ(builder.upper_table->Name(), "upper");
}

// One pushArc inside a rule gives the path 0 -a:b-> 1, with only state 1 final.
TEST(BuilderTest, RuleWithOneArc) {
  Builder builder;
  builder.open_rule();
  builder.pushArc("a", "b");
  builder.close_rule();
  ASSERT_EQ(builder.roots[0]->children.size(), 1u);
  fst::StdVectorFst const& rule = *builder.roots[0]->children[0]->network;
  ASSERT_EQ(rule.NumStates(), 2);
  ASSERT_EQ(rule.NumArcs(0), 1u);
  fst::ArcIterator<fst::StdVectorFst> arc(rule, 0);
  // "a" is the first new lower symbol and "b" the first new upper one, so both labels are 2 even
  // though their texts differ.
  EXPECT_EQ(arc.Value().ilabel, 2);
  EXPECT_EQ(arc.Value().olabel, 2);
  EXPECT_EQ(arc.Value().nextstate, 1);
  EXPECT_TRUE(is_final(rule, 1));
  EXPECT_FALSE(is_final(rule, 0));
  EXPECT_EQ(builder.lower_table->Find("a"), 2);
  EXPECT_EQ(builder.upper_table->Find("b"), 2);
}

TEST(BuilderTest, TablesAssignKeysIndependently) {
  Builder builder;
  builder.open_rule();
  builder.pushArc("y", "x");
  builder.pushArc("x");
  // With one argument pushArc puts the same text on both sides. "x" already holds upper key 2, but
  // in the lower table "y" took key 2, so "x" gets key 3 there.
  EXPECT_EQ(builder.upper_table->Find("x"), 2);
  EXPECT_EQ(builder.lower_table->Find("x"), 3);
  // push_lable adds to both tables and the other two calls add to one table each. So "z" gets
  // lower 4 and upper 3, "u" only upper 4, and "l" lower 5.
  builder.push_lable("z");
  builder.push_upper_lable("u");
  builder.push_lower_lable("l");
  EXPECT_EQ(builder.lower_table->Find("z"), 4);
  EXPECT_EQ(builder.upper_table->Find("z"), 3);
  EXPECT_EQ(builder.upper_table->Find("u"), 4);
  EXPECT_EQ(builder.lower_table->Find("u"), fst::kNoSymbol);
  EXPECT_EQ(builder.lower_table->Find("l"), 5);
  // The lower table still holds six symbols (eps, EPS, y, x, z, l), so addEpsilon adds none.
  builder.addEpsilon();
  EXPECT_EQ(builder.lower_table->NumSymbols(), 6u);
}

TEST(BuilderTest, PopOnTheRootThrows) {
  Builder builder;
  try {
    builder.pop();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    // The message is matched exactly, spelling included.
    EXPECT_STREQ(e.what(), "AFST Builder fatal error:To many pops.");
  }
}

TEST(BuilderTest, ReadOnlyTablesRefuseUnknownSymbolsWithoutChangingTheNetwork) {
  Builder builder;
  builder.open_rule();
  builder.pushArc("a");
  builder.set_read_only_tables(true);
  // The state count is recorded so the test can show that a refused label leaves no half-added
  // state behind.
  int const states = builder.current->network->NumStates();

  EXPECT_THAT([&] { builder.pushArc("q", "eps"); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                  "ERROR: afst:builder::pushArc (lower) table is read only and label is not "
                  "found[q]")));
  EXPECT_THAT([&] { builder.pushArc("a", "q"); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                  "ERROR: afst:builder::pushArc (upper) table is read only and label is not "
                  "found[q]")));
  EXPECT_EQ(builder.current->network->NumStates(), states);

  builder.pushArc("a", "eps");
  // pushUtf8Arc still accepts the unknown "q" while the tables are read only, giving it lower key
  // 3. The rule therefore reads a, a, q and writes only the first a.
  builder.pushUtf8Arc("q", "eps");
  EXPECT_EQ(builder.lower_table->Find("q"), 3);
  builder.close_rule();
  builder.setProperties();
  EXPECT_EQ(transductions(*builder.current->network), (Strings{"aaq:a"}));
}

TEST(BuilderTest, UnknownUnorderedModeChangesNothing) {
  Builder builder;
  builder.open_rule();
  builder.open_group();
  builder.pushArc("a");
  {
    qor::afst::stack_item* const member = builder.current;
    // An unknown mode name leaves the current item, the parent's separator type and its child
    // count as they were.
    builder.unordered_separator("sideways");
    EXPECT_EQ(builder.current, member);
    EXPECT_EQ(member->parent->_separator_type, "");
    EXPECT_EQ(member->parent->children.size(), 1u);
  }
  builder.unordered_separator("shortest");
  // A known mode records "unordered:" plus its name and opens a second member, which becomes
  // current.
  EXPECT_EQ(builder.current->parent->_separator_type, "unordered:shortest");
  EXPECT_EQ(builder.current->parent->children.size(), 2u);
}

TEST(BuilderTest, MergeTablesStopsAtTheFirstMissingKey) {
  fst::SymbolTable source;
  source.AddSymbol("eps", 0);
  source.AddSymbol("EPS", 1);
  source.AddSymbol("a", 2);
  source.AddSymbol("e", 5);
  fst::SymbolTable target;
  target.AddSymbol("eps");
  target.AddSymbol("z");
  target.AddSymbol("a");
  // The target holds eps 0, z 1 and a 2. So EPS is added at 3 and a maps to 2. Source key 3 is
  // absent because "e" sits at 5, so merging ends there and "e" is never copied.
  auto const pairs = qor::afst::merge_tables(&target, &source);
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 0}, {1, 3}, {2, 2}}));
  EXPECT_EQ(target.Find("e"), fst::kNoSymbol);
}

// A union separator right after a group finds the (empty) continuation
// current: the continuation goes, and the separator applies to its parent.
TEST(BuilderTest, SeparatorAfterAnEmptyContinuationAppliesToItsParent) {
  Builder builder;
  builder.open_rule();
  builder.open_group();
  builder.pushArc("a");
  builder.close_group("");
  qor::afst::stack_item* const rule = builder.current->parent;
  // close_group leaves an empty concatenation continuation as the current item.
  ASSERT_TRUE(builder.current->is_concat_group);
  qor::afst::stack_item* const root = rule->parent;

  builder.separator("union");
  EXPECT_EQ(rule->children.size(), 0u);
  // Dropping the continuation makes the rule's last state final, so the rule ends after the group.
  EXPECT_TRUE(is_final(*rule->network, rule->network->NumStates() - 1));
  EXPECT_EQ(root->_separator_type, "union");
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(builder.current, root->children[1].get());
}

TEST(BuilderTest, SwapExchangesTheMembersOfATwoMemberGroupOnly) {
  Builder builder;
  builder.open_rule();
  builder.open_group();
  builder.pushArc("a");
  builder.separator("union");
  builder.pushArc("b");
  qor::afst::stack_item* const second = builder.current;
  qor::afst::stack_item* const group = second->parent;
  qor::afst::stack_item* const first = group->children[0].get();
  // With exactly two members, swap exchanges their order but current stays on the same item.
  builder.swap();
  EXPECT_EQ(builder.current, second);
  EXPECT_EQ(group->children[0].get(), second);
  EXPECT_EQ(group->children[1].get(), first);

  builder.separator("union");
  // A third member is added, and the copy is used to show that swap then leaves the order
  // untouched.
  auto const three = group->children;
  builder.swap();
  EXPECT_EQ(group->children, three);
}

// setProperties sorts the arcs, so OpenFst's input-label-sorted property is
// true rather than merely claimed.
TEST(BuilderTest, SetPropertiesSortsArcs) {
  Builder builder;
  builder.open_rule();
  builder.pushArc("b");
  // Labels arrive out of key order: b gets 2 through pushArc, then a gets 3 and c gets 4 through
  // addArc.
  builder.addArc(0, 1, "a", "a");
  builder.addArc(0, 1, "c", "c");
  builder.setProperties();
  fst::StdVectorFst const& net = *builder.current->network;
  std::vector<int> labels;
  for (fst::ArcIterator<fst::StdVectorFst> arc(net, 0); !arc.Done(); arc.Next()) {
    labels.push_back(arc.Value().ilabel);
  }
  EXPECT_EQ(labels, (std::vector<int>{2, 3, 4}));
  // With test set to false, Properties reports only the stored bits, so this checks that the bit
  // was set.
  EXPECT_EQ(net.Properties(fst::kILabelSorted, false), fst::kILabelSorted);
  EXPECT_EQ(net.Properties(fst::kAcceptor, false), 0u);
  EXPECT_EQ(net.InputSymbols()->Find("c"), 4);
  // State 7 does not exist in the rule, so addArc refuses it.
  EXPECT_THROW(builder.addArc(0, 7, "a", "a"), std::runtime_error);
}

// A network from another builder keeps its meaning: its labels move to this
// builder's keys, while numeric labels outside its tables pass unchanged.
TEST(BuilderTest, PushNetworkRelabelsIntoTheBuilderTables) {
  Builder other;
  other.open_rule();
  other.pushArc("b", "y");
  // This arc's input is far outside the lower table's keys and its output is eps.
  other.pushArcIDs(0x80000000L, 0);
  other.close_rule();
  std::shared_ptr<fst::StdVectorFst> net = other.simple_copy();

  Builder builder;
  builder.open_rule();
  builder.pushArc("a", "x");
  builder.close_rule();
  qor::afst::stack_item* const item = builder.push_network(net);
  EXPECT_EQ(builder.current, item);
  EXPECT_EQ(item->network, net);
  EXPECT_EQ(item->parent, builder.roots[0].get());
  // Here "a" took lower key 2 first, so the pushed network's "b" is moved to key 3.
  EXPECT_EQ(builder.lower_table->Find("b"), 3);
  builder.setProperties();
  // The foreign numeric label prints as its raw number, showing it passed through relabelling
  // unchanged.
  EXPECT_EQ(transductions(*net, " "), (Strings{"b <-2147483648>:y"}));

  auto bare = std::make_shared<fst::StdVectorFst>();
  // A freshly made network without tables or states is refused by throwing.
  EXPECT_THROW(builder.push_network(bare), std::runtime_error);
}

TEST(BuilderTest, SaveAndReadFiles) {
  zentak_test::TempDir dir;
  std::string const path = dir.file("net.fst");
  Builder builder;
  builder.open_rule();
  builder.pushArc("a", "x");
  builder.pushArc("b", "eps");
  builder.close_rule();
  builder.setProperties();
  builder.save(path);

  Builder reader;
  // The reader already holds "zz" at lower key 2, so reading must relabel the saved "a" to key 3.
  reader.push_lable("zz");
  reader.read(path);
  EXPECT_EQ(reader.lower_table->Find("a"), 3);
  reader.setProperties();
  EXPECT_EQ(transductions(*reader.current->network), (Strings{"ab:x"}));

  // A missing file makes read_fst return false, while read throws with the path in its message.
  EXPECT_FALSE(reader.read_fst(dir.file("missing.fst")));
  EXPECT_THAT([&] { reader.read(dir.file("missing.fst")); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StrEq("Could not read from stream. [" + dir.file("missing.fst") + "]")));
  std::string const bad_path = dir.file("no-such-folder/net.fst");
  // save throws when the target folder does not exist.
  EXPECT_THAT([&] { builder.save(bad_path); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StrEq("Could not save the " + bad_path + ".")));
}

// A damaged file is refused before OpenFst parses it: OpenFst would trust a
// damaged count (reserving room for it) or a damaged arc target, and its
// header reader would print to standard error.
TEST(BuilderTest, DamagedFilesAreNotRead) {
  zentak_test::TempDir dir;
  Builder builder;
  builder.open_rule();
  builder.pushArc("a", "x");
  builder.pushArc("b", "eps");
  builder.close_rule();
  builder.setProperties();
  std::string const good_path = dir.file("good.fst");
  builder.save(good_path);
  std::string const good = qor::file::load(good_path.c_str());

  // The state count follows the magic number, the type and arc type texts,
  // the version, the flags, the properties and the start state.
  size_t const state_count_offset = 4 + (4 + 6) + (4 + 8) + 4 + 4 + 8 + 8;
  std::string huge_state_count = good;
  // This is 2 to the power 40 states, far beyond the bytes that follow.
  int64_t const huge = int64_t{1} << 40;
  std::memcpy(&huge_state_count[state_count_offset], &huge, sizeof huge);
  // The last state takes 12 bytes; the last arc's target precedes them.
  std::string bad_target = good;
  // The last arc is pointed at state 9, which the saved network does not have.
  bad_target[bad_target.size() - 16] = 9;
  // The five cases are text that is not a network, a truncated file, a huge state count, a bad arc
  // target and an empty file.
  std::string const damaged[] = {"not a transducer", good.substr(0, good.size() - 5),
                                 huge_state_count, bad_target, ""};

  // Standard error is captured so the test can prove that refusing each file prints nothing.
  testing::internal::CaptureStderr();
  for (const std::string& bytes : damaged) {
    std::string const path = dir.write("damaged.fst", bytes);
    Builder reader;
    EXPECT_FALSE(reader.read_fst(path)) << bytes.size();
    // A refused read must leave the reader's stack as a fresh builder has it.
    EXPECT_EQ(reader.current, reader.roots[0].get()) << bytes.size();
    EXPECT_TRUE(reader.roots[0]->children.empty()) << bytes.size();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// OpenFst's vector reader ignores the header's "aligned" flag (only other
// formats pad their data), so the layout check must not skip padding for it
// either: checking other bytes than OpenFst reads let a damaged arc count
// through, and OpenFst reserved gigabytes for it.
TEST(BuilderTest, TheAlignedFlagDoesNotMoveTheLayout) {
  zentak_test::TempDir dir;
  Builder builder;
  builder.open_rule();
  builder.pushArc("a", "x");
  builder.close_rule();
  builder.setProperties();
  builder.save(dir.file("plain.fst"));
  std::string flagged = qor::file::load(dir.file("plain.fst").c_str());
  // That works out to 4 + 10 + 12 + 4 = 30. Setting bit 0x4 there raises the aligned flag and
  // changes no other byte.
  size_t const flags_offset = 4 + (4 + 6) + (4 + 8) + 4;
  flagged[flags_offset] = static_cast<char>(flagged[flags_offset] | 0x4);

  Builder reader;
  // The flagged file must still read, and mean the same a:x.
  ASSERT_TRUE(reader.read_fst(dir.write("flagged.fst", flagged)));
  EXPECT_EQ(transductions(*reader.current->network), (Strings{"a:x"}));
}

TEST(BuilderTest, StreamWriteBuildsTheNetworkFirst) {
  Builder builder;
  builder.open_rule();
  builder.pushArc("a");
  builder.close_rule();
  builder.open_rule();
  builder.pushArc("a");
  builder.close_rule();
  // Two identical rules are joined by applyUnion. write must build the final network before
  // serialising it, so the read copy reflects the union.
  builder.applyUnion(0);
  std::ostringstream bytes;
  builder.write(bytes);

  std::istringstream in(bytes.str());
  // The options only give the stream a source name, which OpenFst uses in its messages.
  std::unique_ptr<fst::StdVectorFst> read(fst::StdVectorFst::Read(in, fst::FstReadOptions("t")));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->NumStates(), 2);  // the two identical rules became one path
  EXPECT_EQ(accepted_inputs(*read), (Strings{"a"}));
  EXPECT_EQ(read->InputSymbols()->Name(), "lower");
  EXPECT_EQ(read->OutputSymbols()->Name(), "upper");
}

TEST(BuilderTest, PrintsTablesAndStack) {
  Builder builder;
  builder.open_rule();
  builder.pushArc("a", "b");
  testing::internal::CaptureStdout();
  builder.print_lower("lower:");
  builder.print_stack_item(0, builder.roots[0]);
  std::string const out = testing::internal::GetCapturedStdout();
  // Each table line shows two numbers and the text, in key order from eps onward.
  EXPECT_THAT(out, testing::StartsWith("lower:\n0:0=eps\n1:1=EPS\n2:2=a\n"));
  EXPECT_THAT(out, testing::HasSubstr("_separator_type: group_size:1\n  "));

  testing::internal::CaptureStdout();
  builder.print_stack("named point");
  // print_stack with this name writes nothing at all to standard output.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A network holds the tables as they were when it was given them: symbols
// added to the builder later reach it only when the tables are given again.
TEST(BuilderTest, NetworksKeepASnapshotOfTheTables) {
  Builder builder;
  // newNetwork gives the network the tables as they stand now, and later additions do not reach
  // it.
  std::shared_ptr<fst::StdVectorFst> const early = builder.newNetwork();
  builder.push_lable("later");
  EXPECT_EQ(early->InputSymbols()->Find("later"), fst::kNoSymbol);
  EXPECT_EQ(early->OutputSymbols()->Find("later"), fst::kNoSymbol);
  EXPECT_EQ(builder.newNetwork()->InputSymbols()->Find("later"), 2);

  builder.open_rule();
  std::shared_ptr<fst::StdVectorFst> const rule = builder.simple_copy();
  builder.push_lower_lable("last");
  EXPECT_EQ(rule->InputSymbols()->Find("last"), fst::kNoSymbol);
  // setProperties hands the current tables to the rule again, so "last" (lower key 3, after
  // "later" at 2) becomes visible through the earlier copy.
  builder.setProperties();
  EXPECT_EQ(rule->InputSymbols()->Find("last"), 3);
}

TEST(BuilderTest, ClearStartsOverWithNewTables) {
  Builder builder;
  builder.open_rule();
  builder.pushArc("a");
  std::shared_ptr<fst::SymbolTable> const old_lower = builder.lower_table;
  builder.set_read_only_tables(true);
  // clear replaces the table objects rather than emptying them. The old lower table keeps "a", the
  // new one returns to its two symbols, and the read-only setting survives.
  builder.clear();
  EXPECT_EQ(builder.roots.size(), 1u);
  EXPECT_TRUE(builder.roots[0]->children.empty());
  EXPECT_NE(builder.lower_table, old_lower);
  EXPECT_EQ(old_lower->Find("a"), 2);
  EXPECT_EQ(builder.lower_table->NumSymbols(), 2u);
  EXPECT_TRUE(builder.read_only_tables);
}

}  // namespace
