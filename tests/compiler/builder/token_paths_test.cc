// The token encoder a build writes: its paths symbol by symbol, its ids, and
// what later builds over the same files keep.

#include "compiler/builder/token_paths.h"

#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/builder.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"
#include "support/ast_builder.h"
#include "support/encoder_paths.h"
#include "support/store_build.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the tree builders
using Paths = std::set<std::string>;
using ::testing::Contains;
using ::testing::Field;
using ::testing::Not;

// One fresh build of one rule over `tokens` (the tokens in order, ids from
// 1); the encoder's paths.
Paths encoder_of(TempDir const& dir, ast::RuleElements tokens) {
  std::string const dom = dir.file("t.dom");
  StoreBuild build(dom);
  build.source(dir.file("t.zek"), root({rule(cap(std::move(tokens), "X"), 1)}));
  build.finish();
  return encoder_paths(dom);
}

TEST(TokenPathsTest, SymbolsOfEachConstraintInOrder) {
  struct Case {
    char const* name;
    ast::RuleToken token;
    Paths paths;
  } const cases[] = {
      {"literal and property", tok().lit("house").prop("nf"),
       {"U+EF01 h o u s e U+EF07 [U+EF04 nf] [U+EF00 1]"}},
      {"length", tok().len(2), {"[U+EF09 U+0002] [U+EF00 1]"}},
      {"length range", tok().len(2, 5), {"[U+EF09 U+0002 U+0005] [U+EF00 1]"}},
      {"known part of speech", tok().pos_("Nn"), {"[U+EF08 U+0020] [U+EF00 1]"}},
      {"unknown part of speech", tok().pos_("Xyz"), {"U+EF03 X y z U+EF07 [U+EF00 1]"}},
      {"properties in byte order", tok().prop("b").prop("a"),
       {"[U+EF04 a] [U+EF04 b] [U+EF00 1]"}},
      {"every part",
       tok().comp("d").comp("c").head_("h").prop("p").pos_("Nn").stem_("s").lit("l").len(3),
       {"[U+EF09 U+0003] U+EF01 l U+EF07 U+EF02 s U+EF07 [U+EF08 U+0020] [U+EF04 p] "
        "U+EF06 h U+EF07 U+EF05 c U+EF07 U+EF05 d U+EF07 [U+EF00 1]"}},
      {"any character", tok().lit("a."), {"U+EF01 a ?? U+EF07 [U+EF00 1]"}},
      {"alternatives", tok().lit("(a|bc)"),
       {"U+EF01 a U+EF07 [U+EF00 1]", "U+EF01 b c U+EF07 [U+EF00 1]"}},
  };
  TempDir const dir;
  for (Case const& c : cases) {
    EXPECT_EQ(encoder_of(dir, {c.token}), c.paths) << c.name;
  }
}

TEST(TokenPathsTest, IdsInDecimalAndOnePathPerConstraint) {
  TempDir const dir;
  ast::RuleElements tokens;
  for (char c = 'a'; c <= 'l'; ++c) tokens.push_back(tok(std::string(1, c)));
  tokens.push_back(tok("a"));  // the same constraint again
  Paths const paths = encoder_of(dir, tokens);
  EXPECT_EQ(paths.size(), 12u);
  EXPECT_THAT(paths, Contains("U+EF01 l U+EF07 [U+EF00 12]"));
}

TEST(TokenPathsTest, AnyTokenHasAnIdButNoPath) {
  TempDir const dir;
  std::string const dom = dir.file("t.dom");
  StoreBuild build(dom);
  build.source(dir.file("t.zek"), root({rule(cap({tok().rep("+")}, "X"), 1)}));
  EXPECT_EQ(build.store().get_id(tok()), 1u);
  build.finish();
  EXPECT_THAT(store_rows(dom), Not(Contains(Field(&StoreRow::key,
                                                  qor::compiler::domain_file::kTokenEncoder))));

  // Beside a constrained token only that one has a path.
  EXPECT_EQ(encoder_of(dir, {tok(), tok("a")}), Paths{"U+EF01 a U+EF07 [U+EF00 2]"});
}

