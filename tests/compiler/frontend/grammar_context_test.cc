/*
 * Tests the thread's grammar context. This covers the lexicon input streams and normalize flag,
 * reading the file name and options from the bound blackboard, and keeping a separate context for
 * each thread. Lexicon lists are applied one after another in the same context, so state carried
 * between calls can be seen. reset_lexicon_input_fn brings the stream back to literal. A bad input
 * value files an error at the line and column given.
 */
#include "compiler/frontend/grammar_context.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "compiler/frontend/diagnostics.h"
#include "support/compiler_blackboard.h"

namespace {

using qor::compiler::get_ctx;
using qor::compiler::get_current_parser_input_stream_type;
using qor::compiler::get_parser_normalize_entry;
using qor::compiler::set_global_lexicon_input_stream_type;
using zentak_test::BoundBlackboard;

TEST(GrammarContextTest, LexiconInputStreams) {
  BoundBlackboard const bound;
  // Starts from a known state: literal stream, normalize off.
  ASSERT_TRUE(qor::compiler::reset_lexicon_input_fn());
  EXPECT_EQ(get_current_parser_input_stream_type(), qor::literal);
  // A list without an "input" pair leaves the stream unchanged.
  EXPECT_TRUE(set_global_lexicon_input_stream_type({{"name", "x"}}, 1, 1));
  EXPECT_EQ(get_current_parser_input_stream_type(), qor::literal);

  // In one context one after the other, so a flag left over from the
  // previous stream would show.
  struct Case {
    char const* input;
    qor::text_stream_type type;
    bool normalize;
  } const cases[] = {
      {"normalized_stem", qor::normalized_stem, true},
      {"stem", qor::stem, false},
      {"head", qor::head, true},
      {"canonical", qor::canonical, false},
      {"component", qor::component, true},
      {"literal", qor::literal, false},
      {"normalized_literal", qor::normalized_literal, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.input);
    // The other pair comes first, so the "input" pair is found even when it is not first in the
    // list.
    EXPECT_TRUE(set_global_lexicon_input_stream_type({{"x", "y"}, {"input", c.input}}, 1, 1));
    EXPECT_EQ(get_current_parser_input_stream_type(), c.type);
    EXPECT_EQ(get_parser_normalize_entry(), c.normalize);
  }
  // A list without "input" keeps the stream of the previous one.
  EXPECT_TRUE(set_global_lexicon_input_stream_type({}, 1, 1));
  EXPECT_EQ(get_current_parser_input_stream_type(), qor::normalized_literal);
  // The statement grammar resets at each lexicon statement.
  EXPECT_TRUE(qor::compiler::reset_lexicon_input_fn());
  EXPECT_EQ(get_current_parser_input_stream_type(), qor::literal);
  EXPECT_FALSE(get_parser_normalize_entry());
  EXPECT_TRUE(bound->error_info->sinks.empty());
}

TEST(GrammarContextTest, UnknownLexiconInputStreamFilesAnErrorAtTheList) {
  BoundBlackboard const bound(nullptr, "lex.zek");
  qor::compiler::reset_lexicon_input_fn();
  EXPECT_FALSE(set_global_lexicon_input_stream_type({{"input", "lemmas"}}, 3, 11));
  EXPECT_EQ(get_current_parser_input_stream_type(), qor::no_stream);
  EXPECT_FALSE(get_parser_normalize_entry());
  auto const& records = bound->error_info->sinks.at("lex.zek");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type, qor::compiler::DiagnosticsInfo::error);
  EXPECT_EQ(records[0].line, 3);
  EXPECT_EQ(records[0].column, 11);
  EXPECT_EQ(records[0].message,
            "Invalid lexicon input type, [ literal, stem, normalized_literal, normalized_stem, "
            "component, head ]");
}

TEST(GrammarContextTest, FlagsComeFromTheBoundBlackboard) {
  // With no blackboard bound, the file name is the placeholder shown and every flag reads false.
  EXPECT_EQ(qor::compiler::get_current_parser_filename(), "finename_notset");
  EXPECT_FALSE(qor::compiler::get_parser_strict());
  EXPECT_FALSE(qor::compiler::use_raw_lexicon_entries());
  {
    // The options JSON turns both flags on; "on" and "yes" both count as true.
    BoundBlackboard const bound(R"({"strict":"on","raw_lexicon_entries":"yes"})", "b.zek");
    EXPECT_EQ(qor::compiler::get_current_parser_filename(), "b.zek");
    EXPECT_TRUE(qor::compiler::get_parser_strict());
    EXPECT_TRUE(qor::compiler::use_raw_lexicon_entries());
    // The file name is read from the blackboard at each call, so a later rename shows at once.
    bound->set_source_filename("c.zek");
    EXPECT_EQ(qor::compiler::get_current_parser_filename(), "c.zek");
  }
  // Once the bound blackboard is out of scope, the flags read false again.
  EXPECT_FALSE(qor::compiler::get_parser_strict());
}

// Each thread has a context of its own, fresh when the thread first uses it.
TEST(GrammarContextThreadsTest, NewThreadStartsFresh) {
  // Adding a message on the main thread first shows that the new thread does not see it.
  get_ctx().diagnostics.add("qr_test_rule", "main thread message");
  BoundBlackboard const bound;
  std::thread([&] {
    qor::compiler::ThreadLocalGrammarContext& ctx = get_ctx();
    EXPECT_EQ(&ctx, qor::compiler::get_ctx_ptr());
    EXPECT_EQ(ctx.diagnostics["qr_test_rule"], nullptr);
    EXPECT_EQ(ctx.get_input_stream_type(), qor::literal);
    EXPECT_FALSE(ctx.normalize_entry);
    EXPECT_EQ(ctx.blackboard, nullptr);
    EXPECT_EQ(ctx.input_start.position(), 1u);
    EXPECT_EQ(qor::compiler::get_current_parser_filename(), "finename_notset");

    ctx.diagnostics.add("qr_thread_rule", "thread message");
    std::string const text = "a\nb";
    ctx.set_input_stream_type(qor::head);
    qor::compiler::SourceIterator start(text.begin());
    ++start;
    ++start;  // past the line break: line 2
    ctx.reset(start, bound.blackboard.get(), nullptr);
    EXPECT_EQ(ctx.get_input_stream_type(), qor::no_stream);
    EXPECT_FALSE(ctx.normalize_entry);
    EXPECT_EQ(ctx.blackboard, bound.blackboard.get());
    EXPECT_EQ(ctx.input_start.position(), 2u);
    EXPECT_EQ(ctx.input_start.base(), text.begin() + 2);
    // The message map survives a reset.
    EXPECT_STREQ(ctx.diagnostics["qr_thread_rule"], "thread message");
    // Unbinds the blackboard before the thread ends, so the thread's context no longer points at
    // the test's blackboard.
    ctx.set_blackboard(nullptr);
  }).join();
  // The main thread's map has its own entry, and the thread's entry never reaches it.
  EXPECT_STREQ(get_ctx().diagnostics["qr_test_rule"], "main thread message");
  EXPECT_EQ(get_ctx().diagnostics["qr_thread_rule"], nullptr);
}

}  // namespace
