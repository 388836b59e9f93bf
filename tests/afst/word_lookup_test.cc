#include "afst/word_lookup.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "afst/afst.h"
#include "afst/builder.h"
#include "afst/lexicon_source.h"
#include "afst/text_input.h"
#include "afst/vector_fst_format.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "support/epsilon_chains.h"

namespace {

using qor::afst::AFst;
using qor::afst::WordLookup;
using Readings = std::vector<std::string>;
using Matches = std::vector<std::pair<int, std::string>>;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

std::shared_ptr<AFst> lexicon(const std::vector<std::string>& lines) {
  return std::make_shared<AFst>(qor::afst::build_lexicon(lines));
}

Matches prefixes(const WordLookup& lookup, const std::string& text) {
  return lookup.up(text.data(), text.data() + text.size(), WordLookup::end_on_space{});
}

// The "[AFST]" debug messages of the runtime logged since the last call.
std::vector<std::string> take_walk_messages() {
  static std::vector<std::string>* messages = new std::vector<std::string>();
  static bool const added = qor::wlog::add_logger(
      {qor::wlog::kRuntime, qor::wlog::kDebug, [](unsigned short, char const* message) {
         if (std::strncmp(message, "[AFST]", 6) == 0) messages->push_back(message);
       }});
  EXPECT_TRUE(added);
  std::vector<std::string> taken;
  taken.swap(*messages);
  return taken;
}

TEST(WordLookupTest, ReadingsComeSortedAndOnce) {
  WordLookup lookup(lexicon({"haus:haus[+Verb]", "haus:haus[+Nn]", "haus:haus[+Nn]",
                             "regex:hau[:lower:]:haus[+Nn]", "haus:haus[+Adj]", "hausen"}),
                    nullptr);
  EXPECT_EQ(lookup.type(), 1);
  EXPECT_THAT(lookup.up("haus"), ElementsAre("haus+Adj", "haus+Nn", "haus+Verb"));
  EXPECT_THAT(lookup.up("hauz"), ElementsAre("haus+Nn"));
  EXPECT_THAT(lookup.up("hausen"), ElementsAre("hausen"));
  for (const char* word : {"hau", "hausx", "Haus", ""}) {
    EXPECT_THAT(lookup.up(word), IsEmpty()) << word;
  }
  // The collector starts empty again after each call.
  EXPECT_THAT(lookup.up("haus"), ElementsAre("haus+Adj", "haus+Nn", "haus+Verb"));
}

// A reading that ends where another goes on through an arc that reads
// nothing, after states of one arc and a state of several: both are found,
// by either lookup.
TEST(WordLookupTest, ReadingEndsWhereAnotherGoesOnWithoutReading) {
  WordLookup lookup(lexicon({"abcd:abcd", "abcd:abcd[+N]", "abce:abce"}), nullptr);
  EXPECT_THAT(lookup.up("abcd"), ElementsAre("abcd", "abcd+N"));
  EXPECT_THAT(prefixes(lookup, "abcd e"), ElementsAre(Pair(4, "abcd"), Pair(4, "abcd+N")));
}

TEST(WordLookupTest, ConverterRewritesTheWord) {
  auto const afst = lexicon({"\xC3\xA4pfel:apfel[+Nn]"});
  WordLookup plain(afst, nullptr);
  WordLookup lower(afst, qor::afst::get_lowercase_converter());
  EXPECT_THAT(plain.up("\xC3\x84PFEL"), IsEmpty());
  EXPECT_THAT(lower.up("\xC3\x84PFEL"), ElementsAre("apfel+Nn"));
}

TEST(WordLookupTest, SpecialOutputs) {
  WordLookup lookup(lexicon({"regex:[:digit:][:digit:]:[input][+Num]", "regex:ab:x[input]",
                             "regex:a.:[input][+Any]", "cd"}),
                    nullptr);
  EXPECT_THAT(lookup.up("42"), ElementsAre("42+Num"));
  EXPECT_THAT(lookup.up("ab"), ElementsAre("ab+Any", "x"));
  EXPECT_THAT(lookup.up("cd"), ElementsAre("cd"));
}

TEST(WordLookupTest, WildcardsAndClasses) {
  WordLookup lookup(lexicon({"regex:a.:[input][+Any]", "regex:[:digit:]:[input][+Num]",
                             "regex:[:#x-z#:]:[input][+Xyz]"}),
                    nullptr);
  EXPECT_THAT(lookup.up("a\xC3\xA9"), ElementsAre("a\xC3\xA9+Any"));
  EXPECT_THAT(lookup.up("a "), IsEmpty());
  EXPECT_THAT(lookup.up("7"), ElementsAre("7+Num"));
  EXPECT_THAT(lookup.up("y"), ElementsAre("y+Xyz"));
  // A class symbol stands for its class only, never for its own first
  // character.
  EXPECT_THAT(lookup.up(":"), IsEmpty());
}

// A literal input symbol of several characters matches only text that spells
// all of it, and "in" repeats all of it.
TEST(WordLookupTest, LongerLiteralsMatchWhole) {
  WordLookup lookup(lexicon({"regex:x[abc]y:[input][+T]", "regex:z[\xC3\xA4\xC3\xB6]",
                             "regex:[abcdef]x:y"}),
                    nullptr);
  EXPECT_THAT(lookup.up("xabcy"), ElementsAre("xabcy+T"));
  for (const char* word : {"xay", "xaby", "xabc", "xabcdy"}) {
    EXPECT_THAT(lookup.up(word), IsEmpty()) << word;
  }
  EXPECT_THAT(lookup.up("z\xC3\xA4\xC3\xB6"), ElementsAre("z\xC3\xA4\xC3\xB6"));
  EXPECT_THAT(lookup.up("z\xC3\xA4"), IsEmpty());
  // The prefix lookup reads literals of any length the same way.
  EXPECT_THAT(prefixes(lookup, "abcdefx y"), ElementsAre(Matches::value_type(7, "y")));
  EXPECT_THAT(prefixes(lookup, "ax y"), IsEmpty());
  EXPECT_THAT(prefixes(lookup, "abcdex y"), IsEmpty());
}

// Determinising a transducer moves outputs behind the inputs they belong to;
// "in" still repeats the right characters.
TEST(WordLookupTest, DelayedInOutputsRepeatTheirCharacters) {
  qor::afst::Builder builder;
  for (const char* line : {"abc", "abd:xyz", "ab:pq"}) {
    builder.open_rule();
    ASSERT_EQ(qor::afst::push_arcs_line(builder, line), 0);
    builder.close_rule();
  }
  builder.applyUnion(0);
  builder.build(true);
  WordLookup lookup(builder.simple_copy(), nullptr);
  EXPECT_THAT(lookup.up("abc"), ElementsAre("abc"));
  EXPECT_THAT(lookup.up("abd"), ElementsAre("xyz"));
  EXPECT_THAT(lookup.up("ab"), ElementsAre("pq"));
}

TEST(WordLookupTest, EndMarkers) {
  WordLookup lookup(lexicon({"foo:foo[+A]", "foo[#end1]:foo[+B]", "regex:bar[#mark1]x:bar[+C]"}),
                    nullptr);
  EXPECT_THAT(lookup.up("foo"), ElementsAre("foo+A", "foo+B"));
  EXPECT_THAT(lookup.up("foo#end1"), IsEmpty());
  EXPECT_THAT(lookup.up("barx"), ElementsAre("bar+C"));
  EXPECT_THAT(prefixes(lookup, "foo bar"), ElementsAre(Matches::value_type(3, "foo+A"),
                                                       Matches::value_type(3, "foo+B")));
  // A marker reads nothing, not even its own first character.
  EXPECT_THAT(prefixes(lookup, "foo# bar"), IsEmpty());
}

TEST(WordLookupTest, EmptyWord) {
  WordLookup with_empty_entry(lexicon({":[+Empty]", "a"}), nullptr);
  EXPECT_THAT(with_empty_entry.up(""), ElementsAre("+Empty"));
  // A final start state is no match: a match takes an arc.
  WordLookup optional(lexicon({"regex:(a)?"}), nullptr);
  ASSERT_TRUE(optional.afst()->is_final(optional.afst()->start()));
  EXPECT_THAT(optional.up(""), IsEmpty());
  EXPECT_THAT(optional.up("a"), ElementsAre("a"));
}

TEST(WordLookupTest, EmptyNetworkMatchesNothing) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable symbols("s");
  symbols.AddSymbol("eps");
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  WordLookup lookup(net, nullptr);
  EXPECT_THAT(lookup.up(""), IsEmpty());
  EXPECT_THAT(lookup.up("a"), IsEmpty());
  EXPECT_THAT(prefixes(lookup, "a b"), IsEmpty());
  EXPECT_THROW(WordLookup(std::shared_ptr<AFst>(), nullptr), std::invalid_argument);
}

