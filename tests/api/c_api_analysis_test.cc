// Analysis, result texts, concepts and domain runs through the C API alone.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/analysis_invariants.h"
#include "support/capi_engine.h"
#include "support/domfix/domain_layout.h"
#include "support/temp_dir.h"
#include "zentak/api.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using zentak_test::sentinel_record;
using zentak_test::TextView;

// The text a getter returns, read after the call has stored its length.
template <class Getter>
std::string text_of(Getter getter) {
  std::size_t length = 0;
  char const* const text = getter(&length);
  return text == nullptr ? std::string("<null>") : std::string(text, length);
}

// `text` in a file mapped read-only: a write into it faults.
class ReadOnlyText {
 public:
  explicit ReadOnlyText(std::string const& text) : size_(text.size()) {
    zentak_test::TempDir const folder;
    int const file = ::open(folder.write("text", text).c_str(), O_RDONLY);
    EXPECT_GE(file, 0);
    void* const mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file, 0);
    ::close(file);
    EXPECT_NE(mapped, MAP_FAILED);
    data_ = mapped == MAP_FAILED ? nullptr : static_cast<char const*>(mapped);
  }
  ~ReadOnlyText() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  }
  ReadOnlyText(ReadOnlyText const&) = delete;
  ReadOnlyText& operator=(ReadOnlyText const&) = delete;

  char const* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char const* data_ = nullptr;
  std::size_t size_;
};

class CApiAnalysisTest : public ::testing::Test {
 protected:
  CApiAnalysisTest() {
    analyzer_ = qor_api_get_analyzer(engine_, R"({"language":"tiny"})", 0, &error_);
    EXPECT_NE(analyzer_, nullptr) << error_.message;
  }
  ~CApiAnalysisTest() override {
    qor_api_dec_ref(analyzer_, nullptr);
    qor_api_dec_ref(engine_, nullptr);
  }

  qor_object* analyze(char const* text, char const* options = "{}") {
    return analyze(text, std::strlen(text), options);
  }
  qor_object* analyze(char const* text, std::size_t length, char const* options) {
    qor_object* const result =
        qor_api_analyze_document(analyzer_, text, length, options, 0, &error_);
    EXPECT_NE(result, nullptr) << error_.message;
    return result;
  }

  std::string json(qor_object* result) {
    return text_of([&](std::size_t* n) { return qor_api_get_result_json_buffer(result, n, &error_); });
  }

  // The results JSON of the `length` bytes at `text`, from a result released
  // then.
  std::string results(char const* text, std::size_t length, char const* options) {
    qor_object* const result = analyze(text, length, options);
    if (result == nullptr) return std::string();
    std::string const written = json(result);
    qor_api_dec_ref(result, nullptr);
    return written;
  }

  // The domain `name` compiled from `rules` into the tiny installation and
  // loaded; null (with a failure) when either step fails.
  qor_object* load_rules(std::string const& name, char const* rules) {
    zentak_test::TempDir const sources;
    std::string const options =
        nlohmann::json{{"input_files", sources.write(name + ".zek", rules)},
                       {"output_file", root_.plugins().tiny().file(name + ".dom")}}
            .dump();
    char const* const compiled = qor_api_compile_domain(options.data(), options.size(), &error_);
    EXPECT_NE(compiled, nullptr) << error_.message;
    if (compiled == nullptr || nlohmann::json::parse(compiled)["return"] != true) {
      ADD_FAILURE() << (compiled != nullptr ? compiled : "");
      return nullptr;
    }
    qor_object* const domain = qor_api_load_domain(engine_, name.c_str(), "{}", 0, &error_);
    EXPECT_NE(domain, nullptr) << error_.message;
    return domain;
  }

  // The results JSON of `document` read back, after the domains run on it
  // in order.
  std::string processed(std::string const& document, std::vector<qor_object*> const& domains,
                        char const* options = R"({"input_type":"json"})") {
    qor_object* const result = analyze(document.c_str(), document.size(), options);
    if (result == nullptr) return std::string();
    for (qor_object* domain : domains) {
      EXPECT_EQ(qor_api_domain_process(domain, result, &error_), result) << error_.message;
    }
    std::string const written = json(result);
    qor_api_dec_ref(result, nullptr);
    return written;
  }

  zentak_test::CApiRoot root_;
  qor_object* engine_ = root_.engine();
  qor_exception error_ = sentinel_record();
  qor_object* analyzer_ = nullptr;
};

