/*
 * Exercises the lookup chains that a language builds from its configuration: the main morph chain,
 * the not-found guess chain, and named chains such as abbrev. Each entry is turned into a lookup
 * that answers through a LookupProxy, which can append property suffixes and share the document's
 * lookup cache. The fixture turns JSON configuration into descriptors under the engine mutex,
 * attaches a tiny language module to a Blackboard document, and returns that document. Each attach
 * replaces the previous analyzer handle and document. CountingLookup lets a test see how often a
 * proxy reaches its inner lookup.
 */
#include "language/lookup_chain.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/lookup.h"
#include "api/handles.h"
#include "document/blackboard.h"
#include "document/lookup_cache.h"
#include "engine/engine.h"
#include "engine/lookup_chain_descriptors.h"
#include "foundation/exception.h"
#include "foundation/options.h"
#include "language/language_module.h"
#include "support/scoped_env.h"
#include "support/test_engine.h"
#include "support/tiny_dapset.h"

namespace {

using qor::core::MorphDataDescriptor;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Labels = std::vector<std::string>;

// A word lookup with fixed answers that counts how often it is asked.
class CountingLookup : public qor::afst::LookupInterface {
 public:
  // answers_ maps a word to its labels, and any word not in the map gets an empty list.
  explicit CountingLookup(std::map<std::string, Labels> answers) : answers_(std::move(answers)) {}
  int type() const override { return 1; }
  Labels up(std::string const& word) override {
    // Every call is counted, misses included, which is how the proxy test tells cached answers
    // from fresh ones.
    ++calls;
    auto const found = answers_.find(word);
    return found != answers_.end() ? found->second : Labels();
  }
  int calls = 0;

 private:
  std::map<std::string, Labels> answers_;
};

// Documents of the tiny language whose chains are given as configuration
// entries, made into descriptors as the language loader makes them.
class LookupChainTest : public ::testing::Test {
 protected:
  // The initialiser list relies on the declaration order of the members: tiny_ exists before
  // engine_ reads its options, and engine_ exists before paths_ copies its dapset paths.
  LookupChainTest()
      : engine_(std::make_shared<qor::Engine>(tiny_.options())),
        paths_(engine_->dapset_paths().begin(), engine_->dapset_paths().end()) {}

  // A document attached to a language with the chains of `config` (keys
  // "morph_chain", "not_found" and "property_chain"); `adjust` may change
  // the language data before the attachment.
  qor::Blackboard& attach(nlohmann::json config, char const* analyzer_options = "{}",
                          std::function<void(qor::LanguageModuleData&)> const& adjust = {}) {
    *config_ = std::move(config);
    (*config_)["tokenizer_locale"] = "en";
    auto module = zentak_test::make_language_module("tiny");
    qor::LanguageModuleData& data = *module->data;
    // The module holds the same shared json object as the fixture, so a later attach or descriptor
    // call rewrites the configuration this module points at.
    data.config = config_;
    {
      // All three kinds of descriptor are built while holding the engine's mutex; named_chains
      // comes from the whole configuration rather than from a single key.
      std::lock_guard<std::mutex> const lock(engine_->get_mutex());
      data.morph_chain =
          qor::create_lookup_chain_descriptors(*engine_, *config_, "morph_chain", paths_);
      data.not_found =
          qor::create_lookup_chain_descriptors(*engine_, *config_, "not_found", paths_);
      data.named_chains = qor::create_named_lookup_descriptors(*engine_, *config_, paths_);
    }
    // adjust runs after the descriptors exist but before the analyzer handle is made, so it can
    // damage data that the attachment then checks, as the guesser test does.
    if (adjust) adjust(data);
    // Reassigning handle_ and document_ destroys the previous handle and document, so a reference
    // returned by an earlier attach must not be used after the next one.
    handle_ = std::make_unique<qor::api::Analyzer>(
        test_engine_, module, qor::convert_string_to_api_options(analyzer_options));
    document_ = std::make_unique<qor::Blackboard>(handle_.get(), nullptr, nullptr, 0);
    document_->set_analyzer(qor::get_analyzer(handle_.get()));
    return *document_;
  }

  // The descriptor of one main-chain entry; valid until the next call.
  MorphDataDescriptor descriptor(nlohmann::json const& entry) {
    *config_ = {{"morph_chain", {entry}}};
    // This takes the same mutex as attach, because descriptor creation goes through the shared
    // engine.
    std::lock_guard<std::mutex> const lock(engine_->get_mutex());
    return qor::create_lookup_chain_descriptors(*engine_, *config_, "morph_chain", paths_).at(0);
  }