// A lookup reads the text of every label it meets: a label its table lacks is
// an error when the lookup is made, before any walk.
TEST(WordLookupTest, LabelOutsideTheTablesIsRefused) {
  auto net = qor::afst::build_lexicon(std::vector<std::string>{"ab:x"});
  net->AddArc(net->Start(), fst::StdArc(static_cast<int>(net->InputSymbols()->NumSymbols()), 0,
                                        0, net->Start()));
  try {
    WordLookup lookup(net, nullptr);
    ADD_FAILURE() << "accepted";
  } catch (const std::out_of_range& e) {
    EXPECT_THAT(e.what(), HasSubstr("which is not a key of the input symbol table"));
  }
}

TEST(WordLookupTest, MalformedText) {
  WordLookup lookup(lexicon({"ab"}), nullptr);
  EXPECT_THROW(lookup.up("a\xFF"), utf8::invalid_utf8);
  EXPECT_THROW(lookup.up("a\xC3"), utf8::not_enough_room);
  std::string const text = "ab";
  EXPECT_THROW(lookup.up(text.data() + 1, text.data(), {}), std::out_of_range);
}

// An error in the middle of a walk leaves nothing behind for the next word.
TEST(WordLookupTest, FailedWalkLeavesNoReadings) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable symbols("s");
  for (const char* symbol : {"eps", "EPS", "a", ":#\\u12#:"}) symbols.AddSymbol(symbol);
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  for (int i = 0; i < 2; ++i) net->AddState();
  net->SetStart(0);
  net->SetFinal(1, fst::StdArc::Weight::One());
  net->AddArc(0, fst::StdArc(2, 2, 0, 1));  // a:a, recorded before the next arc is tried
  net->AddArc(0, fst::StdArc(3, 2, 0, 1));  // a class whose escape lacks digits
  WordLookup lookup(net, nullptr);
  EXPECT_THROW(lookup.up("a"), qor::Exception);
  // The empty word tries no class: nothing to find, and nothing left over.
  EXPECT_THAT(lookup.up(""), IsEmpty());
}