TEST_F(CApiAnalysisTest, EndToEndWithGeoOutlivesItsHandles) {
  qor_object* const result = analyze("John Zorvex lives in New York.");
  qor_object* const geo = qor_api_load_domain(engine_, "geo", "{}", 0, &error_);
  ASSERT_NE(geo, nullptr) << error_.message;
  EXPECT_EQ(qor_api_domain_process(geo, result, &error_), result) << error_.message;
  qor_api_dec_ref(geo, nullptr);
  qor_api_dec_ref(analyzer_, nullptr);
  analyzer_ = nullptr;
  qor_api_dec_ref(engine_, nullptr);
  engine_ = nullptr;

  std::string const text = json(result);
  nlohmann::json const parsed = nlohmann::json::parse(text);
  EXPECT_NE(text.find(R"([1,0,30,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"([3,25,29,"York",)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"([2,21,29,"City",{"kind":["city"]}])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"([2,0,11,"Person",)"), std::string::npos) << text;
  EXPECT_EQ(text.find(R"(,"$)"), std::string::npos) << text;
  qor_api_dec_ref(result, nullptr);
}

TEST_F(CApiAnalysisTest, ResultTexts) {
  qor_object* const result = analyze("the dog", R"({"id":"d1"})");
  EXPECT_EQ(text_of([&](std::size_t* n) { return qor_api_get_result_id_buffer(result, n, &error_); }), "d1");
  EXPECT_EQ(text_of([&](std::size_t* n) { return qor_api_get_result_json_metadata_buffer(result, n, &error_); }),
            "{}");
  EXPECT_EQ(text_of([&](std::size_t* n) { return qor_api_get_result_language_buffer(result, n, &error_); }),
            "tiny");
  // No profiler without the option: the empty text.
  std::size_t length = 1;
  EXPECT_STREQ(qor_api_get_profiling_json_buffer(result, &length, &error_), "");
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(nlohmann::json::accept(
      text_of([&](std::size_t* n) { return qor_api_get_internal_result_json_buffer(result, n, &error_); })));
  EXPECT_NE(qor_api_get_result_annotations(result, &error_), nullptr);

  // A result's JSON analysed again as input.
  std::string const first = json(result);
  qor_object* const again = qor_api_analyze_document(analyzer_, first.c_str(), first.size(),
                                                     R"({"input_type":"json"})", 0, &error_);
  EXPECT_NE(again, nullptr) << error_.message;
  EXPECT_EQ(qor_api_analyze_result(analyzer_, again, &error_), again) << error_.message;
  qor_api_dec_ref(again, nullptr);
  qor_api_dec_ref(result, nullptr);
  EXPECT_EQ(error_.code, 0) << error_.message;
}

// A domain of two rules over the concept City, which only a document read
// from JSON brings: Place{City "now"}, which goes on after City's end
// marker, and Area{City}.
void write_places_domain(std::string const& path) {
  domfix::DomainLayout layout;
  domfix::EncoderPath now;
  now.literal = "now";
  now.id = 1;
  layout.encoder = {now};
  layout.concepts = qor::compiler::Id2Info{{"City", {1}}, {"Place", {2}}, {"Area", {3}}};
  layout.captures = layout.concepts;
  domfix::RuleLayout place;
  place.namespaces = {"grammar"};
  place.file = "places.zek";
  place.line = 1;
  place.identity = "rule:Place{City lnowl}";
  place.network = "0 1 cap:2\n1 2 cn:1\n2 3 tk:1\n3 4 capend:2\nfinal 4";
  place.bitset = "0 1 cn:1\n1 2 tk:1\nfinal 2";
  domfix::RuleLayout area = place;
  area.line = 2;
  area.identity = "rule:Area{City}";
  area.network = "0 1 cap:3\n1 2 cn:1\n2 3 capend:3\nfinal 3";
  area.bitset = "0 1 cn:1\nfinal 1";
  layout.rules = {place, area};
  domfix::write_domain(layout, path);
}

// Concepts that another tool annotated need not lie over whole tokens: one
// ending inside a token and ones past the last token of their sentence are
// read, a domain matches over their end markers, and the results written
// back hold the invariants of a document read from JSON (the C API hook
// checks them). A match of a concept that lies wholly past the last token
// ends where it begins.
TEST_F(CApiAnalysisTest, ConceptsOffTokenBoundariesReadFromJson) {
  write_places_domain(root_.plugins().tiny().file("places.dom"));
  std::string const document =
      R"({"language":"tiny","sentences":[[1,0,12,[[2,2,4,"City",{}],[3,0,5,"Paris",[],[]],)"
      R"([3,6,9,"now",[],[]],[3,10,12,"ok",[],[]]]],)"
      R"([1,13,30,[[2,13,30,"City",{}],[2,17,30,"City",{}],[3,13,16,"now",[],[]]]]]})";
  qor_object* const result = qor_api_analyze_document(
      analyzer_, document.c_str(), document.size(), R"({"input_type":"json"})", 0, &error_);
  ASSERT_NE(result, nullptr) << error_.message;
  qor_object* const places = qor_api_load_domain(engine_, "places", "{}", 0, &error_);
  ASSERT_NE(places, nullptr) << error_.message;
  EXPECT_EQ(qor_api_domain_process(places, result, &error_), result) << error_.message;
  std::string const written = json(result);
  for (char const* expected :
       {R"([2,2,4,"City",{}])", R"([2,2,9,"Place",{}])", R"([2,2,5,"Area",{}])",
        R"([2,13,30,"City",{}])", R"([2,13,16,"Area",{}])", R"([2,17,30,"City",{}])",
        R"([2,17,17,"Area",{}])"}) {
    EXPECT_NE(written.find(expected), std::string::npos) << expected << " in " << written;
  }
  EXPECT_EQ(written.find(R"("Place",{}],[3,13)"), std::string::npos) << written;
  qor_api_dec_ref(places, nullptr);
  qor_api_dec_ref(result, nullptr);
  EXPECT_EQ(error_.code, 0) << error_.message;
}

// The members of a results JSON in the order written: a token as its
// literal, a concept as "uri (begin,end)". The sentence concepts are left
// out: they are written only once a domain has flagged them.
std::vector<std::string> members_of(std::string const& results) {
  std::vector<std::string> found;
  nlohmann::json const parsed = nlohmann::json::parse(results);
  for (nlohmann::json const& sentence : parsed["sentences"]) {
    for (nlohmann::json const& member : sentence[3]) {
      std::string const name = member[3].get<std::string>();
      if (member[0] == 3) found.push_back(name);
      if (member[0] == 2 && name != "Sentence") {
        found.push_back(name + " (" + member[1].dump() + "," + member[2].dump() + ")");
      }
    }
  }
  return found;
}

// The concepts of a results JSON as members_of gives them, sorted.
std::vector<std::string> concepts_of(std::string const& results) {
  std::vector<std::string> found = members_of(results);
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](std::string const& member) {
                               return member.find(' ') == std::string::npos;
                             }),
              found.end());
  std::sort(found.begin(), found.end());
  return found;
}

// A document of language "tiny" with one sentence (0,14) of these records.
std::string sentence_document(std::vector<std::string> const& records) {
  std::string document = R"({"language":"tiny","sentences":[[1,0,14,[)";
  for (std::size_t i = 0; i < records.size(); ++i) document += (i == 0 ? "" : ",") + records[i];
  return document + "]]]}";
}

std::vector<std::string> const kTokens = {R"([3,0,3,"the",[],[]])", R"([3,4,7,"dog",[],[]])",
                                          R"([3,8,14,"walked",[],[]])"};

std::string concept_record(std::string const& uri, std::string const& span) {
  return "[2," + span + ",\"" + uri + "\",{}]";
}

// A concept record lies inside "dog", ends between tokens, lies wholly
// between them, or has no width (at the edges of tokens and of the
// sentence, or inside "dog"), and stands anywhere in the record list: a
// rule over it matches all the same, and the document written, with the
// concept where the writer puts it, does not depend on where the record
// stood. A match of a concept that covers no token ends where it begins; one
// inside a token covers the token. What the library wrote reads back in the
// same order, and unchanged once the sentence concepts that the domain
// flagged are gone.
TEST_F(CApiAnalysisTest, AConceptReadFromJsonIsSeenWhereverItIsListed) {
  qor_object* const domain = load_rules("xa", "rule:{ Xa } = XX;\n");
  ASSERT_NE(domain, nullptr);
  char const* const json_input = R"({"input_type":"json"})";
  struct Case {
    char const* xa;
    std::vector<std::string> members;  // as written after the domain run
  } const cases[] = {
      // inside "dog", up to its end
      {"5,7", {"the", "XX (5,7)", "Xa (5,7)", "dog", "walked"}},
      // over "dog", ending before "walked"
      {"4,8", {"the", "Xa (4,8)", "XX (4,7)", "dog", "walked"}},
      // between "the" and "dog"
      {"3,4", {"the", "Xa (3,4)", "XX (3,3)", "dog", "walked"}},
      // between "dog" and "walked"
      {"7,8", {"the", "dog", "Xa (7,8)", "XX (7,7)", "walked"}},
      // without width: at the sentence's start, at each edge of a token,
      // at the sentence's end, and inside "dog"
      {"0,0", {"XX (0,0)", "Xa (0,0)", "the", "dog", "walked"}},
      {"3,3", {"the", "XX (3,3)", "Xa (3,3)", "dog", "walked"}},
      {"4,4", {"the", "XX (4,4)", "Xa (4,4)", "dog", "walked"}},
      {"7,7", {"the", "dog", "XX (7,7)", "Xa (7,7)", "walked"}},
      {"8,8", {"the", "dog", "XX (8,8)", "Xa (8,8)", "walked"}},
      {"14,14", {"the", "dog", "walked", "XX (14,14)", "Xa (14,14)"}},
      {"5,5", {"the", "XX (5,7)", "Xa (5,5)", "dog", "walked"}},
  };
  for (Case const& c : cases) {
    std::string first_written;
    for (std::size_t listed = 0; listed <= kTokens.size(); ++listed) {
      std::vector<std::string> records = kTokens;
      records.insert(records.begin() + static_cast<std::ptrdiff_t>(listed),
                     concept_record("Xa", c.xa));
      std::string const document = sentence_document(records);
      SCOPED_TRACE(document);
      std::string const written = processed(document, {domain});
      EXPECT_EQ(members_of(written), c.members) << written;
      nlohmann::json const parsed = nlohmann::json::parse(written);
      for (nlohmann::json const& member : parsed["sentences"][0][3]) {
        EXPECT_LE(member[1], member[2]) << member;
        EXPECT_LE(member[2], 14) << member;
      }
      if (listed == 0) first_written = written;
      EXPECT_EQ(written, first_written);
      std::string const read_back = results(written.c_str(), written.size(), json_input);
      EXPECT_EQ(members_of(read_back), c.members) << read_back;
      EXPECT_EQ(results(read_back.c_str(), read_back.size(), json_input), read_back);
    }
  }
  qor_api_dec_ref(domain, nullptr);
  EXPECT_EQ(error_.code, 0) << error_.message;
}

// Concepts read from JSON in front of one token, one of them covering no
// token (Gap), are seen by rules whatever order the records are listed in,
// through the forward matcher (a plain sequence) and through the
// backtracking one (the same in round brackets), and the same concepts come
// out: first for the two concepts of "the Gap dog", then for five, nested
// (Outer over Inner), crossing (Over from inside "dog" to the end), between
// tokens (Gap) and without width at the sentence's end (Tail), each order
// with the tokens at other places among them.
TEST_F(CApiAnalysisTest, ConceptsReadFromJsonAreSeenInEveryOrder) {
  qor_object* const domain =
      load_rules("orders",
                 "rule:{ <\"the\"> Inner <\"walked\"> } = InnerSeq;\n"
                 "rule:{ <\"the\"> ( Inner ) <\"walked\"> } = InnerSeqB;\n"
                 "rule:{ <\"the\"> Gap <\"dog\"> } = GapSeq;\n"
                 "rule:{ <\"the\"> ( Gap ) <\"dog\"> } = GapSeqB;\n"
                 "rule:{ Outer <\"walked\"> } = OuterSeq;\n"
                 "rule:{ ( Outer ) <\"walked\"> } = OuterSeqB;\n"
                 "rule:{ <\"the\"> Over } = OverSeq;\n"
                 "rule:{ <\"the\"> ( Over ) } = OverSeqB;\n"
                 "rule:{ Tail } = TailSeen;\n"
                 "rule:{ ( Tail ) } = TailSeenB;\n");
  ASSERT_NE(domain, nullptr);
  struct Case {
    std::vector<std::string> concepts;
    std::vector<std::string> written;  // concepts_of the results
  } const cases[] = {
      {{concept_record("Gap", "3,4"), concept_record("Inner", "4,7")},
       {"Gap (3,4)", "GapSeq (0,7)", "GapSeqB (0,7)", "Inner (4,7)", "InnerSeq (0,14)",
        "InnerSeqB (0,14)"}},
      {{concept_record("Outer", "0,7"), concept_record("Gap", "3,4"),
        concept_record("Inner", "4,7"), concept_record("Over", "5,14"),
        concept_record("Tail", "14,14")},
       {"Gap (3,4)", "GapSeq (0,7)", "GapSeqB (0,7)", "Inner (4,7)", "InnerSeq (0,14)",
        "InnerSeqB (0,14)", "Outer (0,7)", "OuterSeq (0,14)", "OuterSeqB (0,14)", "Over (5,14)",
        "OverSeq (0,14)", "OverSeqB (0,14)", "Tail (14,14)", "TailSeen (14,14)",
        "TailSeenB (14,14)"}},
  };
  for (Case const& c : cases) {
    std::size_t const slots = c.concepts.size() + kTokens.size();
    // Where the tokens stand among the records: every choice of slots, in
    // turn.
    std::vector<std::vector<bool>> placements;
    std::vector<bool> token_at(slots, false);
    std::fill(token_at.end() - static_cast<std::ptrdiff_t>(kTokens.size()), token_at.end(), true);
    do placements.push_back(token_at);
    while (std::next_permutation(token_at.begin(), token_at.end()));

    std::vector<std::string> concepts = c.concepts;
    std::sort(concepts.begin(), concepts.end());
    std::size_t order = 0;
    do {
      std::vector<bool> const& tokens_at = placements[order++ % placements.size()];
      std::vector<std::string> records;
      auto concept = concepts.begin();
      auto token = kTokens.begin();
      for (bool is_token : tokens_at) records.push_back(is_token ? *token++ : *concept++);
      std::string const document = sentence_document(records);
      SCOPED_TRACE(document);
      EXPECT_EQ(concepts_of(processed(document, {domain})), c.written);
    } while (std::next_permutation(concepts.begin(), concepts.end()));
  }
  qor_api_dec_ref(domain, nullptr);
  EXPECT_EQ(error_.code, 0) << error_.message;
}

// A concept handed to a domain from outside: its URI and span in "the dog
// walked".
struct Given {
  char const* uri;
  unsigned begin;
  unsigned end;
};

std::string record_of(Given const& given) {
  return concept_record(given.uri, std::to_string(given.begin) + "," + std::to_string(given.end));
}

// qor_api_add_concept begins a concept at a token's begin only.
bool api_can_add(Given const& given) {
  return given.begin == 0 || given.begin == 4 || given.begin == 8;
}

// The same concepts reach a domain listed in JSON in any order, added with
// qor_api_add_concept in any order, split between the two, or (where they
// cover tokens) made by earlier domains' lexicons, and the domain's rules
// match alike: over each concept, forward and backtracking, over pairs of
// them, and over a concept another rule of the domain made of one given
// (Lead, which a later rule of the domain sees). Of two concepts of one URI
// made at one place the longer stays. Every order is listed in JSON; every
// order is added through the C API when every concept can be; the splits
// are taken in turn, one or more per order, so that each is taken.
TEST_F(CApiAnalysisTest, GivenConceptsMatchAlikeInEveryOrderAndWayIn) {
  qor_object* const domain = load_rules("given",
                                        "rule:{ Xa } = XX;\n"
                                        "rule:{ ( Xa ) } = XXB;\n"
                                        "rule:{ Mid } = MidSeen;\n"
                                        "rule:{ <\"the\"> Yon } = YonAfterThe;\n"
                                        "rule:{ <\"the\"> Zed } = ZedAfterThe;\n"
                                        "rule:{ <\"the\"> Inner } = InnerAfterThe;\n"
                                        "rule:{ <\"the\"> ( Inner ) } = InnerAfterTheB;\n"
                                        "rule:{ <\"the\"> Over } = OverAfterThe;\n"
                                        "rule:{ Art Inner } = ArtInner;\n"
                                        "rule:{ ( Art ) ( Inner ) } = ArtInnerB;\n"
                                        "rule:{ Art Xa } = ArtXa;\n"
                                        "rule:{ Art } = Lead;\n"
                                        "rule:{ Lead Inner } = LeadInner;\n"
                                        "rule:{ Lead Xa } = LeadXa;\n"
                                        "rule:{ Both <\"walked\"> } = BothWalked;\n"
                                        "rule:{ Both Wen } = BothWen;\n"
                                        "rule:{ Wen <\"walked\"> } = WenWalked;\n"
                                        "rule:{ Qb Qa } = Pba;\n"
                                        "rule:{ Qb Qb } = Pbb;\n");
  ASSERT_NE(domain, nullptr);
  // The results JSON after the domain ran on "the dog walked": `listed` read
  // from JSON with the tokens (the text analysed when there are none), then
  // `added` through the C API, each in order.
  auto const given_to = [&](std::vector<Given> const& listed, std::vector<Given> const& added) {
    std::string written;
    std::vector<std::string> records;
    for (Given const& given : listed) records.push_back(record_of(given));
    records.insert(records.end(), kTokens.begin(), kTokens.end());
    std::string const document = sentence_document(records);
    // Concepts without width are the reader's allowance: the text's analysis
    // takes none.
    bool const from_text =
        listed.empty() && std::all_of(added.begin(), added.end(),
                                      [](Given const& g) { return g.begin < g.end; });
    qor_object* const result =
        from_text ? analyze("the dog walked")
                  : analyze(document.c_str(), document.size(), R"({"input_type":"json"})");
    if (result == nullptr) return written;
    // A concept of a URI at the place of a longer one of the URI is
    // refused, as insertion refuses it.
    for (Given const& given : added) {
      qor_api_add_concept(result, given.begin, given.end, given.uri, false, &error_);
    }
    EXPECT_EQ(qor_api_domain_process(domain, result, &error_), result) << error_.message;
    written = json(result);
    qor_api_dec_ref(result, nullptr);
    return written;
  };
  struct Case {
    std::vector<Given> concepts;
    std::vector<std::string> expected;  // among the concepts written
    std::vector<std::string> absent;
    // Earlier domains, each run in every order, that make the concepts from
    // the text; none when some concept covers no token.
    std::vector<char const*> lexicons;
  } const cases[] = {
      // Two of one URI at one token, each matched at its own extent.
      {{{"Xa", 3, 3}, {"Xa", 5, 5}}, {"XX (3,3)", "XX (5,7)", "XXB (3,3)", "XXB (5,7)"}, {}, {}},
      {{{"Xa", 3, 4}, {"Xa", 4, 7}}, {"XX (3,3)", "XX (4,7)", "XXB (3,3)", "XXB (4,7)"}, {}, {}},
      {{{"Xa", 4, 4}, {"Xa", 4, 7}}, {"XX (4,7)", "XXB (4,7)"}, {"XX (4,4)", "XXB (4,4)"}, {}},
      {{{"Xa", 4, 14}, {"Xa", 4, 7}},
       {"XX (4,14)", "XXB (4,14)"},
       {"XX (4,7)", "XXB (4,7)"},
       {"lexicon:{ dog } = Xa;\n", "lexicon:{ dog walked } = Xa;\n"}},
      // A concept without width and a covering one at one token.
      {{{"Yon", 4, 4}, {"Inner", 4, 7}},
       {"InnerAfterThe (0,7)", "InnerAfterTheB (0,7)", "YonAfterThe (0,3)"},
       {},
       {}},
      // An adjacent pair, and a rule over a rule's concept of one of them.
      {{{"Art", 0, 3}, {"Inner", 4, 7}},
       {"ArtInner (0,7)", "ArtInnerB (0,7)", "Lead (0,3)", "LeadInner (0,7)"},
       {},
       {"lexicon:{ the } = Art;\nlexicon:{ dog } = Inner;\n"}},
      // Nested (Art in Both), without width at a token's edge (Zed, Yon,
      // Wen), adjacent pairs.
      {{{"Art", 0, 3}, {"Both", 0, 7}, {"Zed", 4, 4}, {"Yon", 4, 4}, {"Inner", 4, 7},
        {"Wen", 8, 8}},
       {"ArtInner (0,7)", "ArtInnerB (0,7)", "BothWalked (0,14)", "BothWen (0,7)", "Lead (0,3)",
        "LeadInner (0,7)", "InnerAfterThe (0,7)", "InnerAfterTheB (0,7)", "WenWalked (8,14)",
        "YonAfterThe (0,3)", "ZedAfterThe (0,3)"},
       {},
       {}},
      // Two of one URI at one token, without width inside a token (Mid),
      // crossing (Over over the end of Both and of Xa).
      {{{"Art", 0, 3}, {"Both", 0, 7}, {"Xa", 4, 4}, {"Xa", 4, 7}, {"Mid", 5, 5},
        {"Over", 5, 14}},
       {"ArtXa (0,7)", "BothWalked (0,14)", "Lead (0,3)", "LeadXa (0,7)", "MidSeen (5,7)",
        "OverAfterThe (0,14)", "XX (4,7)", "XXB (4,7)"},
       {"XX (4,4)", "XXB (4,4)"},
       {}},
      // Between "dog" and "walked" (Qb), without width at the start of
      // "walked" (Qa) and over it (Qb): the one that covers no token closes
      // before the node of the one over "walked".
      {{{"Qb", 7, 8}, {"Qa", 8, 8}, {"Qb", 8, 14}}, {"Pba (7,7)", "Pbb (7,14)"}, {}, {}},
  };
  std::size_t lexicon_domains = 0;
  for (Case const& c : cases) {
    std::vector<std::size_t> addable;
    for (std::size_t i = 0; i < c.concepts.size(); ++i) {
      if (api_can_add(c.concepts[i])) addable.push_back(i);
    }
    std::size_t const splits = std::size_t{1} << addable.size();
    std::size_t orders = 1;
    for (std::size_t n = 2; n <= c.concepts.size(); ++n) orders *= n;

    // The concepts the rules made, without those given.
    auto const made = [&](std::vector<std::string> all) {
      all.erase(std::remove_if(all.begin(), all.end(),
                               [&](std::string const& member) {
                                 return std::any_of(c.concepts.begin(), c.concepts.end(),
                                                    [&](Given const& g) {
                                                      return member.rfind(std::string(g.uri) + " ",
                                                                          0) == 0;
                                                    });
                               }),
                all.end());
      return all;
    };
    std::vector<std::size_t> order(c.concepts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::string> all_written;
    std::vector<std::string> reference;  // the concepts the rules made
    std::size_t number = 0;
    do {
      std::vector<Given> listed;
      for (std::size_t i : order) listed.push_back(c.concepts[i]);
      std::string const written = given_to(listed, {});
      SCOPED_TRACE(written);
      if (number == 0) {
        all_written = concepts_of(written);
        reference = made(all_written);
        for (std::string const& expected : c.expected) {
          EXPECT_THAT(reference, ::testing::Contains(expected));
        }
        for (std::string const& absent : c.absent) {
          EXPECT_THAT(reference, ::testing::Not(::testing::Contains(absent)));
        }
      }
      EXPECT_EQ(concepts_of(written), all_written);
      if (addable.size() == c.concepts.size()) {
        std::string const added = given_to({}, listed);
        EXPECT_EQ(made(concepts_of(added)), reference) << "added";
        if (number == 0) {
          // What the library wrote reads back as it was.
          std::string const back =
              results(added.c_str(), added.size(), R"({"input_type":"json"})");
          EXPECT_EQ(concepts_of(back), concepts_of(added));
          EXPECT_EQ(results(back.c_str(), back.size(), R"({"input_type":"json"})"), back);
        }
      }
      for (std::size_t split = number % splits; split < splits; split += orders) {
        std::vector<Given> in_json;
        std::vector<Given> added;
        for (std::size_t i : order) {
          auto const bit = std::find(addable.begin(), addable.end(), i) - addable.begin();
          bool const add =
              bit < static_cast<std::ptrdiff_t>(addable.size()) && ((split >> bit) & 1) != 0;
          (add ? added : in_json).push_back(c.concepts[i]);
        }
        EXPECT_EQ(made(concepts_of(given_to(in_json, added))), reference)
            << "split " << split;
      }
      ++number;
    } while (std::next_permutation(order.begin(), order.end()));

    if (c.lexicons.empty()) continue;
    std::vector<qor_object*> lexicons;
    for (char const* source : c.lexicons) {
      lexicons.push_back(load_rules("lexicon" + std::to_string(++lexicon_domains), source));
      ASSERT_NE(lexicons.back(), nullptr);
    }
    std::sort(lexicons.begin(), lexicons.end());
    do {
      std::vector<qor_object*> domains = lexicons;
      domains.push_back(domain);
      qor_object* const result = analyze("the dog walked");
      for (qor_object* run : domains) {
        EXPECT_EQ(qor_api_domain_process(run, result, &error_), result) << error_.message;
      }
      EXPECT_EQ(made(concepts_of(json(result))), reference) << json(result);
      qor_api_dec_ref(result, nullptr);
    } while (std::next_permutation(lexicons.begin(), lexicons.end()));
    for (qor_object* lexicon : lexicons) qor_api_dec_ref(lexicon, nullptr);
  }
  qor_api_dec_ref(domain, nullptr);
  EXPECT_EQ(error_.code, 0) << error_.message;
}

// Random sets of concepts over "the dog walked" (without width at and
// inside tokens, between tokens, nested, crossing, two of one URI at one
// place) match alike whatever order their records are listed in: forward
// with the tokens after them, backward with the tokens before them, and
// shuffled among the tokens. The rules are over each URI and each pair of
// URIs, forward and backtracking. The seed is fixed: a failure names its
// document.
TEST_F(CApiAnalysisTest, RandomConceptSetsMatchAlikeInEveryListedOrder) {
  char const* const uris[] = {"Qa", "Qb", "Qc"};
  std::string rules;
  for (char const* first : uris) {
    rules += std::string("rule:{ ") + first + " } = P" + first + ";\n";
    for (char const* second : uris) {
      std::string const pair = std::string(first) + second;
      rules += std::string("rule:{ ") + first + " " + second + " } = P" + pair + ";\n";
      rules += std::string("rule:{ ( ") + first + " ) ( " + second + " ) } = B" + pair + ";\n";
    }
  }
  qor_object* const domain = load_rules("pairs", rules.c_str());
  ASSERT_NE(domain, nullptr);
  // The edges of the tokens, a place inside each, and the sentence's edges.
  unsigned const places[] = {0, 1, 3, 4, 5, 7, 8, 10, 14};
  std::size_t const place_count = sizeof(places) / sizeof(places[0]);
  std::mt19937 random(103);
  auto const pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::size_t differing = 0;
  for (int set = 0; set < 3000; ++set) {
    std::vector<std::string> concepts;
    for (std::size_t n = 2 + pick(4); n > 0; --n) {
      std::size_t const begin = pick(place_count);
      // One in three without width.
      std::size_t const end = pick(3) == 0 ? begin : begin + pick(place_count - begin);
      concepts.push_back(record_of({uris[pick(3)], places[begin], places[end]}));
    }
    std::vector<std::string> forward = concepts;
    forward.insert(forward.end(), kTokens.begin(), kTokens.end());
    std::vector<std::string> backward = kTokens;
    backward.insert(backward.end(), concepts.rbegin(), concepts.rend());
    // Shuffled, then the tokens put back in their order where tokens fell.
    std::vector<std::string> shuffled = forward;
    for (std::size_t i = shuffled.size(); i > 1; --i) std::swap(shuffled[i - 1], shuffled[pick(i)]);
    auto token = kTokens.begin();
    for (std::string& record : shuffled) {
      if (record.rfind("[3,", 0) == 0) record = *token++;
    }
    std::vector<std::string> const reference =
        concepts_of(processed(sentence_document(forward), {domain}));
    bool differs = false;
    for (auto const* order : {&backward, &shuffled}) {
      std::string const document = sentence_document(*order);
      std::vector<std::string> const found = concepts_of(processed(document, {domain}));
      if (found == reference) continue;
      differs = true;
      if (differing < 3) {
        ADD_FAILURE() << document << "\nmatches otherwise than\n"
                      << sentence_document(forward);
      }
    }
    differing += differs;
  }
  EXPECT_EQ(differing, 0u);
  qor_api_dec_ref(domain, nullptr);
  EXPECT_EQ(error_.code, 0) << error_.message;
}

// A rule over a concept made of a match of a concept that covers no token
// (XX over Xa) matches it on the document read back as in the process that
// made it: domains xx and yy run one after the other, and xx's results read
// back and run through yy, write the same.
TEST_F(CApiAnalysisTest, ADomainPipelineSplitAcrossJsonWritesTheSame) {
  qor_object* const xx = load_rules("xx", "rule:{ Xa } = XX;\n");
  qor_object* const yy = load_rules("yy", "rule:{ XX } = YY;\n");
  ASSERT_NE(xx, nullptr);
  ASSERT_NE(yy, nullptr);
  struct Case {
    char const* xa;
    char const* yy;
  } const cases[] = {{"3,4", "YY (3,3)"}, {"0,0", "YY (0,0)"}, {"14,14", "YY (14,14)"},
                     {"4,8", "YY (4,7)"}};
  for (Case const& c : cases) {
    std::vector<std::string> records = kTokens;
    records.insert(records.begin(), concept_record("Xa", c.xa));
    std::string const document = sentence_document(records);
    SCOPED_TRACE(document);
    std::string const at_once = processed(document, {xx, yy});
    EXPECT_THAT(members_of(at_once), ::testing::Contains(c.yy)) << at_once;
    std::string const split = processed(processed(document, {xx}), {yy});
    EXPECT_EQ(members_of(split), members_of(at_once)) << split;
  }
  qor_api_dec_ref(yy, nullptr);
  qor_api_dec_ref(xx, nullptr);
  EXPECT_EQ(error_.code, 0) << error_.message;
}

// A document whose first concept record is not "Sentence" gets a second
// sentence concept; both open the sentence, before its first token, in the
// results written (the concepts the domain flagged, or all), and the
// document written with all its concepts reads back unchanged.
TEST_F(CApiAnalysisTest, BothSentenceConceptsOpenTheSentence) {
  qor_object* const domain = load_rules("xa", "rule:{ Xa } = XX;\n");
  ASSERT_NE(domain, nullptr);
  std::vector<std::string> records = kTokens;
  records.insert(records.begin(), concept_record("Xa", "5,7"));
  std::string const document = sentence_document(records);
  struct Case {
    char const* options;
    bool all_written;
  } const cases[] = {{R"({"input_type":"json"})", false},
                     {R"({"input_type":"json","annotation_filter":"__debug__"})", true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.options);
    std::string const written = processed(document, {domain}, c.options);
    nlohmann::json const parsed = nlohmann::json::parse(written);
    std::vector<std::string> heads;
    for (nlohmann::json const& member : parsed["sentences"][0][3]) {
      if (member[0] == 3) break;
      heads.push_back(member[3].get<std::string>());
    }
    EXPECT_THAT(heads, ::testing::ElementsAre("Sentence", "Sentence")) << written;
    if (c.all_written) {
      EXPECT_EQ(results(written.c_str(), written.size(), c.options), written);
    }
  }
  qor_api_dec_ref(domain, nullptr);
  EXPECT_EQ(error_.code, 0) << error_.message;
}

TEST_F(CApiAnalysisTest, AnalyzeFilenameCopiesOut) {
  std::size_t length = 0;
  EXPECT_EQ(qor_api_analyze_filename(analyzer_, nullptr, &length, &error_), 0);
  std::string const expected = root_.plugins().tiny().file("tiny.language");
  ASSERT_EQ(length, expected.size());
  std::string buffer(length + 1, '#');
  length = expected.size() - 1;
  EXPECT_EQ(qor_api_analyze_filename(analyzer_, buffer.data(), &length, &error_), 0);
  EXPECT_EQ(length, expected.size());
  EXPECT_EQ(buffer, std::string(expected.size() + 1, '#'));
  EXPECT_EQ(qor_api_analyze_filename(analyzer_, buffer.data(), &length, &error_), 1);
  EXPECT_EQ(buffer, expected + '\0');
}

TEST_F(CApiAnalysisTest, Failures) {
  struct Case {
    qor_object* handle;
    char const* options;
    char const* message;
  } const cases[] = {
      {nullptr, "{}", "Analyzer has not been initialized."},
      {analyzer_, R"({"input_type":"xml"})", "Input type not supported: [text,json]"},
  };
  for (Case const& c : cases) {
    qor_exception error = sentinel_record();
    EXPECT_EQ(qor_api_analyze_document(c.handle, "x", 1, c.options, 0, &error), nullptr);
    EXPECT_EQ(error.code, 1);
    EXPECT_STREQ(error.message, c.message);
  }
  qor_exception error = sentinel_record();
  EXPECT_EQ(qor_api_get_analyzer(nullptr, "{}", 0, &error), nullptr);
  EXPECT_STREQ(error.message, "Engine has not been initialized.");
  // A handle of another kind where a result is due.
  error = sentinel_record();
  EXPECT_EQ(qor_api_get_byte_offset(engine_, 3, &error), 0xFFFFFFFFu);
  EXPECT_STREQ(error.message, "Result Object has not been initialized.");
}

// A document given as JSON that the reader refuses comes back as an error of
// the call: one nested far too deep for the stack, and one whose offset is
// beyond 32 bits, which once read as its low bits.
TEST_F(CApiAnalysisTest, JsonInputTheReaderRefuses) {
  std::string deep = R"({"sentences":[[1,0,1,[[3,0,1,"a",[],[)";
  for (int i = 0; i < 50000; ++i) deep += R"(["a","b",[)";
  deep += R"(["c","d"])";
  for (int i = 0; i < 50000; ++i) deep += "]]";
  deep += "]]]]]}";
  struct Case {
    std::string document;
    char const* message;
  } const cases[] = {
      {deep, "Invalid zek/json format,Document nested deeper than 64 levels."},
      {R"({"sentences":[[1,0,18,[[3,0,4294967296,"John",[],[]]]]]})",
       "Invalid zek/json format,number out of range: 4294967296"},
  };
  for (Case const& c : cases) {
    qor_exception error = sentinel_record();
    EXPECT_EQ(qor_api_analyze_document(analyzer_, c.document.c_str(), c.document.size(),
                                       R"({"input_type":"json"})", 0, &error),
              nullptr);
    EXPECT_NE(error.code, 0);
    EXPECT_STREQ(error.message, c.message);
  }
}

TEST_F(CApiAnalysisTest, ConceptsAndOffsetsOnMultiByteText) {
  qor_object* const result = analyze("Zoë lives in Köln.");
  auto* const city = qor_api_add_concept(result, 13, 17, "City", true, &error_);
  ASSERT_NE(city, nullptr) << error_.message;
  EXPECT_NE(json(result).find(R"([2,14,19,"City",{}])"), std::string::npos) << json(result);
  EXPECT_EQ(qor_api_get_concept(result, 14, 19, "City", false, &error_), city);
  EXPECT_EQ(qor_api_get_concept(result, 14, 19, "Town", false, &error_), nullptr);
  EXPECT_EQ(qor_api_add_concept(result, 1, 4, "X", false, &error_), nullptr);
  EXPECT_NE(qor_api_add_concept(result, 5, 100, "X", false, &error_), nullptr);
  EXPECT_NE(json(result).find(R"([2,5,20,"X",{}])"), std::string::npos) << json(result);
  EXPECT_EQ(qor_api_get_byte_offset(result, 13, &error_), 14u);
  EXPECT_EQ(qor_api_get_byte_offset(result, 100, &error_), 100u);
  EXPECT_EQ(error_.code, 0) << error_.message;

  qor_exception error = sentinel_record();
  EXPECT_EQ(qor_api_add_concept(result, 0, 3, nullptr, false, &error), nullptr);
  EXPECT_EQ(error.code, 4);
  qor_api_dec_ref(result, nullptr);

  qor_object* const unicode = analyze("Zoë lives in Köln.", R"({"unicode_offset":"true"})");
  ASSERT_NE(qor_api_add_concept(unicode, 13, 17, "City", true, &error_), nullptr);
  EXPECT_NE(json(unicode).find(R"([2,13,17,"City",{}])"), std::string::npos) << json(unicode);
  std::string const text = json(unicode);
  qor_api_dec_ref(unicode, nullptr);

  qor_object* const from_json = qor_api_analyze_document(analyzer_, text.c_str(), text.size(),
                                                         R"({"input_type":"json"})", 0, &error_);
  ASSERT_NE(from_json, nullptr) << error_.message;
  error = sentinel_record();
  EXPECT_EQ(qor_api_get_byte_offset(from_json, 13, &error), 0xFFFFFFFFu);
  EXPECT_EQ(error.code, 1);
  EXPECT_STREQ(error.message, "unkown unicode offset mapping");
  qor_api_dec_ref(from_json, nullptr);
}

TEST_F(CApiAnalysisTest, RemovePosStopsAtACutToken) {
  char const* const options = R"({"hmm":"true","disambiguate":"false"})";
  qor_object* const result = analyze("the dog", options);
  std::string const before = json(result);
  qor_api_remove_pos(result, 4, 7, "V-Pres", false, &error_);
  std::string const after = json(result);
  EXPECT_NE(before.find("V-Pres"), std::string::npos) << before;
  EXPECT_EQ(after.find("V-Pres"), std::string::npos) << after;
  EXPECT_NE(after.find("Nn-Sg"), std::string::npos) << after;
  qor_api_dec_ref(result, nullptr);

  qor_object* const cut = analyze("the dog", options);
  qor_api_remove_pos(cut, 4, 6, "V-Pres", false, &error_);
  EXPECT_EQ(json(cut), before);
  qor_api_dec_ref(cut, nullptr);
}

TEST_F(CApiAnalysisTest, EmptyProfileAndNullDomain) {
  qor_object* const result = analyze("the dog", R"({"profiler":"true"})");
  EXPECT_EQ(
      text_of([&](std::size_t* n) { return qor_api_get_profiling_json_buffer(result, n, &error_); }),
      R"({"profile":{"matches":{"concept":{},"description":"results of rules that matches the same data."},"rules":{"description":"timing/counts of the different rules,lexicons,api calls,anaphora and conjecture.","files":{}}}})");
  qor_exception error = sentinel_record();
  EXPECT_EQ(qor_api_domain_process(nullptr, result, &error), nullptr);
  EXPECT_EQ(error.code, 1);
  EXPECT_STREQ(error.message, "Result Object has not been initialized.");
  qor_api_dec_ref(result, nullptr);
}

// The text a client passes is only read: it may lie in read-only memory,
// it comes back unchanged, and every offset of the results points at it,
// also where a word hyphenated across a line break is joined into one token.
TEST_F(CApiAnalysisTest, JoinedWordsOfReadOnlyTextsPointAtTheText) {
  struct Case {
    std::string text;
    std::string token;  // a token record, as written with byte offsets
  };
  std::vector<Case> const cases = {
      // Before ASCII: the joined word spans its continuation.
      {"It is a long-\r\nword.here and fine.", R"([3,8,19,"longword",)"},
      {"It is a long-\r\nword.here and fine.", R"([3,19,20,".",)"},
      {"A long-\r\nword. Then more.", R"([3,2,13,"longword",)"},
      // Before a multibyte character, moved with the continuation.
      {"well-\r\nknown\xC2\xABx", R"([3,0,12,"wellknown",)"},
      {"well-\r\nknown\xC2\xABx", "[3,12,14,\"\xC2\xAB\","},
      {"Ein gro\xC3\x9F-  \r\nartiger Tag.", "[3,4,21,\"gro\xC3\x9F" "artiger\","},
      // One join after another.
      {"long-\r\nword-\r\nmore here", R"([3,0,18,"longwordmore",)"},
      // Before measure tokens: the pieces of the split lie on their text.
      {"5-\r\nkg\xE2\x82\xAC" "7", R"([3,4,6,"kg",)"},
      {"5-\r\nkg\xE2\x82\xAC" "7", "[3,6,9,\"\xE2\x82\xAC\","},
      {"It costs $5-\r\nbn now.", R"([3,14,16,"bn",)"},
      // A joined word cut at its apostrophe: the cut lies in the continuation.
      {"They wou-\r\nldn't go.", R"([3,5,13,"would",)"},
  };
  for (Case const& c : cases) {
    ReadOnlyText const text(c.text);
    ASSERT_NE(text.data(), nullptr);
    std::string const bytes = results(text.data(), text.size(), "{}");
    EXPECT_THAT(bytes, HasSubstr(c.token)) << c.text;
    EXPECT_THAT(zentak_test::results_violations(bytes, TextView::bytes(c.text)), IsEmpty())
        << c.text << "\n" << bytes;
    std::string const code_points =
        results(text.data(), text.size(), R"({"unicode_offset":"true"})");
    EXPECT_THAT(zentak_test::results_violations(code_points, TextView::code_points(c.text)),
                IsEmpty())
        << c.text << "\n" << code_points;
    // The ICU splitter joins nothing; it reads the text where it lies too.
    std::string const icu = results(text.data(), text.size(), R"({"sentyziser":"icu"})");
    EXPECT_THAT(zentak_test::results_violations(icu, TextView::bytes(c.text)), IsEmpty())
        << c.text << "\n" << icu;
    // And so does the reader of results JSON.
    ReadOnlyText const written(bytes);
    ASSERT_NE(written.data(), nullptr);
    EXPECT_THAT(results(written.data(), written.size(), R"({"input_type":"json"})"),
                HasSubstr(c.token))
        << c.text;
  }
}

TEST_F(CApiAnalysisTest, AWritableTextStaysAsItWasAndAnalysesAlike) {
  for (std::string const line_end : {"\n", "\r\n"}) {
    std::string const original =
        "A long-" + line_end + "word.here and more-" + line_end + "over, fine.";
    std::string buffer = original;
    std::string const first = results(buffer.data(), buffer.size(), "{}");
    EXPECT_EQ(buffer, original);
    EXPECT_EQ(results(buffer.data(), buffer.size(), "{}"), first);
    EXPECT_THAT(first, HasSubstr(R"("moreover",)"));
  }
}

}  // namespace
