/*
 * Tests lexicon lookup on documents whose domains are .dom files written and loaded in a temporary
 * folder. The fixture writes a domain with a literal lexicon and loads it into a DomainFacade. It
 * then attaches the facade to a fresh DocBuilder document and swaps the document's collector for a
 * RecordingInserter, so every concept the lookup inserts is placed by the real collector and also
 * logged. Tests run all_domains_lexicon_lookup or the per-token lexicon_lookup and compare
 * recorded calls, concept spans, token properties, the stream collection and debug output. One
 * test covers the inline logger's print_variable.
 */
#include "domain/lexicon_lookup.h"

#include <functional>
#include <iostream>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/blackboard.h"
#include "document/stream_collection.h"
#include "domain/concept_collector.h"
#include "domain/domain_facade.h"
#include "domain/lexicon_logger.h"
#include "domain/load_domain.h"
#include "language/lexicon_facade.h"
#include "support/domain_folder.h"
#include "support/domfix/doc_builder.h"
#include "support/domfix/domain_layout.h"
#include "support/temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Forwards to the document's inserter and records each call as
// "uri|attributes|rule id".
class RecordingInserter : public qor::IAddConcept {
 public:
  // Keeps the document's own collector and passes every call on to it after recording.
  explicit RecordingInserter(std::shared_ptr<qor::IAddConcept> inner) : inner_(std::move(inner)) {}
  qor::Concept* operator()(qor::RawPtrIterator first, qor::RawPtrIterator last,
                           std::string const& uri, std::string const& attributes,
                           qor::Concept* parent, std::string const& rule_id) override {
    // The iterator form unwraps to the pointer form, so each insertion is recorded once, whichever
    // form the caller used.
    return (*this)(first.get(), last.get(), uri, attributes, parent, rule_id);
  }
  qor::Concept* operator()(qor::Annotation const* first, qor::Annotation const* last,
                           std::string const& uri, std::string const& attributes,
                           qor::Concept* parent, std::string const& rule_id) override {
    // An empty part leaves two bars together: with no attributes, City becomes City||lexicon:
    // followed by the file name.
    calls.push_back(uri + "|" + attributes + "|" + rule_id);
    return (*inner_)(first, last, uri, attributes, parent, rule_id);
  }
  std::vector<std::string> calls;

 private:
  std::shared_ptr<qor::IAddConcept> inner_;
};

// "Uri[b,e)" for every concept of the document but its sentences.
std::string concept_spans(qor::Blackboard const& blackboard) {
  std::string out;
  // Lists each concept of every sentence with its byte offsets, skipping tokens and each
  // sentence's own Sentence concept.
  for (qor::Annotation& sentence : *blackboard.annotations) {
    for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type != qor::Annotation::kConcept) continue;
      auto const& c = static_cast<qor::Concept const&>(member);
      if (c.uri == "Sentence") continue;
      out += (out.empty() ? "" : " ") + c.uri + "[" + std::to_string(c.begin_offset) + "," +
             std::to_string(c.end_offset) + ")";
    }
  }
  return out;
}

class LexiconLookupTest : public ::testing::Test {
 protected:
  // A domain file "name".dom with the literal lexicon `entries` (none when
  // empty), loaded.
  std::shared_ptr<qor::DomainFacade> domain(std::string const& name,
                                            std::vector<domfix::LexiconEntry> const& entries) {
    domfix::DomainLayout layout;
    // With no entries, the file has no lexicon at all; the bare domain of
    // NotFoundInLexiconProperty uses this.
    if (!entries.empty()) layout.lexicons["literal"] = entries;
    domfix::write_domain(layout, folder_.file(name + ".dom"));
    auto facade = std::make_shared<qor::DomainFacade>(name);
    // Loads by name from the folder, so a second call with the same name overwrites the file and
    // returns a new facade.
    EXPECT_TRUE(qor::load_domain(*facade, {folder_.path().string()}, name));
    return facade;
  }

  // The document `text` with the domains, and a recording inserter.
  qor::Blackboard& document(std::string const& text,
                            std::vector<std::shared_ptr<qor::DomainFacade>> const& domains,
                            char const* options = "{}") {
    // Each call replaces the previous document and recorder, so a blackboard reference from an
    // earlier call goes stale.
    doc_ = std::make_unique<domfix::DocBuilder>(text, options);
    qor::Blackboard& blackboard = doc_->blackboard();
    // Domains are attached in the order given, and NotFoundInLexiconProperty shows the last one
    // deciding.
    for (auto const& facade : domains) blackboard.domain_files.emplace_back(facade->name(), facade);
    // The recorder wraps the collector the document came with and then takes its place, so
    // insertions still reach the document.
    recorder_ = std::make_shared<RecordingInserter>(blackboard.collector);
    blackboard.collector = recorder_;
    return blackboard;
  }

