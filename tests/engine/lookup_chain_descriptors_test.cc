/*
 * Tests the building of lookup descriptors from a language configuration, using a tiny
 * installation whose one morph file is tiny.morph. The fixture makes an engine on that
 * installation with ZENTAK_DAPSET unset, copies the engine's dapset paths once, and keeps the full
 * path of tiny.morph to compare against. Each test fills config_ and builds a chain from it while
 * holding the engine's mutex. The builder rewrites "file" and "guesser" names in config_ to full
 * paths, and it leaves each descriptor pointing at its entry inside config_. Reassigning config_
 * therefore invalidates the descriptors built from it.
 */
#include "engine/lookup_chain_descriptors.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/afst.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace {

using nlohmann::json;

// The error of a chain entry that is the string `entry`.
std::string deprecated(std::string const& entry) {
  // The exact message for an entry that is a plain string. The entry sits between the fixed prefix
  // and the example with no space on either side, so "tiny.morph" gives "...new
  // format.tiny.morphex: { ...".
  return "Deprecated Config use new format." + entry +
         "ex: { \"file\": \"english.morph\" , \"lookup\" : \"plain\" , \"transform\" : "
         "\"none\" }";
}

// A fixture that owns the installation, the engine and the configuration that all chains are built
// from.
class LookupChainDescriptorsTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order. This means ZENTAK_DAPSET is already unset and
  // tiny_ already exists before the engine reads tiny_.options(). paths_ then copies the engine's
  // dapset paths for every later build.
  LookupChainDescriptorsTest()
      : engine_(std::make_shared<qor::Engine>(tiny_.options())),
        paths_(engine_->dapset_paths().begin(), engine_->dapset_paths().end()),
        morph_(tiny_.file("tiny.morph")) {}

  // The descriptors of `config_`'s chain `key`, built under the engine's
  // mutex as the language loader does.
  std::vector<qor::core::MorphDataDescriptor> chain(std::string const& key = "morph_chain") {
    // The engine's own mutex is held for the whole build. The descriptors' lexicons are the
    // engine's cached AFst objects, which the first test compares by pointer.
    std::lock_guard<std::mutex> const lock(engine_->get_mutex());
    return qor::create_lookup_chain_descriptors(*engine_, config_, key, paths_);
  }

  // The message of the error that the chain `key` gives.
  std::string error_in(std::string const& key) {
    // Only qor::Exception is caught, so a json::type_error reaches the caller. A chain that builds
    // without error returns "no error", so a mismatch shows plainly in the test output.
    try {
      chain(key);
    } catch (qor::Exception const& error) {
      return error.what();
    }
    return "no error";
  }

  // The message of the error that a "morph_chain" of the one `entry` gives.
  std::string error_of(json const& entry) {
    // Replaces the whole configuration, so no case sees a chain left over from the previous case.
    config_ = {{"morph_chain", json::array({entry})}};
    return error_in("morph_chain");
  }

  // Fetches a lexicon under the same mutex that chain holds, to compare it with what the
  // descriptors point at.
  std::shared_ptr<qor::afst::AFst> get_afst(std::string const& file) {
    std::lock_guard<std::mutex> const lock(engine_->get_mutex());
    return engine_->get_afst(file);
  }

  // Declared first, so ZENTAK_DAPSET is unset before tiny_ and the engine are made and stays unset
  // until after they are destroyed.
  zentak_test::ScopedEnv dapset_env_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_;
  std::vector<std::filesystem::path> paths_;
  // The full path of tiny.morph. Every resolved "file" and "guesser" value must equal it.
  std::string const morph_;
  // The builders rewrite this configuration in place, and descriptors keep pointers into it.
  json config_;
};

