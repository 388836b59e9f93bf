// The plugin C API on documents built by hand.

#include "zentak/plugin_api.h"

#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/results_json.h"
#include "document/attributes.h"
#include "support/log_capture.h"
#include "support/sentence_document.h"
#include "zentak/plugin.h"

namespace {

using zentak_test::SentenceDocument;

// An annotation is passed to the C API as the same pointer under the opaque handle type.
zentak_plugin_annotation* handle(qor::Annotation* annotation) {
  return reinterpret_cast<zentak_plugin_annotation*>(annotation);
}

// A plugin context handle is the address of a PluginContext struct.
zentak_plugin_context const* handle(zentak::plugins::PluginContext const& context) {
  return reinterpret_cast<zentak_plugin_context const*>(&context);
}

// Maps null to "<null>" so that a null result cannot pass for an expected empty text.
std::string text(char const* text) { return text == nullptr ? "<null>" : text; }

// "New York City", its first and last tokens with one reading each (stem =
// literal), "York" without readings.
class PluginApiTest : public ::testing::Test {
 protected:
  // Clearing token 1's readings gives the fixture's case of York without readings.
  PluginApiTest() { document_.token(1)->morph_data.clear(); }

  zentak_plugin_annotation* token(std::size_t i) { return handle(document_.token(i)); }