// A constraint in two rules, and in the rules of a later build over the same
// files: one id, one path, and the paths of earlier builds stay.
TEST(TokenPathsTest, LaterBuildsKeepIdsAndPaths) {
  TempDir const dir;
  std::string const dom = dir.file("t.dom");
  {
    StoreBuild build(dom);
    build.source(dir.file("a.zek"), root({rule(cap({tok("a")}, "X"), 1),
                                         rule(cap({tok("a"), tok("b")}, "Y"), 2)}));
    build.finish();
  }
  Paths const first{"U+EF01 a U+EF07 [U+EF00 1]", "U+EF01 b U+EF07 [U+EF00 2]"};
  EXPECT_EQ(encoder_paths(dom), first);
  {
    StoreBuild build(dom, false);
    build.source(dir.file("a.zek"), root({rule(cap({tok("a")}, "X"), 1),
                                         rule(cap({tok("a"), tok("b")}, "Y"), 2)}));
    build.finish();
  }
  EXPECT_EQ(encoder_paths(dom), first);
  {
    StoreBuild build(dom, false);
    build.source(dir.file("b.zek"), root({rule(cap({tok("c"), tok("a")}, "Z"), 1)}));
    EXPECT_EQ(build.store().get_id(tok("a")), 1u);
    build.finish();
  }
  Paths with_c = first;
  with_c.insert("U+EF01 c U+EF07 [U+EF00 3]");
  EXPECT_EQ(encoder_paths(dom), with_c);
}

TEST(TokenPathsTest, PushIdAndTheAnyToken) {
  qor::afst::Builder encoder;
  EXPECT_FALSE(qor::compiler::push_token_path(encoder, tok().rep("*"), 4));
  EXPECT_TRUE(encoder.roots.front()->children.empty());
  encoder.open_rule();
  qor::compiler::push_id(encoder, 4096);
  encoder.close_rule();
  EXPECT_EQ(encoder_paths(*encoder.build(true)), Paths{"[U+EF00 4096]"});
}

// Paths that share states with those that stay: only the dropped ids' go,
// with every symbol that only they used, and what stays is minimal.
TEST(TokenPathsTest, DroppedPathsLeaveNothingBehind) {
  qor::afst::Builder encoder;
  ASSERT_TRUE(qor::compiler::push_token_path(encoder, tok("ab"), 1));
  ASSERT_TRUE(qor::compiler::push_token_path(encoder, tok("ac"), 2));
  ASSERT_TRUE(qor::compiler::push_token_path(encoder, tok("(x|ab)"), 3));
  encoder.current = encoder.roots.front()->children.back().get();
  encoder.applyUnion(0);
  fst::StdVectorFst network(*encoder.build(true));
  ASSERT_EQ(encoder_paths(network).size(), 4u);

  qor::compiler::drop_token_paths(network, {2, 3, 9});
  EXPECT_EQ(encoder_paths(network), Paths{"U+EF01 a b U+EF07 [U+EF00 1]"});
  std::set<std::string> symbols;
  for (int key = 2; !network.InputSymbols()->Find(key).empty(); ++key) {
    symbols.insert(encoder_symbol(network.InputSymbols()->Find(key)));
  }
  EXPECT_EQ(symbols, (std::set<std::string>{"U+EF01", "a", "b", "U+EF07", "[U+EF00 1]"}));
  EXPECT_EQ(network.NumStates(), 6);

  qor::compiler::drop_token_paths(network, {1});
  EXPECT_EQ(network.Start(), fst::kNoStateId);
}

TEST(TokenPathsTest, LengthInTheSurrogateRange) {
  qor::afst::Builder encoder;
  EXPECT_THROW(qor::compiler::push_token_path(encoder, tok().len(-10000), 1),
               qor::FatalException);
}

}  // namespace
