// The class wrapper over the tiny installation: engines, analyzers, domains
// and results as objects that own their handles, with the reference counts
// read from the handles themselves.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/object.h"
#include "support/capi_engine.h"
#include "zentak/analyzer.h"
#include "zentak/domain.h"
#include "zentak/engine.h"

namespace {

using zentak::analyzer::Analyzer;
using zentak::analyzer::Results;
using zentak::common::Annotation;
using zentak::common::Concept;
using zentak::common::OptionMap;
using zentak::common::Sentence;
using zentak::common::Token;
using zentak::domain::Domain;
using zentak::engine::Engine;

// The sample sentence is 30 bytes: "York" spans bytes 25 to 29, and "New York" starts at 21.
constexpr char kText[] = "John Zorvex lives in New York.";

// Reads the atomic count stored in the handle, so a test sees exactly what each wrapper's copies
// and destructions did.
int count(qor_object const* handle) { return handle->reference_count.load(); }

// The URIs (concepts) and literals (tokens) of a sentence's members.
std::vector<std::string> member_names(Sentence const& sentence) {
  // A Token adds its literal and a Concept its URI; a member of any other type adds nothing.
  std::vector<std::string> names;
  for (Annotation const& member : sentence.members) {
    if (auto const* token = dynamic_cast<Token const*>(&member)) names.push_back(token->literal);
    if (auto const* found = dynamic_cast<Concept const*>(&member)) names.push_back(found->uri);
  }
  return names;
}

// Only top-level Sentence annotations are searched; other annotations in the document are skipped.
bool has_member(Results::Document const& document, std::string const& name) {
  for (Annotation const& annotation : document) {
    auto const* sentence = dynamic_cast<Sentence const*>(&annotation);
    if (sentence == nullptr) continue;
    for (std::string const& member : member_names(*sentence)) {
      if (member == name) return true;
    }
  }
  return false;
}

// Member order matters: root_ must exist before engine_ reads its path, and engine_ before
// analyzer_, which is built on it.
class ClassWrapperTest : public ::testing::Test {
 protected:
  OptionMap engine_options() const {
    return {{"root_path", root_.plugins().tiny().root().string()}};
  }