// Six entries: a file alone; a file with an unknown lookup and a transform; icu without a file and
// with one; a guesser; and compound_v3 with a parameter the builder does not read.
TEST_F(LookupChainDescriptorsTest, EntriesResolveTheirFilesInTheConfiguration) {
  config_ = {{"morph_chain",
              {{{"file", "tiny.morph"}},
               {{"file", "tiny.morph"}, {"lookup", "nosuch"}, {"transform", "tolower"}},
               {{"lookup", "icu"}},
               {{"lookup", "icu"}, {"file", "tiny.morph"}},
               {{"lookup", "guesser"}, {"file", "tiny.morph"}, {"guesser", "tiny.morph"}},
               {{"lookup", "compound_v3"}, {"file", "tiny.morph"}, {"max", 3}}}}};
  auto const descriptors = chain();
  ASSERT_EQ(descriptors.size(), 6u);
  json const& entries = config_["morph_chain"];
  auto const lexicon = get_afst(morph_);
  ASSERT_NE(lexicon, nullptr);

  // An unknown lookup name such as "nosuch" gives kLookupNotSet, just as a missing lookup does,
  // and the lexicon is still loaded.
  for (int i : {0, 1}) {
    EXPECT_EQ(descriptors[i].type, qor::core::kLookupNotSet);
    EXPECT_EQ(descriptors[i].file, morph_);
    EXPECT_EQ(descriptors[i].lexicon, lexicon);
    EXPECT_EQ(descriptors[i].guesser, nullptr);
  }
  EXPECT_EQ(descriptors[0].converter, nullptr);
  // Only the entry with "transform":"tolower" gets a converter.
  ASSERT_NE(descriptors[1].converter, nullptr);
  // icu takes no file, so entry 3 has neither a file nor a lexicon, although its configuration
  // entry is still rewritten to the full path below.
  for (int i : {2, 3}) {
    EXPECT_EQ(descriptors[i].type, qor::core::kLookupIcu);
    EXPECT_EQ(descriptors[i].file, "");
    EXPECT_EQ(descriptors[i].lexicon, nullptr);
  }
  // Both names of the guesser entry point at the same file, so the lexicon and the guesser are one
  // cached AFst.
  EXPECT_EQ(descriptors[4].type, qor::core::kLookupGuesser);
  EXPECT_EQ(descriptors[4].file, morph_);
  EXPECT_EQ(descriptors[4].guesser_file, morph_);
  EXPECT_EQ(descriptors[4].guesser, lexicon);
  EXPECT_EQ(descriptors[4].lexicon, lexicon);
  EXPECT_EQ(descriptors[5].type, qor::core::kLookupCompoundV3);

  // Every "file" and "guesser" now names the full path, and each descriptor
  // points at its entry, where the lookup finds further parameters.
  EXPECT_EQ(entries[0]["file"], morph_);
  EXPECT_EQ(entries[3]["file"], morph_);
  EXPECT_EQ(entries[4]["guesser"], morph_);
  // An entry without a "file" gets none added.
  EXPECT_FALSE(entries[2].contains("file"));
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    EXPECT_EQ(descriptors[i].entry, &entries[i]) << i;
  }
  // A parameter the builder ignores, such as max, stays reachable through the entry pointer.
  EXPECT_EQ((*descriptors[5].entry)["max"], 3);
}

// Each case is one entry of a one-entry chain, paired with the exact message it must raise. An icu
// entry still has its file checked. A bare "file" with no lookup is looked up as a morph file. A
// plain lookup without a file fails in get_afst with an empty name.
TEST_F(LookupChainDescriptorsTest, MalformedEntriesFailTheLoad) {
  struct Case {
    json entry;
    std::string message;
  };
  std::vector<Case> const cases{
      {{{"lookup", "compound"}, {"file", "tiny.morph"}},
       "invalid config file format, unknown lookup type. supported types are "
       "[plain,compound,compound_v2,compound_v3,compound_numbers,reverse] and not:compound"},
      {{{"lookup", "icu"}, {"file", "nosuch.morph"}}, "Cannot find morph file:[nosuch.morph]"},
      {{{"file", "zentak"}}, "Cannot find morph file:[zentak]"},
      {{{"lookup", "guesser"}, {"file", "tiny.morph"}, {"guesser", "nosuch.morph"}},
       "Cannot find guesser morph file:[nosuch.morph]"},
      {{{"lookup", "guesser"}, {"file", "tiny.morph"}},
       "Missing 'guesser' morph file in the language config file"},
      {{{"file", "tiny.morph"}, {"transform", "upper"}},
       "invalid config file format, unknown transformer type. supported types are [tolower] "
       "and not:upper"},
      {{{"file", "tiny.morph"}, {"properties", 5}},
       "invalid config file format, properties should be string:"},
      {"tiny.morph", deprecated("tiny.morph")},
      {7, "invalid config file format for "},
      {{{"lookup", "plain"}}, "morph file not found :(get_afst)[]"},
  };
  // The dumped entry identifies the failing case.
  for (auto const& c : cases) EXPECT_EQ(error_of(c.entry), c.message) << c.entry.dump();
  // A "file" or "lookup" of the wrong JSON type raises the json library's type_error rather than a
  // qor::Exception.
  for (json const& entry : {json{{"file", 1}}, json{{"file", "tiny.morph"}, {"lookup", 1}}}) {
    config_ = {{"morph_chain", json::array({entry})}};
    EXPECT_THROW(chain(), json::type_error) << entry.dump();
  }
}