TEST(WordLookupTest, PrintResults) {
  WordLookup lookup(lexicon({"ab:x", "ab:y"}), nullptr);
  testing::internal::CaptureStdout();
  lookup.print_results("ab");
  lookup.print_results("zz");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "up [ab]\n  -- x\n  -- y\nup [zz]\n");
}

TEST(PrefixLookupTest, EntriesThatBeginTheText) {
  WordLookup lookup(lexicon({"new:new[+Adj]", "new york:new york[+Prop]", "newt:newt[+Nn]",
                             "york:york[+Prop]"}),
                    qor::afst::get_lowercase_converter());
  EXPECT_THAT(prefixes(lookup, "new york city"),
              ElementsAre(Matches::value_type(3, "new+Adj"),
                          Matches::value_type(8, "new york+Prop")));
  EXPECT_THAT(prefixes(lookup, "newton"), IsEmpty());
  EXPECT_THAT(prefixes(lookup, "newt"), ElementsAre(Matches::value_type(4, "newt+Nn")));
  EXPECT_THAT(prefixes(lookup, "new yorker"), ElementsAre(Matches::value_type(3, "new+Adj")));
  // The converter is not applied.
  EXPECT_THAT(prefixes(lookup, "NEW york"), IsEmpty());
  EXPECT_THAT(prefixes(lookup, ""), IsEmpty());
}

// Readings longer than the walk's first buffer, built from outputs of one
// byte, of a few and of many, come out whole in both walks, also after a
// sibling's path cut the buffer back.
TEST(WordLookupTest, LongReadings) {
  std::string const tag = "[+" + std::string(40, 'T') + "]";
  std::string const stem(300, 'a');
  std::string const word = stem + "b";
  WordLookup lookup(lexicon({word + ":" + stem + tag + "[+Nn]", word + ":" + stem + "[+Verb]" + tag,
                             "ab:x"}),
                    nullptr);
  std::string const long_tag = "+" + std::string(40, 'T');
  Readings const expected = {stem + long_tag + "+Nn", stem + "+Verb" + long_tag};
  EXPECT_EQ(lookup.up(word), expected);
  EXPECT_THAT(lookup.up("ab"), ElementsAre("x"));
  EXPECT_THAT(prefixes(lookup, word + " more"),
              ::testing::UnorderedElementsAre(Matches::value_type(301, expected[0]),
                                              Matches::value_type(301, expected[1])));
}