  // Declared ahead of tiny_ and engine_ because members are built in declaration order, so this
  // environment scope is in place before either of them is constructed.
  zentak_test::ScopedEnv dapset_env_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_;
  std::vector<std::filesystem::path> paths_;
  // The pointer stays the same for the fixture's lifetime; attach and descriptor overwrite only
  // the json it holds.
  std::shared_ptr<nlohmann::json> config_ = std::make_shared<nlohmann::json>();
  std::shared_ptr<zentak_test::TestEngine> test_engine_ =
      std::make_shared<zentak_test::TestEngine>();
  std::unique_ptr<qor::api::Analyzer> handle_;
  // Declared after handle_, so it is destroyed before the handle it was built with.
  std::unique_ptr<qor::Blackboard> document_;
};

// The main chain looks up tiny.morph after lowering the text, then tiny.extra.morph with the nf
// property appended as a +nf suffix. The not-found chain is one guesser over tiny.morph and
// tiny.guess, and abbrev is a named chain over tiny.morph alone.
nlohmann::json const kMainAndExtra = {
    {"morph_chain",
     {{{"file", "tiny.morph"}, {"transform", "tolower"}},
      {{"file", "tiny.extra.morph"}, {"properties", "nf"}}}},
    {"not_found", {{{"lookup", "guesser"}, {"file", "tiny.morph"}, {"guesser", "tiny.guess"}}}},
    {"property_chain", {{"abbrev", {{{"file", "tiny.morph"}}}}}},
};

TEST_F(LookupChainTest, FirstLookupThatFindsAWordAnswersAndTheDocumentCachesIt) {
  qor::Blackboard& document = attach(kMainAndExtra);
  qor::core::MorphData const& chains = *document.morph_data;
  qor::core::LookupChain const& abbrev = document.named_lookups.at("abbrev");
  ASSERT_EQ(chains.lookups.size(), 2u);
  qor::core::ILookup const& extra = *chains.lookups[1];
  ASSERT_EQ(abbrev.size(), 1u);

  // The extra lookup would answer walks differently, so this chain result shows that the first
  // lookup to find the word wins, after lowering "Walks".
  EXPECT_THAT(chains.lookup("Walks"), ElementsAre("walk+V-Pres+3+Sg"));
  EXPECT_THAT(extra.lookup_no_cache("walks"), ElementsAre("walks+Nn-Pl+nf"));
  EXPECT_THAT(chains.first("Walks"), ElementsAre("walk+V-Pres+3+Sg"));
  // The second lookup, asked for the same text, answers from the cache.
  EXPECT_THAT(chains.others("Walks"), ElementsAre("walk+V-Pres+3+Sg"));

  // Only the second lookup knows "cats"; its labels, suffixed, are then the
  // document's answer for "cats" through every lookup.
  EXPECT_THAT(chains.first("cats"), IsEmpty());
  // Asking the whole chain reaches the extra lookup, and its suffixed answer goes into the
  // document cache; before this call, first("cats") was empty.
  EXPECT_THAT(chains.lookup("cats"), ElementsAre("cat+Nn-Pl+nf"));
  EXPECT_THAT(*document.lookup_cache->lookup("cats"), ElementsAre("cat+Nn-Pl+nf"));
  EXPECT_THAT(chains.first("cats"), ElementsAre("cat+Nn-Pl+nf"));
  EXPECT_THAT(chains.guess("cats"), ElementsAre("cat+Nn-Pl+nf"));
  // Even the abbrev chain, built only over tiny.morph, now answers cats with the cached labels.
  EXPECT_THAT(qor::core::lookup_chain(abbrev, "cats"), ElementsAre("cat+Nn-Pl+nf"));
  // Without the cache each lookup answers for itself.
  EXPECT_THAT(qor::core::lookup_chain_no_cache(abbrev, "cats"), IsEmpty());
  // Bypassing the cache, the first lookup does not know cats, while the full list without the
  // cache still reaches the second lookup.
  EXPECT_THAT(chains.lookups[0]->lookup_no_cache("cats"), IsEmpty());
  EXPECT_THAT(qor::core::lookup_chain_no_cache(chains.lookups, "cats"),
              ElementsAre("cat+Nn-Pl+nf"));

  // The guess chain: a misspelling of a word the lexicon knows.
  EXPECT_THAT(chains.guess("hosue"), ElementsAre("house+Nn-Sg+guess+nf"));
  // hosue misses both main lookups, so lookup falls back to the guess chain.
  EXPECT_THAT(chains.lookup("hosue"), ElementsAre("house+Nn-Sg+guess+nf"));

  // A new attachment keeps the document's cache.
  document.set_languge_module(document.language_module);
  // set_languge_module rebuilds morph_data, and the cats entry cached earlier still answers
  // through the new chain's first lookup.
  EXPECT_THAT(document.morph_data->first("cats"), ElementsAre("cat+Nn-Pl+nf"));
}

TEST_F(LookupChainTest, UnknownWordIsEmptyEverywhereAndNotCached) {
  qor::Blackboard& document = attach(kMainAndExtra);
  qor::core::MorphData const& chains = *document.morph_data;
  // Two rounds show that a miss is never cached: the second round finds nothing again, and the
  // cache still returns nullptr for zebra.
  for (int round = 0; round < 2; ++round) {
    EXPECT_THAT(chains.first("zebra"), IsEmpty());
    EXPECT_THAT(chains.others("zebra"), IsEmpty());
    EXPECT_THAT(chains.lookup("zebra"), IsEmpty());
    EXPECT_THAT(chains.guess("zebra"), IsEmpty());
    EXPECT_THAT(qor::core::lookup_chain(document.named_lookups.at("abbrev"), "zebra"), IsEmpty());
    EXPECT_EQ(document.lookup_cache->lookup("zebra"), nullptr);
  }
}

TEST_F(LookupChainTest, EmptyAndShortChainsGiveEmptyResults) {
  // With no morph_chain key the chain has no lookups, and every query, including those on an empty
  // lookup list, returns nothing.
  qor::Blackboard& empty = attach({});
  EXPECT_TRUE(empty.morph_data->lookups.empty());
  EXPECT_THAT(empty.morph_data->first("dog"), IsEmpty());
  EXPECT_THAT(empty.morph_data->others("dog"), IsEmpty());
  EXPECT_THAT(empty.morph_data->lookup("dog"), IsEmpty());
  EXPECT_THAT(qor::core::lookup_chain({}, "dog"), IsEmpty());
  EXPECT_THAT(qor::core::lookup_chain_no_cache({}, "dog"), IsEmpty());

  qor::Blackboard& one = attach({{"morph_chain", {{{"file", "tiny.morph"}}}}});
  EXPECT_THAT(one.morph_data->first("dog"), ElementsAre("dog+Nn-Sg", "dog+V-Pres"));
  // With a single entry, others has no lookup left after the first, so it is empty even though
  // first finds dog.
  EXPECT_THAT(one.morph_data->others("dog"), IsEmpty());
}

TEST_F(LookupChainTest, GuesserOptionOffLeavesTheGuessChainEmpty) {
  // guesser false in the analyzer options leaves the guessers list empty, so hosue gets no guess,
  // while dogs still resolves through the main chain.
  qor::Blackboard& document = attach(kMainAndExtra, R"({"guesser": "false"})");
  EXPECT_TRUE(document.morph_data->guessers.empty());
  EXPECT_THAT(document.morph_data->guess("hosue"), IsEmpty());
  EXPECT_THAT(document.morph_data->lookup("dogs"),
              ElementsAre("dog+Nn-Pl", "dog+V-Pres+3+Sg"));
}

TEST_F(LookupChainTest, GuesserWithoutItsTransducerFailsTheAttachment) {
  auto const drop_guesser = [](qor::LanguageModuleData& data) {
    ASSERT_EQ(data.not_found.size(), 1u);
    // Dropping the transducer from the single not-found descriptor makes the attachment throw
    // while guessing is on.
    data.not_found[0].guesser.reset();
  };
  try {
    attach(kMainAndExtra, "{}", drop_guesser);
    ADD_FAILURE() << "a guesser lookup was built without a guesser";
  } catch (qor::Exception const& error) {
    EXPECT_STREQ(error.what(), "Missing 'guesser' morph file in the language config file");
  }
  // Without guessing the guess chain is not built.
  qor::Blackboard& document = attach(kMainAndExtra, R"({"guesser": "false"})", drop_guesser);
  EXPECT_TRUE(document.morph_data->guessers.empty());
}

TEST_F(LookupChainTest, EachTypeBuildsItsLookup) {
  struct Case {
    nlohmann::json entry;
    int inner_type;
  };
  std::vector<Case> const cases = {
      {{{"file", "tiny.morph"}}, 1},
      {{{"file", "tiny.morph"}, {"lookup", "plain"}}, 1},
      {{{"file", "tiny.morph"}, {"lookup", "compound_v2"}}, 3},
      {{{"file", "tiny.morph"}, {"lookup", "compound_v3"}, {"max_components", 2}}, 4},
      {{{"file", "tiny.morph"}, {"lookup", "compound_numbers"}}, 5},
      {{{"file", "tiny.morph"}, {"lookup", "cleaner"}}, 6},
      {{{"file", "tiny.morph"}, {"lookup", "guesser"}, {"guesser", "tiny.guess"}}, 7},
      {{{"file", "tiny.morph"}, {"lookup", "endings"}}, 8},
      {{{"file", "tiny.morph"}, {"lookup", "tag"}}, 9},
      {{{"lookup", "icu"}, {"properties", "x"}}, 10},
  };
  // Each entry must give a LookupProxy whose inner lookup reports the expected type, and an entry
  // without a lookup key gets the same type as plain. The proxy's properties must equal what
  // get_additional_properties derives from the same entry.
  for (auto const& c : cases) {
    auto const lookup = qor::core::MorphData::create(descriptor(c.entry), nullptr);
    auto const* proxy = dynamic_cast<qor::core::LookupProxy const*>(lookup.get());
    ASSERT_NE(proxy, nullptr) << c.entry.dump();
    EXPECT_EQ(proxy->inner()->type(), c.inner_type) << c.entry.dump();
    EXPECT_EQ(proxy->properties(), qor::core::get_additional_properties(c.entry));
  }
  nlohmann::json const v3 = {{"file", "tiny.morph"}, {"lookup", "compound_v3"}};
  // compound_v3 without max_components still splits doghouse into dog and house, giving one result
  // for each reading of dog.
  auto const compound = qor::core::MorphData::create(descriptor(v3), nullptr);
  EXPECT_THAT(compound->lookup_no_cache("doghouse"),
              UnorderedElementsAre("#$doghouse#dog+Nn-Sg#house+Nn-Sg",
                                   "#$doghouse#dog+V-Pres#house+Nn-Sg"));

  // The descriptor's type is set by hand to values that create rejects; the message ends with the
  // name for 2 and with the bare number for 11.
  MorphDataDescriptor unknown = descriptor({{"file", "tiny.morph"}});
  std::string const message =
      "invalid config file format, unknown lookup type. supported types are "
      "[plain,compound,compound_v2,compound_v3,compound_numbers,reverse] and not:";
  for (auto const& [type, name] : std::vector<std::pair<std::uint64_t, std::string>>{
           {2, "compound"}, {11, "11"}}) {
    unknown.type = type;
    try {
      qor::core::MorphData::create(unknown, nullptr);
      ADD_FAILURE() << "a lookup of type " << type;
    } catch (qor::Exception const& error) {
      EXPECT_EQ(error.what(), message + name);
    }
  }
}

TEST_F(LookupChainTest, ProxyAsksItsLookupOnceForAFoundWordAndEachTimeForAnUnknownOne) {
  qor::Blackboard& document = attach({});
  auto const inner = std::make_shared<CountingLookup>(
      std::map<std::string, Labels>{{"walks", {"walk+V", "walks+Nn"}}});
  qor::core::LookupProxy const proxy(inner, &document, "+nf");

  // A found word reaches the inner lookup once, and the repeat call is answered from the document
  // cache with the +nf suffix already applied.
  EXPECT_THAT(proxy.lookup("walks"), ElementsAre("walk+V+nf", "walks+Nn+nf"));
  EXPECT_THAT(proxy.lookup("walks"), ElementsAre("walk+V+nf", "walks+Nn+nf"));
  EXPECT_EQ(inner->calls, 1);
  EXPECT_THAT(proxy.lookup("zebra"), IsEmpty());
  EXPECT_THAT(proxy.lookup("zebra"), IsEmpty());
  // Misses are not cached, so each zebra call reaches the inner lookup: 1 + 2 = 3 calls.
  EXPECT_EQ(inner->calls, 3);
  EXPECT_THAT(proxy.lookup_no_cache("walks"), ElementsAre("walk+V+nf", "walks+Nn+nf"));
  // lookup_no_cache skips the cache and asks again, which makes 4 calls.
  EXPECT_EQ(inner->calls, 4);

  // Another lookup's cached answer wins over this one's own.
  document.lookup_cache->clear();
  // The cache belongs to the document rather than to this proxy, so an entry added for walks
  // answers the cached lookup, while lookup_no_cache still gives the proxy's own suffixed labels.
  document.lookup_cache->add("walks", {"other+X"});
  EXPECT_THAT(proxy.lookup("walks"), ElementsAre("other+X"));
  EXPECT_THAT(proxy.lookup_no_cache("walks"), ElementsAre("walk+V+nf", "walks+Nn+nf"));

  // Without properties the labels stay as they are; without a document
  // nothing is cached.
  qor::core::LookupProxy const plain(inner, nullptr, "");
  int const calls = inner->calls;
  EXPECT_THAT(plain.lookup("walks"), ElementsAre("walk+V", "walks+Nn"));
  EXPECT_THAT(plain.lookup("walks"), ElementsAre("walk+V", "walks+Nn"));
  // With a null document each lookup reaches the inner lookup, so two calls add two.
  EXPECT_EQ(inner->calls, calls + 2);
}

}  // namespace