// Each case is a properties value and the text the descriptor must hold. Array items are joined in
// order into one text, so "guess" and "+x" give "+guess+x".
TEST_F(LookupChainDescriptorsTest, PropertiesOfTheEntry) {
  struct Case {
    json properties;
    std::string text;
  };
  for (auto const& c :
       std::vector<Case>{{"nf", "+nf"}, {json::array({"guess", "+x"}), "+guess+x"}, {"x", "x"}}) {
    config_ = {{"morph_chain", {{{"file", "tiny.morph"}, {"properties", c.properties}}}}};
    auto const descriptors = chain();
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_EQ(descriptors[0].properties, c.text);
  }
}

// A null chain and a missing key both give an empty chain without error.
TEST_F(LookupChainDescriptorsTest, ShapesOfAChain) {
  config_ = {{"morph_chain", nullptr}, {"not_found", {{"lookup", "icu"}}}};
  EXPECT_TRUE(chain().empty());
  EXPECT_TRUE(chain("absent").empty());
  // A single entry object is walked over its member values: here one string.
  EXPECT_EQ(error_in("not_found"), deprecated("icu"));

  // An object of named entries is walked in the json object's key order, which is sorted. So "a"
  // (the file entry) comes first and "b" (icu) second, the reverse of how they are written.
  config_ = {{"not_found", {{"b", {{"lookup", "icu"}}}, {"a", {{"file", "tiny.morph"}}}}}};
  auto const by_key = chain("not_found");
  ASSERT_EQ(by_key.size(), 2u);
  EXPECT_EQ(by_key[0].file, morph_);
  EXPECT_EQ(by_key[1].type, qor::core::kLookupIcu);

  // Any other value is a chain of one entry.
  config_ = {{"morph_chain", "tiny.morph"}, {"not_found", 7}};
  EXPECT_EQ(error_in("morph_chain"), deprecated("tiny.morph"));
  EXPECT_EQ(error_in("not_found"), "invalid config file format for ");

  // A configuration that is an array rather than an object gives an empty chain, not an error.
  config_ = json::array({{"morph_chain", {{{"file", "tiny.morph"}}}}});
  EXPECT_TRUE(chain().empty());
}

// property_chain maps names to chains. A null chain gives an empty chain under its name, and files
// are rewritten in config_ just as for a single chain.
TEST_F(LookupChainDescriptorsTest, NamedChains) {
  config_ = {
      {"property_chain",
       {{"abbrev", {{{"file", "tiny.morph"}, {"properties", "abbrev"}}}}, {"none", nullptr}}}};
  // Held until the test ends, covering all three builds below.
  std::lock_guard<std::mutex> const lock(engine_->get_mutex());
  auto const named = qor::create_named_lookup_descriptors(*engine_, config_, paths_);
  ASSERT_EQ(named.size(), 2u);
  ASSERT_EQ(named.at("abbrev").size(), 1u);
  EXPECT_EQ(named.at("abbrev")[0].properties, "+abbrev");
  EXPECT_EQ(config_["property_chain"]["abbrev"][0]["file"], morph_);
  EXPECT_TRUE(named.at("none").empty());

  // Without a property_chain key there are no named chains.
  json no_chains = {{"morph_chain", json::array()}};
  EXPECT_TRUE(qor::create_named_lookup_descriptors(*engine_, no_chains, paths_).empty());
  // A list of chains has no names: each position gives an empty chain.
  json list = {{"property_chain", json::array({json::array({{{"file", "tiny.morph"}}})})}};
  auto const positions = qor::create_named_lookup_descriptors(*engine_, list, paths_);
  ASSERT_EQ(positions.size(), 1u);
  // The chain's position, written as text, becomes its name.
  EXPECT_TRUE(positions.at("0").empty());
}

}  // namespace