// One prefix lookup serves several threads at once, each walking with its own
// stack and buffers between whole-word walks of its own lookup.
TEST(PrefixLookupTest, OneLookupSharedByThreads) {
  std::vector<std::string> lines;
  std::vector<std::string> words;
  for (int i = 0; i < 200; ++i) {
    std::string const word = "p" + std::to_string(i * 7919 % 1000);
    words.push_back(word);
    lines.push_back(word + ":" + word + "[+" + std::string(i % 40, 'X') + "]");
  }
  auto const afst = lexicon(lines);
  WordLookup const shared(afst, nullptr);
  std::vector<Matches> expected;
  for (std::string const& word : words) expected.push_back(prefixes(shared, word + " rest"));
  ASSERT_EQ(expected.front().size(), 1u);

  constexpr int kThreads = 6;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      WordLookup own(afst, nullptr);
      for (int round = 0; round < 30; ++round) {
        for (size_t i = 0; i < words.size(); ++i) {
          size_t const w = (i * (t + 1) + round) % words.size();
          if (prefixes(shared, words[w] + " rest") != expected[w]) ++mismatches[t];
          if (own.up(words[w]).size() != 1) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(mismatches, ::testing::Each(0));
}

TEST(PrefixLookupTest, MatchLimitIsReported) {
  std::vector<std::string> lines;
  for (int i = 10; i < 35; ++i) lines.push_back("x:x[+T" + std::to_string(i) + "]");
  WordLookup lookup(lexicon(lines), nullptr);
  take_walk_messages();
  Matches const matches = prefixes(lookup, "x y");
  EXPECT_EQ(matches.size(), 21u);
  EXPECT_THAT(matches, ::testing::Each(::testing::Pair(1, ::testing::StartsWith("x+T"))));
  EXPECT_THAT(take_walk_messages(), ElementsAre(HasSubstr("limit of matches")));
  EXPECT_EQ(lookup.up("x").size(), 25u) << "whole-word lookups have no match limit";
}

// One state with 10,050 arcs that do not match before the one that does.
std::shared_ptr<fst::StdVectorFst> wide_network() {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable symbols("s");
  for (const char* symbol : {"eps", "EPS", "a", "b"}) symbols.AddSymbol(symbol);
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  for (int i = 0; i < 3; ++i) net->AddState();
  net->SetStart(0);
  net->SetFinal(2, fst::StdArc::Weight::One());
  for (int i = 0; i < 10050; ++i) net->AddArc(0, fst::StdArc(3, 3, 0, 1));
  net->AddArc(0, fst::StdArc(2, 2, 0, 2));
  return net;
}

TEST(PrefixLookupTest, StepLimitIsReported) {
  WordLookup lookup(wide_network(), nullptr);
  take_walk_messages();
  EXPECT_THAT(prefixes(lookup, "a"), IsEmpty());
  EXPECT_THAT(take_walk_messages(), ElementsAre(HasSubstr("limit of steps after 10000 steps")));
  EXPECT_THAT(lookup.up("a"), ElementsAre("a")) << "whole-word lookups have no step limit";
  EXPECT_THAT(take_walk_messages(), IsEmpty());
}

// A chain of states of one arc each: every state passed counts a step, so
// the prefix walk stops at its cap within the chain, and the whole-word walk,
// with its higher cap, reaches the end.
TEST(PrefixLookupTest, StepLimitWithinAChainOfStates) {
  std::string const medium(9000, 'a');
  std::string const longer(12000, 'a');
  WordLookup below_cap(lexicon({medium + ":m[+M]"}), nullptr);
  WordLookup beyond_cap(lexicon({longer + ":l[+L]"}), nullptr);
  take_walk_messages();
  EXPECT_THAT(prefixes(below_cap, medium + " x"), ElementsAre(Pair(9000, "m+M")));
  EXPECT_THAT(take_walk_messages(), IsEmpty());
  EXPECT_THAT(prefixes(beyond_cap, longer + " x"), IsEmpty());
  EXPECT_THAT(take_walk_messages(), ElementsAre(HasSubstr("limit of steps after 10000 steps")));
  EXPECT_THAT(beyond_cap.up(longer), ElementsAre("l+L"));
  EXPECT_THAT(take_walk_messages(), IsEmpty());
}

// Networks whose paths multiply with the word's length: the whole-word walk
// stops at its step cap, keeps what it found and says so.
TEST(WordLookupTest, WholeWordStepCap) {
  // Two arcs read each lower-case letter, in a loop: 2^26 paths for the word.
  WordLookup letters(lexicon({"regex:([:lower:]|.)+"}), nullptr);
  // Branching chains of epsilon arcs before the "a", read back from the
  // bytes of a transducer file: 2^60 paths.
  std::shared_ptr<fst::StdVectorFst> const chains = zentak_test::epsilon_chains(60);
  std::ostringstream file;
  ASSERT_TRUE(chains->Write(file, fst::FstWriteOptions("chains")));
  ASSERT_LT(file.str().size(), 4096u);
  std::shared_ptr<fst::StdVectorFst> loaded = qor::afst::read_vector_fst(file.str(), "chains");
  ASSERT_TRUE(loaded);
  WordLookup epsilon_chains(loaded, nullptr);

  struct Case {
    const char* name;
    WordLookup& lookup;
    std::string word;
    Readings expected;
  };
  Case const cases[] = {
      {"letter loop", letters, "abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqrstuvwxyz"}},
      {"epsilon chains", epsilon_chains, "a", {"a"}},
      {"epsilon chains, unknown word", epsilon_chains, "b", {}},
  };
  take_walk_messages();
  for (Case const& c : cases) {
    EXPECT_EQ(c.lookup.up(c.word), c.expected) << c.name;
    EXPECT_THAT(take_walk_messages(),
                ElementsAre(HasSubstr("limit of steps after 100000 steps")))
        << c.name;
  }
  // Short words stay far below the cap and find every reading.
  EXPECT_THAT(letters.up("ab"), ElementsAre("ab"));
  EXPECT_THAT(take_walk_messages(), IsEmpty());
}

// Loops of arcs that read nothing end the branch instead of the walk.
TEST(WordLookupTest, LoopsWithoutInputEnd) {
  auto net = std::make_shared<fst::StdVectorFst>();
  fst::SymbolTable symbols("s");
  for (const char* symbol : {"eps", "EPS", "a", "#mark", "+T"}) symbols.AddSymbol(symbol);
  net->SetInputSymbols(&symbols);
  net->SetOutputSymbols(&symbols);
  for (int i = 0; i < 3; ++i) net->AddState();
  net->SetStart(0);
  net->SetFinal(1, fst::StdArc::Weight::One());
  net->AddArc(0, fst::StdArc(2, 2, 0, 1));  // a:a
  net->AddArc(1, fst::StdArc(0, 4, 0, 1));  // eps:+T, a loop on the final state
  net->AddArc(1, fst::StdArc(0, 0, 0, 2));  // eps:eps to 2 and back
  net->AddArc(2, fst::StdArc(0, 0, 0, 1));
  net->AddArc(2, fst::StdArc(3, 0, 0, 2));  // #mark:eps, a loop on 2
  WordLookup lookup(net, nullptr);
  EXPECT_THAT(lookup.up("a"), ElementsAre("a", "a+T"));
  EXPECT_THAT(prefixes(lookup, "a"),
              ElementsAre(Matches::value_type(1, "a"), Matches::value_type(1, "a+T"),
                          Matches::value_type(1, "a")));
}

// One AFst, read by a WordLookup per thread, gives every thread the same
// answers as a single lookup.
TEST(WordLookupTest, SharedAFstAcrossThreads) {
  std::vector<std::string> lines;
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) {
    std::string const word = "w" + std::to_string(i * 7919 % 1000);
    words.push_back(word);
    lines.push_back(word + ":" + word + "[+Nn]");
    if (i % 3 == 0) lines.push_back(word + ":" + word + "[+Verb]");
  }
  words.push_back("unknown");
  auto const afst = lexicon(lines);
  std::vector<Readings> expected;
  WordLookup reference(afst, nullptr);
  for (std::string const& word : words) expected.push_back(reference.up(word));

  constexpr int kThreads = 6;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      WordLookup own(afst, nullptr);
      for (int round = 0; round < 50; ++round) {
        for (size_t i = 0; i < words.size(); ++i) {
          size_t const w = (i * (t + 1) + round) % words.size();
          if (own.up(words[w]) != expected[w]) ++mismatches[t];
          std::string const& text = words[w];
          if (own.up(text.data(), text.data() + text.size(), {}).size() != expected[w].size()) {
            ++mismatches[t];
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(mismatches, ::testing::Each(0));
  EXPECT_THAT(expected.front(), ElementsAre("w0+Nn", "w0+Verb"));
  EXPECT_THAT(expected.back(), IsEmpty());
}

}  // namespace