  static domfix::LexiconEntry city(std::string text) {
    // The text maps to the label City with kind=city, which the lexicon answers as City@kind=city.
    return {std::move(text), "City", "", {{"kind", std::string("city")}}};
  }

  zentak_test::TempDir tmp_;
  zentak_test::DomainFolder folder_{tmp_.path() / "domains"};
  std::unique_ptr<domfix::DocBuilder> doc_;
  std::shared_ptr<RecordingInserter> recorder_;
};

TEST_F(LexiconLookupTest, AHitOverTwoTokensBecomesOneConcept) {
  auto const geo = domain("geo", {city("New York")});
  // up looks text up in one lexicon directly and returns each label with its attributes after @.
  EXPECT_THAT(geo->lexicons.at(qor::text_stream_type::literal)->up(std::string("New York")),
              ElementsAre("City@kind=city"));
  qor::Blackboard& blackboard = document("New York City", {geo});
  EXPECT_TRUE(qor::all_domains_lexicon_lookup(blackboard));
  // New York spans bytes 0 to 8 (New, a space, York), so one concept covers both tokens.
  EXPECT_EQ(concept_spans(blackboard), "City[0,8)");
  EXPECT_THAT(recorder_->calls,
              ElementsAre("City|@kind=city|lexicon:" + geo->get_sqlite_filename()));
  qor::Concept const* concept = nullptr;
  for (qor::Annotation& member : doc_->sentence(0)->annotations) {
    if (member.type == qor::Annotation::kConcept) concept = static_cast<qor::Concept*>(&member);
  }
  ASSERT_NE(concept, nullptr);
  EXPECT_EQ(concept->get_attribute("kind"), "city");
  // The stream table is kept with the document, literal stream built.
  auto const& streams = qor::get_stream_collection(blackboard);
  // The lookup leaves 7 streams on the document. The literal stream holds each token followed by a
  // space, and the stem stream's begin_map stays empty.
  ASSERT_EQ(streams.size(), 7u);
  EXPECT_EQ(streams[qor::text_stream_type::literal].text, "New York City ");
  EXPECT_TRUE(streams[qor::text_stream_type::stem].begin_map.empty());

  // The domain's lexicons ran already on this document.
  EXPECT_TRUE(qor::all_domains_lexicon_lookup(blackboard));
  // The second call still returns true but inserts nothing new.
  EXPECT_EQ(recorder_->calls.size(), 1u);
}

TEST_F(LexiconLookupTest, HitsThatDoNotEndAtATokenEndInTheSentenceAreDropped) {
  struct Case {
    char const* entry;
    char const* text;
  } const cases[] = {
      {"New Yo", "New York City"},  // ends inside York
      {"New York", "New\nYork"},    // ends in the next sentence
  };
  // geo is rewritten with each case's entry. Neither dropped hit is inserted or recorded, and the
  // lookup still returns true.
  for (Case const& c : cases) {
    auto const geo = domain("geo", {city(c.entry)});
    qor::Blackboard& blackboard = document(c.text, {geo});
    EXPECT_TRUE(qor::all_domains_lexicon_lookup(blackboard)) << c.entry;
    EXPECT_EQ(concept_spans(blackboard), "") << c.entry;
    EXPECT_THAT(recorder_->calls, IsEmpty()) << c.entry;
  }
}

TEST_F(LexiconLookupTest, ResultLabelsSplitAtTheirFirstAt) {
  struct Case {
    domfix::LexiconEntry entry;
    char const* call;
  } const cases[] = {
      {{"New", "City", "", {}}, "City||"},
      {{"New", "City@k=v", "", {}}, "City|@k=v|"},
      {{"New", "@k=v", "", {}}, "|@k=v|"},
  };
  // The label splits at its first @: the part before it is the uri, and the rest, @ included, is
  // the attributes. So @k=v alone gives an empty uri.
  for (Case const& c : cases) {
    auto const geo = domain("geo", {c.entry});
    qor::Blackboard& blackboard = document("New York", {geo});
    qor::all_domains_lexicon_lookup(blackboard);
    ASSERT_EQ(recorder_->calls.size(), 1u) << c.call;
    EXPECT_EQ(recorder_->calls[0], c.call + ("lexicon:" + geo->get_sqlite_filename()));
  }
}