  SentenceDocument document_{"New York City", {"Prop", "Prop", "Prop"}};
};

// Index i walks the own pairs first and then the shared list: here a and b at 0 and 1, and the
// shared c at 2. Although b was added before a, it comes out second.
TEST_F(PluginApiTest, AttributesByIndexOwnPairsThenSharedOnes) {
  qor::Concept concept("Place", 0, 3);
  concept.add("b", "2", qor::kOwnList);
  concept.add("a", "1", qor::kOwnList);
  // The shared list is a separate Attributes object that the concept points to.
  concept.attributes.shared_attributes = std::make_shared<qor::Attributes>();
  concept.attributes.shared_attributes->add("c", "3");

  std::vector<std::string> keys;
  std::vector<std::string> values;
  // The loop stops at the first null key, which for three pairs is index 3.
  for (int i = 0; zentak_plugin_concept_attribute_key(handle(&concept), i) != nullptr; ++i) {
    keys.push_back(zentak_plugin_string_to_string(zentak_plugin_concept_attribute_key(handle(&concept), i)));
    values.push_back(zentak_plugin_any_to_string(zentak_plugin_concept_attribute_value(handle(&concept), i)));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3"}));
  // An index past the last pair, or a negative one, gives null for both key and value.
  for (int outside : {3, -1}) {
    EXPECT_EQ(zentak_plugin_concept_attribute_key(handle(&concept), outside), nullptr) << outside;
    EXPECT_EQ(zentak_plugin_concept_attribute_value(handle(&concept), outside), nullptr) << outside;
  }
  // Without a shared list the own pairs are all there is.
  concept.attributes.shared_attributes.reset();
  // With only a and b left, index 2 is now past the end.
  EXPECT_EQ(zentak_plugin_concept_attribute_key(handle(&concept), 2), nullptr);
}

// No case gives null: an empty any and an invalid format value both become an empty text.
TEST_F(PluginApiTest, ValueTexts) {
  struct Case {
    boost::any value;
    std::string text;
  };
  // A format value yields its resolved text, and falls back to the format itself when the resolved
  // text is empty.
  std::vector<Case> const cases = {
      {std::string("plain"), "plain"},
      {qor::AttributeFormatValue{"{x}", "resolved"}, "resolved"},
      {qor::AttributeFormatValue{"{x}", ""}, "{x}"},
      {qor::AttributeFormatInvalidValue{}, ""},
      {boost::any(), ""},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(text(zentak_plugin_any_to_string(reinterpret_cast<zentak_plugin_value const*>(&c.value))),
              c.text);
  }
}

// add_attribute refuses only a pair that is already present. A second value under the same key is
// added, yet get_attribute still returns the first one, v.
TEST_F(PluginApiTest, AddGetAndRemoveOnConceptsOnly) {
  qor::Concept* const place = document_.insert("Place", "", 0, 1);
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(zentak_plugin_concept_add_attribute(handle(place), "k", "v"));
  EXPECT_FALSE(zentak_plugin_concept_add_attribute(handle(place), "k", "v"));
  EXPECT_TRUE(zentak_plugin_concept_add_attribute(handle(place), "k", "w"));
  EXPECT_TRUE(zentak_plugin_concept_has_attribute(handle(place), "k"));
  EXPECT_FALSE(zentak_plugin_concept_has_attribute(handle(place), "K"));
  EXPECT_EQ(text(zentak_plugin_concept_get_attribute(handle(place), "k")), "v");
  // A missing key gives an empty text, not null.
  EXPECT_EQ(text(zentak_plugin_concept_get_attribute(handle(place), "missing")), "");
  // A shared list takes the pair unless the key is internal.
  place->attributes.shared_attributes = std::make_shared<qor::Attributes>();
  EXPECT_TRUE(zentak_plugin_concept_add_attribute(handle(place), "s", "1"));
  // The key _i lands in the concept's own list while s goes to the shared one, as the two checks
  // below confirm.
  EXPECT_TRUE(zentak_plugin_concept_add_attribute(handle(place), "_i", "1"));
  EXPECT_TRUE(place->attributes.shared_attributes->has_attribute("s"));
  EXPECT_TRUE(place->attributes.attributes.has_attribute("_i"));

  // A token handle is not a concept, so adding fails and the readers give empty texts.
  EXPECT_FALSE(zentak_plugin_concept_add_attribute(token(0), "k", "v"));
  EXPECT_EQ(text(zentak_plugin_concept_get_attribute(token(0), "k")), "");
  EXPECT_EQ(text(zentak_plugin_concept_uri(token(0))), "");

  EXPECT_EQ(zentak_plugin_concept_is_deleted(handle(place)), 0);
  // remove returns the concept it marked. The concept stays in the list, and the render shows it
  // with an x prefix.
  EXPECT_EQ(zentak_plugin_concept_remove(handle(place)), handle(place));
  EXPECT_TRUE(place->state.test(qor::Concept::deleted));
  EXPECT_EQ(zentak_plugin_concept_is_deleted(handle(place)), 1);
  EXPECT_EQ(document_.render(), "[Sentence [xPlace New York ] City ]");
  // A token cannot be removed, so the result is null.
  EXPECT_EQ(zentak_plugin_concept_remove(token(0)), nullptr);
}

// City ends up with three readings: the fixture's own with stem City, a plain city, and a compound
// citystate whose components are A and B.
TEST_F(PluginApiTest, ReadingsAndHead) {
  qor::Token* const city = document_.token(2);
  city->morph_data.emplace_back("Noun", "city", 0.0);
  qor::MorphData compound("Noun", "citystate", 0.0);
  compound.components.emplace_back("Noun", "A", 0.0);
  compound.components.emplace_back("Noun", "B", 0.0);
  city->morph_data.push_back(compound);

  // find_morph_data returns the address of the reading at that index, here the list's second
  // element.
  EXPECT_EQ(find_morph_data(token(2), 1), reinterpret_cast<zentak_plugin_reading const*>(
                                              &*std::next(city->morph_data.begin())));
  // Both -1 and 3 fall outside the three readings at indexes 0 to 2.
  for (int outside : {-1, 3}) {
    EXPECT_EQ(find_morph_data(token(2), outside), nullptr) << outside;
    EXPECT_EQ(text(zentak_plugin_token_pos(token(2), outside)), "") << outside;
    EXPECT_EQ(text(zentak_plugin_token_stem(token(2), outside)), "") << outside;
  }
  EXPECT_EQ(text(zentak_plugin_token_pos(token(2), 1)), "Noun");
  // The stem at index 0 comes from the fixture's reading, whose stem is the literal City.
  EXPECT_EQ(text(zentak_plugin_token_stem(token(2), 0)), "City");
  // The head is the last component of the last reading, so B of citystate.
  EXPECT_EQ(text(zentak_plugin_token_head(token(2))), "B");
  // The head is read from the last reading only.
  city->morph_data.emplace_back("Noun", "plain", 0.0);
  // The new last reading has no components, so the head is empty even though citystate is still
  // there.
  EXPECT_EQ(text(zentak_plugin_token_head(token(2))), "");
  EXPECT_EQ(text(zentak_plugin_token_head(token(1))), "");
  EXPECT_EQ(find_morph_data(token(1), 0), nullptr);

  document_.token(0)->properties = {"cap", "first"};
  // Token attributes are the token's properties, matched whole, so fir does not match first.
  EXPECT_TRUE(zentak_plugin_token_has_attribute(token(0), "first"));
  EXPECT_FALSE(zentak_plugin_token_has_attribute(token(0), "fir"));
  // The literal comes from the token even when it has no readings.
  EXPECT_EQ(text(zentak_plugin_token_literal(token(1))), "York");
}

// The end is exclusive and a null end runs to the end of the list. Only tokens contribute text, so
// starting at the sentence concept changes nothing.
TEST_F(PluginApiTest, RangeTexts) {
  // This is the annotation after the last token; a range starting there has no tokens.
  qor::Annotation* const sentence_end = document_.token(2)->next;
  struct Case {
    char const* name;
    zentak_plugin_annotation const* first;
    zentak_plugin_annotation const* end;
    bool stems;
    std::string text;
  };
  std::vector<Case> const cases = {
      {"literals to the end of the list", token(0), nullptr, false, "New York City"},
      {"literals up to City", token(0), token(2), false, "New York"},
      {"from the sentence concept", handle(document_.sentence()->annotations.head), nullptr, false,
       "New York City"},
      {"no tokens", handle(sentence_end), nullptr, false, ""},
      {"empty range", token(1), token(1), false, ""},
      {"stems, York without readings", token(0), nullptr, true, "New,,City"},
  };
  for (Case const& c : cases) {
    char const* const separator = c.stems ? "," : " ";
    char const* const result = c.stems ? zentak_plugin_range_stem(c.first, c.end, separator)
                                       : zentak_plugin_range_literal(c.first, c.end, separator);
    EXPECT_EQ(text(result), c.text) << c.name;
  }

  // A null first annotation gives the constant: the thread's range text
  // stays as it was.
  char const* const kept = zentak_plugin_range_literal(token(0), nullptr, " ");
  // A null first argument returns a constant empty text and does not write the thread's range
  // buffer, which is why kept is checked only after these two calls.
  EXPECT_EQ(text(zentak_plugin_range_literal(nullptr, token(2), " ")), "");
  EXPECT_EQ(text(zentak_plugin_range_stem(nullptr, nullptr, " ")), "");
  EXPECT_EQ(text(kept), "New York City");
  // The previous range text may serve as the separator.
  EXPECT_EQ(text(zentak_plugin_range_literal(token(0), token(2), kept)), "NewNew York CityYork");
}

// insert over token range 0 to 1 puts A over New York, and B inserted over the same range wraps A.
TEST_F(PluginApiTest, NavigationAndAlignBegin) {
  qor::Concept* const a = document_.insert("A", "", 0, 1);
  qor::Concept* const b = document_.insert("B", "", 0, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(document_.render(), "[Sentence [B [A New York ] ] City ]");
  qor::Annotation* const head = document_.sentence()->annotations.head;
  qor::Sentence* const sentence = document_.sentence();

  // From A the walk goes back to B, which starts at the same place. With A itself as the second
  // argument, it stays at A.
  EXPECT_EQ(zentak_plugin_align_begin(handle(a), nullptr), handle(b));
  EXPECT_EQ(zentak_plugin_align_begin(handle(b), nullptr), handle(b));
  EXPECT_EQ(zentak_plugin_align_begin(handle(a), handle(a)), handle(a));
  // A token and the list head are already their own begin.
  EXPECT_EQ(zentak_plugin_align_begin(token(0), nullptr), token(0));
  EXPECT_EQ(zentak_plugin_align_begin(handle(head), nullptr), handle(head));
  // A run reaching the head of the list ends there.
  b->begin_offset = head->begin_offset;
  b->end_offset = head->end_offset;
  EXPECT_EQ(zentak_plugin_align_begin(handle(b), nullptr), handle(head));

  EXPECT_EQ(zentak_plugin_get_next(handle(b)), handle(a));
  EXPECT_EQ(zentak_plugin_get_prev(handle(b)), handle(head));
  EXPECT_EQ(zentak_plugin_get_prev(handle(head)), nullptr);
  EXPECT_EQ(zentak_plugin_get_type(handle(a)), ZENTAK_PLUGIN_CONCEPT);
  EXPECT_EQ(zentak_plugin_get_type(token(1)), ZENTAK_PLUGIN_TOKEN);
  // York spans bytes 4 to 8 of New York City.
  EXPECT_EQ(zentak_plugin_get_begin_offset(token(1)), 4u);
  EXPECT_EQ(zentak_plugin_get_end_offset(token(1)), 8u);
  EXPECT_EQ(text(zentak_plugin_concept_uri(handle(a))), "A");
  // A's end marker sits at 8, where York ends.
  zentak_plugin_annotation* const a_end = zentak_plugin_concept_get_end(handle(a));
  EXPECT_EQ(zentak_plugin_get_type(a_end), ZENTAK_PLUGIN_END_MARKER);
  EXPECT_EQ(zentak_plugin_get_begin_offset(a_end), 8u);

  // A SentenceInfo over the sentence serves as the sentence handle. Its end is an end-of-stream
  // marker with nothing after it.
  qor::SentenceInfo const info(sentence);
  auto const* const sentence_handle = reinterpret_cast<zentak_plugin_sentence const*>(&info);
  EXPECT_EQ(zentak_plugin_sentence_begin(sentence_handle), handle(head));
  EXPECT_EQ(zentak_plugin_get_type(zentak_plugin_sentence_end(sentence_handle)),
            ZENTAK_PLUGIN_END_OF_STREAM);
  EXPECT_EQ(zentak_plugin_get_next(zentak_plugin_sentence_end(sentence_handle)), nullptr);
}

// The context carries only the blackboard; its other three members are null.
TEST_F(PluginApiTest, UpdateConceptInCollectionIsExported) {
  zentak::plugins::PluginContext const context = {&document_.blackboard(), nullptr, nullptr,
                                                  nullptr};
  zentak_plugin_annotation* const place =
      zentak_plugin_update_concept_in_collection(handle(context), token(0), token(2), "Place");
  ASSERT_NE(place, nullptr);
  auto const* const concept = reinterpret_cast<qor::Concept const*>(place);
  EXPECT_EQ(concept->uri, "Place");
  // The new concept is marked import, and layout_faults finds nothing wrong with the list
  // afterwards.
  EXPECT_TRUE(concept->state.test(qor::Concept::import));
  EXPECT_EQ(document_.layout_faults(), "");
  std::ostringstream json;
  qor::stream_json_api_format(document_.blackboard(), json);
  EXPECT_NE(json.str().find(R"([2,0,8,"Place",{}])"), std::string::npos) << json.str();

  document_.blackboard().language = "tiny";
  // property reads the blackboard's language; a name it does not know, here id, gives an empty
  // text.
  EXPECT_EQ(text(zentak_plugin_property(handle(context), "language")), "tiny");
  EXPECT_EQ(text(zentak_plugin_property(handle(context), "id")), "");
}

// A collector that fails the way insertion fails on a bad match.
class ThrowingCollector : public qor::IAddConcept {
 public:
  // Both insertion overloads throw, whichever one the update calls.
  qor::Concept* operator()(qor::RawPtrIterator, qor::RawPtrIterator, std::string const&,
                           std::string const&, qor::Concept*, std::string const&) override {
    throw std::runtime_error("no place for it");
  }
  qor::Concept* operator()(qor::Annotation const*, qor::Annotation const*, std::string const&,
                           std::string const&, qor::Concept*, std::string const&) override {
    throw std::runtime_error("no place for it");
  }
};

// The C call catches the collector's runtime_error, returns null and logs one error that carries
// the message.
TEST_F(PluginApiTest, AFailureInsideGivesNullAndIsLogged) {
  zentak_test::LogCapture log;
  // Replacing the blackboard's collector makes every insertion throw.
  document_.blackboard().collector = std::make_shared<ThrowingCollector>();
  zentak::plugins::PluginContext const context = {&document_.blackboard(), nullptr, nullptr,
                                                  nullptr};
  EXPECT_EQ(zentak_plugin_update_concept_in_collection(handle(context), token(0), token(2), "X"),
            nullptr);
  std::vector<std::string> const errors = log.texts(qor::wlog::kError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no place for it"), std::string::npos) << errors[0];
}

// Every call here gets a null handle, a null argument or the wrong kind of annotation. The
// snapshot taken first is compared at the end to show that none of the calls changed the document.
TEST_F(PluginApiTest, NullAndWrongKindGiveTheNeutralValue) {
  qor::Concept* const place = document_.insert("Place", "", 0, 1);
  ASSERT_NE(place, nullptr);
  zentak_plugin_annotation* const concept = handle(place);
  zentak::plugins::PluginContext const context = {&document_.blackboard(), nullptr, nullptr,
                                                  nullptr};
  // This context is zero-initialized, so its blackboard pointer is null.
  zentak::plugins::PluginContext const no_document = {};
  std::string const before = document_.snapshot();

  // Texts: "".
  std::vector<std::pair<char const*, char const*>> const texts = {
      {"token_literal", zentak_plugin_token_literal(nullptr)},
      {"token_literal of a concept", zentak_plugin_token_literal(concept)},
      {"concept_uri", zentak_plugin_concept_uri(nullptr)},
      {"string_to_string", zentak_plugin_string_to_string(nullptr)},
      {"any_to_string", zentak_plugin_any_to_string(nullptr)},
      {"get_attribute", zentak_plugin_concept_get_attribute(nullptr, "k")},
      {"get_attribute null key", zentak_plugin_concept_get_attribute(concept, nullptr)},
      {"token_pos", zentak_plugin_token_pos(nullptr, 0)},
      {"token_pos of a concept", zentak_plugin_token_pos(concept, 0)},
      {"token_stem", zentak_plugin_token_stem(nullptr, 0)},
      {"token_head", zentak_plugin_token_head(nullptr)},
      {"property null context", zentak_plugin_property(nullptr, "language")},
      {"property no document", zentak_plugin_property(handle(no_document), "language")},
      {"property null name", zentak_plugin_property(handle(context), nullptr)},
      {"range_literal null separator", zentak_plugin_range_literal(token(0), nullptr, nullptr)},
      {"range_stem null separator", zentak_plugin_range_stem(token(0), nullptr, nullptr)},
  };
  // Each result must be a real empty text, since text() turns null into <null>.
  for (auto const& [name, result] : texts) EXPECT_EQ(text(result), "") << name;

  // Pointers: null.
  std::vector<std::pair<char const*, void const*>> const pointers = {
      {"get_next", zentak_plugin_get_next(nullptr)},
      {"get_prev", zentak_plugin_get_prev(nullptr)},
      {"concept_get_end", zentak_plugin_concept_get_end(nullptr)},
      {"concept_get_end of a token", zentak_plugin_concept_get_end(token(0))},
      {"sentence_begin", zentak_plugin_sentence_begin(nullptr)},
      {"sentence_end", zentak_plugin_sentence_end(nullptr)},
      {"concept_remove", zentak_plugin_concept_remove(nullptr)},
      {"attribute_key", zentak_plugin_concept_attribute_key(nullptr, 0)},
      {"attribute_value", zentak_plugin_concept_attribute_value(nullptr, 0)},
      {"attribute_key of a token", zentak_plugin_concept_attribute_key(token(0), 0)},
      {"find_morph_data", find_morph_data(nullptr, 0)},
      {"find_morph_data of a concept", find_morph_data(concept, 0)},
      {"align_begin", zentak_plugin_align_begin(nullptr, token(0))},
      {"update null context",
       zentak_plugin_update_concept_in_collection(nullptr, token(0), token(2), "X")},
      {"update no document",
       zentak_plugin_update_concept_in_collection(handle(no_document), token(0), token(2), "X")},
      {"update null first",
       zentak_plugin_update_concept_in_collection(handle(context), nullptr, token(2), "X")},
      {"update null end",
       zentak_plugin_update_concept_in_collection(handle(context), token(0), nullptr, "X")},
      {"update null uri",
       zentak_plugin_update_concept_in_collection(handle(context), token(0), token(2), nullptr)},
  };
  for (auto const& [name, result] : pointers) EXPECT_EQ(result, nullptr) << name;

  // Flags and numbers: false or 0.
  std::vector<std::pair<char const*, long>> const numbers = {
      {"get_begin_offset", zentak_plugin_get_begin_offset(nullptr)},
      {"get_end_offset", zentak_plugin_get_end_offset(nullptr)},
      {"get_type", zentak_plugin_get_type(nullptr)},
      {"concept_is_deleted", zentak_plugin_concept_is_deleted(nullptr)},
      {"concept_is_deleted of a token", zentak_plugin_concept_is_deleted(token(0))},
      {"has_attribute", zentak_plugin_concept_has_attribute(nullptr, "k")},
      {"has_attribute null key", zentak_plugin_concept_has_attribute(concept, nullptr)},
      {"add_attribute", zentak_plugin_concept_add_attribute(nullptr, "k", "v")},
      {"add_attribute null key", zentak_plugin_concept_add_attribute(concept, nullptr, "v")},
      {"add_attribute null value", zentak_plugin_concept_add_attribute(concept, "k", nullptr)},
      {"token_has_attribute", zentak_plugin_token_has_attribute(nullptr, "p")},
      {"token_has_attribute null name", zentak_plugin_token_has_attribute(token(0), nullptr)},
  };
  // The boolean results widen to long here, so false has to compare equal to 0.
  for (auto const& [name, result] : numbers) EXPECT_EQ(result, 0) << name;

  EXPECT_EQ(document_.snapshot(), before);
}

// Each thread has its own range text: a text returned on one thread stays
// while another thread makes its own.
TEST(PluginApiThreadsTest, RangeTextsArePerThread) {
  // The two texts differ, so one thread's result cannot be mistaken for the other's.
  SentenceDocument first_document("a b c");
  SentenceDocument second_document("dd ee ff gg");
  std::promise<void> first_made;
  std::promise<void> second_made;
  std::string first_text;
  std::string second_text;
  std::thread first([&] {
    // The first thread makes its text and keeps only the pointer until the second thread has built
    // its own text.
    char const* const kept =
        zentak_plugin_range_literal(handle(first_document.token(0)), nullptr, "+");
    first_made.set_value();
    second_made.get_future().wait();
    // The text is copied only now, after the second thread's call, so a buffer shared between
    // threads would show dd+ee+ff+gg here.
    first_text = kept;
  });
  std::thread second([&] {
    // The second thread waits until the first thread's text exists before making its own.
    first_made.get_future().wait();
    second_text = zentak_plugin_range_literal(handle(second_document.token(0)), nullptr, "+");
    second_made.set_value();
  });
  first.join();
  second.join();
  EXPECT_EQ(first_text, "a+b+c");
  EXPECT_EQ(second_text, "dd+ee+ff+gg");
}

}  // namespace