  zentak_test::CApiRoot root_;
  Engine engine_{engine_options()};
  Analyzer analyzer_{engine_, {{"language", "tiny"}}};
};

TEST_F(ClassWrapperTest, AnalysisAndDomainsReadBackAsObjects) {
  Results results = analyzer_(kText);
  // The "geo" list yields one Domain, and each call returns new Results that replace the old ones.
  std::vector<Domain> const domains = qor::make_domain_collection(engine_, "geo", {});
  ASSERT_EQ(domains.size(), 1u);
  for (Domain const& domain : domains) results = domain(results);

  // Passing false parses the JSON anew rather than keeping a cached document.
  Results::Document const* document = results.parse_results(false);
  EXPECT_EQ(results.language(), "tiny");
  ASSERT_NE(document, nullptr);
  ASSERT_NE(document->head, nullptr);
  // Head and tail are the same node only when the list holds exactly one sentence.
  EXPECT_EQ(document->head, document->tail) << "one sentence";
  auto const* sentence = dynamic_cast<Sentence const*>(document->head);
  ASSERT_NE(sentence, nullptr);
  EXPECT_EQ(sentence->begin, 0);
  EXPECT_EQ(sentence->end, 30);
  Token const* york = nullptr;
  Concept const* city = nullptr;
  for (Annotation const& member : sentence->members) {
    if (auto const* token = dynamic_cast<Token const*>(&member); token && token->literal == "York") {
      york = token;
    }
    if (auto const* found = dynamic_cast<Concept const*>(&member); found && found->uri == "City") {
      city = found;
    }
  }
  ASSERT_NE(york, nullptr);
  // "York" occupies bytes 25 to 29 of the 30-byte text.
  EXPECT_EQ(york->begin, 25);
  EXPECT_EQ(york->end, 29);
  EXPECT_FALSE(york->readings.empty());
  ASSERT_NE(city, nullptr);
  // The City concept covers both tokens of "New York", from 21 to 29.
  EXPECT_EQ(city->begin, 21);
  EXPECT_EQ(city->end, 29);
  EXPECT_EQ(city->attributes, (std::vector<std::pair<std::string, std::string>>{{"kind", "city"}}));
}

TEST_F(ClassWrapperTest, CopiesAndFailuresLeaveTheCounts) {
  int const analyzers = count(analyzer_.handle());
  int const engines = count(engine_.handle());
  {
    // A copy adds one to the analyzer handle and also one to the engine, because the copy holds an
    // Engine of its own.
    Analyzer copy = analyzer_;
    EXPECT_EQ(count(analyzer_.handle()), analyzers + 1);
    EXPECT_EQ(count(engine_.handle()), engines + 1);  // the copy's Engine
    Analyzer second(copy);
    // Assigning the handle second already holds adds nothing, so the count is two above the start:
    // one for copy and one for second.
    second = analyzer_;  // same handle: nothing changes
    EXPECT_EQ(count(analyzer_.handle()), analyzers + 2);
  }
  EXPECT_EQ(count(analyzer_.handle()), analyzers);
  EXPECT_EQ(count(engine_.handle()), engines);

  try {
    // A failed analysis leaves both counts where they were, so the failing path releases whatever
    // it took.
    analyzer_(kText, {{"input_type", "xml"}});
    ADD_FAILURE() << "an unsupported input type was analysed";
  } catch (zentak::common::Exception const& error) {
    // The message lists the input types that are accepted.
    EXPECT_STREQ(error.what(), "Input type not supported: [text,json]");
  }
  EXPECT_EQ(count(analyzer_.handle()), analyzers);
  EXPECT_EQ(count(engine_.handle()), engines);

  {
    // A live Results holds one reference to its result and one more each to the analyzer and the
    // engine.
    Results const results = analyzer_(kText);
    EXPECT_EQ(count(results.handle()), 1);
    EXPECT_EQ(count(analyzer_.handle()), analyzers + 1);
    EXPECT_EQ(count(engine_.handle()), engines + 1);
    Results const copy = results;
    EXPECT_EQ(count(results.handle()), 2);
  }
  EXPECT_EQ(count(analyzer_.handle()), analyzers);
  EXPECT_EQ(count(engine_.handle()), engines);

  // A Domain's call on a text is the base one: no handles at all.
  Domain const geo(engine_, "geo");
  Results const nothing = geo(kText);
  EXPECT_EQ(nothing.handle(), nullptr);
  EXPECT_EQ(nothing.analyzer_handle(), nullptr);
  EXPECT_EQ(nothing.engine_handle(), nullptr);
}

TEST_F(ClassWrapperTest, CreationFailuresThrow) {
  // A bad root must throw the wrapper's own Exception type; a bad language or domain is only
  // required to throw some std::exception.
  EXPECT_THROW(Engine({{"root_path", "/nonexistent/zentak/root"}}), zentak::common::Exception);
  EXPECT_THROW(Analyzer(engine_, {{"language", "nolanguage"}}), std::exception);
  EXPECT_THROW(Domain(engine_, "nodomain"), std::exception);
}

TEST_F(ClassWrapperTest, ParseResultsCachesOnlyWhenAsked) {
  Results results = analyzer_(kText);
  EXPECT_FALSE(results.has_document());
  Results::Document* first = results.parse_results(true);
  // A marker the JSON does not hold shows whether the list was read again.
  first->push_back(new Sentence(100, 101));
  // Asking with true again returns the cached list, marker included.
  EXPECT_EQ(results.parse_results(true), first);
  EXPECT_EQ(first->tail->begin, 100);
  // Asking with false parses afresh, so the marker is absent, and anything pushed onto this list
  // is not seen by the next call.
  Results::Document* fresh = results.parse_results(false);
  EXPECT_NE(fresh->tail->begin, 100);
  fresh->push_back(new Sentence(100, 101));
  EXPECT_NE(results.parse_results(false)->tail->begin, 100);

  // A copy shares the result handle but carries neither the parsed document nor the language.
  Results const copy = results;
  EXPECT_FALSE(copy.has_document());
  EXPECT_EQ(copy.language(), "");
  EXPECT_EQ(copy.handle(), results.handle());

  // Parsing a Results without a result handle reads the empty text.
  try {
    Results().parse_results(true);
    ADD_FAILURE() << "the empty text was read";
  } catch (std::runtime_error const& error) {
    // The error is recognised by its prefix alone; the parser's detail after it is not checked.
    std::string const message = error.what();
    EXPECT_EQ(message.rfind("Invalid zek/json format,[json.exception.parse_error", 0), 0u)
        << message;
  }
}

TEST_F(ClassWrapperTest, DomainCallsDropOnlyTheDocumentTheyRunOn) {
  Results results = analyzer_(kText);
  EXPECT_FALSE(has_member(*results.parse_results(true), "City"));
  Domain const geo(engine_, "geo");
  Results const after = geo(results);
  // The caller's Results went by value: it keeps its (now old) document.
  EXPECT_TRUE(results.has_document());
  EXPECT_FALSE(has_member(*results.parse_results(true), "City"));
  EXPECT_FALSE(after.has_document());
  EXPECT_TRUE(has_member(*after.parse_results(true), "City"));

  // Processing through the wrapper function works on the caller's own Results in place: it returns
  // the same handle and drops the cached document, which then shows City when parsed again.
  EXPECT_EQ(zentak::domain::wrapper_qor_api_domain_process(&geo, &results), results.handle());
  EXPECT_FALSE(results.has_document());
  EXPECT_TRUE(has_member(*results.parse_results(true), "City"));

  // Analysing again keeps a parsed document as it was.
  Results::Document const* parsed = results.parse_results(true);
  EXPECT_EQ(zentak::analyzer::wrapper_qor_api_analyze_results(analyzer_, results),
            results.handle());
  EXPECT_EQ(results.parse_results(true), parsed);
  // Calling the analyzer on Results gives a Results with the same handle but without a parsed
  // document.
  Results const again = analyzer_(results);
  EXPECT_EQ(again.handle(), results.handle());
  EXPECT_FALSE(again.has_document());
}

TEST_F(ClassWrapperTest, DomainCollectionFromText) {
  auto names = [](std::vector<Domain> const& domains) {
    std::vector<std::string> result;
    for (Domain const& domain : domains) result.push_back(domain.options().at("name"));
    return result;
  };
  // An empty list gives no domains.
  EXPECT_TRUE(qor::make_domain_collection(engine_, "", {}).empty());
  // Empty entries between commas are skipped, so both lists give the same two domains in order.
  for (char const* list : {"geo,pipe_x", "geo,,pipe_x"}) {
    EXPECT_EQ(names(qor::make_domain_collection(engine_, list, {})),
              (std::vector<std::string>{"geo", "pipe_x"}))
        << list;
  }
  // A "name" in the options is replaced by the list entry, while the other options are kept.
  std::vector<Domain> const named =
      qor::make_domain_collection(engine_, "geo", {{"name", "mine"}, {"x", "1"}});
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].options(), (OptionMap{{"name", "geo"}, {"x", "1"}}));

  // A trailing comma asks for an empty name, which the C API refuses; a
  // leading blank is kept.
  int const engines = count(engine_.handle());
  for (char const* list : {"geo,", " geo"}) {
    EXPECT_THROW(qor::make_domain_collection(engine_, list, {}), std::exception) << list;
  }
  // If the call did not throw here, nothing further is checked; the throw itself is required by
  // the loop above.
  try {
    qor::make_domain_collection(engine_, " geo", {});
  } catch (std::exception const& error) {
    EXPECT_NE(std::string(error.what()).find(" geo"), std::string::npos) << error.what();
  }
  EXPECT_EQ(count(engine_.handle()), engines);
}

// Keys come out sorted ("a" before "b"). The quote and the newline are escaped, while the two
// non-ASCII bytes pass through unchanged.
TEST(ClassWrapperOptionsTest, OptionsToString) {
  struct Case {
    OptionMap options;
    char const* text;
  } const cases[] = {
      {{}, "{}"},
      {{{"language", "english"}}, R"({"language":"english"})"},
      {{{"b", "1"}, {"a", "\xC3\xA9\"\n"}}, "{\"a\":\"\xC3\xA9\\\"\\n\",\"b\":\"1\"}"},
  };
  for (Case const& c : cases) EXPECT_EQ(zentak::common::options_to_string(c.options), c.text);
}

}  // namespace