TEST_F(LexiconLookupTest, NotFoundInLexiconProperty) {
  // Without any lexicon nothing changes.
  auto const bare = domain("bare", {});
  qor::Blackboard& plain = document("New York", {bare});
  doc_->property(0, "nf").property(1, "nf-lex");
  // With no lexicon, the lookup returns false and leaves nf and nf-lex as they were.
  EXPECT_FALSE(qor::all_domains_lexicon_lookup(plain));
  EXPECT_EQ(doc_->token(0)->properties, (std::set<std::string>{"nf"}));
  EXPECT_EQ(doc_->token(1)->properties, (std::set<std::string>{"nf-lex"}));

  // A file with lexicons first, one without last: the last walk decides.
  auto const geo = domain("geo", {city("New York")});
  qor::Blackboard& both = document("New York", {geo, bare});
  doc_->property(0, "nf").property(1, "nf");
  // geo finds New York, yet both tokens end with nf-lex, since bare, walked last, found nothing
  // for them.
  EXPECT_TRUE(qor::all_domains_lexicon_lookup(both));
  EXPECT_EQ(doc_->token(0)->properties.count("nf-lex"), 1u);
  EXPECT_EQ(doc_->token(1)->properties.count("nf-lex"), 1u);

  // Results that are dropped (here: the hit ends in the next sentence) still
  // count as found.
  qor::Blackboard& unaligned = document("New\nYork", {geo});
  doc_->property(0, "nf-lex").property(1, "nf");
  // New, where the dropped hit starts, loses nf-lex, while York, holding nf, gains it.
  EXPECT_TRUE(qor::all_domains_lexicon_lookup(unaligned));
  EXPECT_EQ(doc_->token(0)->properties.count("nf-lex"), 0u);
  EXPECT_EQ(doc_->token(1)->properties.count("nf-lex"), 1u);
}

// Points std::cout at a string buffer while run executes, then restores the old buffer and returns
// what was written.
std::string captured_output(std::function<void()> const& run) {
  std::ostringstream captured;
  std::streambuf* const old = std::cout.rdbuf(captured.rdbuf());
  run();
  std::cout.rdbuf(old);
  return captured.str();
}

TEST_F(LexiconLookupTest, DebugOutput) {
  auto const geo = domain("geo", {city("New York")});
  // stream_lookup prints the streams and then each result. For the one hit, length and total are
  // both 8, the bytes of New York.
  qor::Blackboard& lookup = document("New York City", {geo}, R"({"dbg":"stream_lookup"})");
  std::string const out = captured_output([&] { qor::all_domains_lexicon_lookup(lookup); });
  EXPECT_THAT(out, HasSubstr("[Stream Lookup]\nDisplay Lexicon Streams\ninput= literal\n"
                             "[New York City ]\n[literal]:New York City \n"
                             "[result]:\n - length    :8\n - uri       :City@kind=city\n"
                             " - total     :8\n"));

  qor::Blackboard& streams = document("New York City", {geo}, R"({"dbg":"streams"})");
  // streams prints only the stream display, with no result lines.
  std::string const shown = captured_output([&] { qor::all_domains_lexicon_lookup(streams); });
  EXPECT_EQ(shown, "Display Lexicon Streams\ninput= literal\n[New York City ]\n");
}

TEST(LexiconLoggerTest, PrintVariable) {
  std::ostringstream out;
  qor::log::inline_logger::print_variable(out, std::string("a"));
  qor::log::inline_logger::print_variable(out, static_cast<char const*>("b"));
  qor::log::inline_logger::print_variable(out, 3);
  qor::log::inline_logger::print_variable(out, 4ul);
  qor::log::inline_logger::print_variable(out, 5u);
  qor::log::inline_logger::print_variable(out, 2.5);
  // Strings, C strings and the integer types are printed, but 2.5 adds nothing, so the text is
  // ab345.
  EXPECT_EQ(out.str(), "ab345");
  qor::log::inline_logger::print_variable(out, static_cast<char const*>(nullptr));
  // A null C string prints nothing and leaves the stream with badbit set.
  EXPECT_TRUE(out.bad());
}

TEST_F(LexiconLookupTest, PerTokenLookupTriesLiteralNormalisedAndStems) {
  // York as a literal, york in lower case, and go as a stem, each with its own label.
  auto const geo = domain(
      "geo", {{"York", "City", "", {}}, {"york", "Town", "", {}}, {"go", "Verb", "", {}}});
  qor::Blackboard& blackboard = document("York YORK went", {geo});
  // go+V gives went the stem go, which the per-token lookup also tries.
  doc_->reading(2, "go+V");
  // The literal's answer wins over the normalised one's.
  EXPECT_THAT(qor::lexicon_lookup(blackboard, doc_->token(0)), ElementsAre("City"));
  // YORK has no literal entry and is found through its normalised form, york. went is found only
  // through its stem.
  EXPECT_THAT(qor::lexicon_lookup(blackboard, doc_->token(1)), ElementsAre("Town"));
  EXPECT_THAT(qor::lexicon_lookup(blackboard, doc_->token(2)), ElementsAre("Verb"));
  // The per-token lookup returns labels but places no concepts.
  EXPECT_EQ(concept_spans(blackboard), "");
}

}  // namespace
