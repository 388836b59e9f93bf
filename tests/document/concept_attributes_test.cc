/*
 * Tests ConceptAttributes, which pairs a concept's own attribute list with an optional shared list
 * that several stores can point at. Stores are built with store_of. Their contents are read back
 * through print_verbose (own pairs as l:, shared pairs as s:), plain stream output and to_json
 * with a key filter. Keys starting with an underscore stay in the own list. share_from_this moves
 * pairs into one shared list and repoints the other store at it, and that list lives as long as
 * any store still holds it.
 */
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "document/concept_attributes.h"

namespace {

using qor::Attributes;
using qor::ConceptAttributes;
using qor::kOwnList;
using qor::kSharedIfAny;

// Renders any streamable value through its operator<< so that expectations compare plain text.
template <typename T>
std::string text(T const& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Writes the store as a JSON object through qor::to_json; the default CAFT_None filter lets every
// key through, as the expectations below show.
std::string json(ConceptAttributes const& store,
                 qor::AttributeKeyFilter const& filter = ConceptAttributes::CAFT_None) {
  std::ostringstream out;
  qor::to_json(out, store, filter);
  return out.str();
}

// A store whose own list holds `own` and whose shared list holds `shared`.
ConceptAttributes store_of(std::initializer_list<std::pair<char const*, char const*>> own,
                           std::initializer_list<std::pair<char const*, char const*>> shared) {
  ConceptAttributes store;
  // kOwnList forces each pair into the own list whatever its key.
  for (auto const& pair : own) store.add(pair.first, pair.second, kOwnList);
  // The shared list is created only when shared pairs are given, so an empty `shared` leaves
  // shared_attributes null and later kSharedIfAny additions fall back to the own list.
  if (shared.size() > 0) {
    store.shared_attributes = std::make_shared<Attributes>();
    // kSharedIfAny still keeps underscore keys in the own list, so a shared pair such as "_x" ends
    // up among the own pairs.
    for (auto const& pair : shared) store.add(pair.first, pair.second, kSharedIfAny);
  }
  return store;
}

TEST(ConceptAttributesTest, StoreTypeAndKeyChooseTheList) {
  ConceptAttributes store;
  // Without a shared list every addition is the concept's own.
  EXPECT_TRUE(store.add("z", "1", kSharedIfAny));
  EXPECT_EQ(text(qor::print_verbose(store)), "l:z:1;");

  // store_of with no shared pairs leaves no shared list, so one is attached by hand on the next
  // line.
  store = store_of({{"_x", "1"}}, {});
  store.shared_attributes = std::make_shared<Attributes>();
  // An underscore key stays in the own list even though a shared list now exists, giving l:_y:2.
  EXPECT_TRUE(store.add("_y", "2", kSharedIfAny));
  EXPECT_TRUE(store.add("z", "3", kSharedIfAny));
  // kOwnList puts the same pair into the own list too, so z=3 ends up in both lists.
  EXPECT_TRUE(store.add("z", "3", kOwnList));
  // Adding a pair that is already present returns false and changes nothing.
  EXPECT_FALSE(store.add("z", "3", kSharedIfAny));
  // A store type outside the named constants still sends w to the shared list; add also takes a
  // key paired with a boost::any value.
  EXPECT_TRUE(store.add({"w", boost::any(std::string("4"))},
                        static_cast<qor::ConceptAttributeStoreType>(7)));
  // Verbose output prints own pairs and then shared ones, each sorted by key, so w, added after z,
  // comes first among the s: entries.
  EXPECT_EQ(text(qor::print_verbose(store)), "l:_x:1;l:_y:2;l:z:3;s:w:4;s:z:3;");

  Attributes list;
  list.add("_i", "1");
  list.add("k", "1");
  list.add("k", "2");
  // Adding a whole list returns how many pairs went in: _i goes to the own list and k=1 and k=2 go
  // to the shared one, giving 3; the repeat adds nothing and returns 0.
  EXPECT_EQ(store.add(list, kSharedIfAny), 3u);
  EXPECT_EQ(store.add(list, kSharedIfAny), 0u);
  EXPECT_EQ(text(qor::print_verbose(store)), "l:_i:1;l:_x:1;l:_y:2;l:z:3;s:k:1;s:k:2;s:w:4;s:z:3;");
}

TEST(ConceptAttributesTest, OwnValuesComeBeforeSharedOnes) {
  ConceptAttributes const store =
      store_of({{"a", "own"}, {"c", "1"}}, {{"a", "shared"}, {"b", "2"}});
  // For a key held by both lists the own value wins.
  EXPECT_EQ(store.get_attribute("a"), "own");
  EXPECT_EQ(store.get_attribute("b"), "2");
  // A missing key gives an empty string rather than failing.
  EXPECT_EQ(store.get_attribute("d"), "");
  EXPECT_TRUE(store.has_attribute("b"));
  EXPECT_TRUE(store.has_attribute("c"));
  EXPECT_FALSE(store.has_attribute("d"));
  // Plain output writes own pairs and then shared pairs, each as key=value;.
  EXPECT_EQ(text(store), "a=own;c=1;a=shared;b=2;");
  EXPECT_EQ(text(qor::print_verbose(store_of({{"a", "1"}}, {{"b", "2"}}))), "l:a:1;s:b:2;");
}

TEST(ConceptAttributesTest, JsonObjectGroupsTheValuesOfEachKey) {
  // All values of one key are gathered into one array, in order.
  EXPECT_EQ(json(store_of({{"a", "1"}, {"a", "2"}, {"b", "3"}}, {})),
            R"({"a":["1","2"],"b":["3"]})");
  EXPECT_EQ(json(store_of(
                {{"canonical", "North Lake"}, {"gender", "female"}, {"gender", "unknown"}}, {})),
            R"({"canonical":["North Lake"],"gender":["female","unknown"]})");
  EXPECT_EQ(json(ConceptAttributes()), "{}");
  // Quotes and newlines inside values are escaped in the JSON text.
  EXPECT_EQ(json(store_of({{"q", "say \"hi\"\n"}}, {})), R"({"q":["say \"hi\"\n"]})");
}

TEST(ConceptAttributesTest, JsonObjectSkipsTheKeysTheFilterRefuses) {
  // Refuses keys that begin with an underscore; an empty key is accepted.
  auto const public_only = [](std::string const& key) { return key.empty() || key[0] != '_'; };
  EXPECT_EQ(json(store_of({{"_id", "7"}, {"a", "1"}}, {{"_x", "1"}, {"b", "2"}}), public_only),
            R"({"a":["1"],"b":["2"]})");
  // When the filter refuses every key the result is still an empty object.
  EXPECT_EQ(json(store_of({{"_id", "7"}}, {}), public_only), "{}");
}

// Keys held by both lists used to be written as two members of one object,
// and JSON readers keep only one of them.
TEST(ConceptAttributesTest, JsonObjectWritesAKeyOfBothListsOnce) {
  // Own-list keys come first and shared-only keys follow; c merges own x with shared x and y, and
  // the repeated x is written once.
  EXPECT_EQ(json(store_of({{"a", "1"}, {"c", "x"}}, {{"b", "2"}, {"c", "x"}, {"c", "y"}})),
            R"({"a":["1"],"c":["x","y"],"b":["2"]})");
  EXPECT_EQ(json(store_of({{"gender", "female"}}, {{"gender", "unknown"}})),
            R"({"gender":["female","unknown"]})");
  EXPECT_EQ(json(store_of({}, {{"s", "1"}, {"t", "2"}})), R"({"s":["1"],"t":["2"]})");
}

TEST(ConceptAttributesTest, EmptyJsonFilterFailsOnlyWhenThereIsAPair) {
  // A default-constructed std::function holds no target.
  qor::AttributeKeyFilter const none;
  // An empty store never calls the filter, so nothing throws.
  EXPECT_EQ(json(ConceptAttributes(), none), "{}");
  // The filter is called for each pair, and calling an empty std::function throws
  // bad_function_call; the own list and the shared list both reach it.
  EXPECT_THROW(json(store_of({{"a", "1"}}, {}), none), std::bad_function_call);
  EXPECT_THROW(json(store_of({}, {{"a", "1"}}), none), std::bad_function_call);
}

TEST(ConceptAttributesTest, ShareFromAListMovesAllButInternalKeys) {
  Attributes source;
  for (auto const* key : {"_i", "a", "b"}) source.add(key, "1");
  source.add("a", "2");
  ConceptAttributes store;
  // With a plain list as source, a shared list is created and every pair without an underscore key
  // is moved into it, leaving _i=1 in the source.
  store.share_from_this(source);
  ASSERT_TRUE(store.shared_attributes);
  EXPECT_EQ(text(*store.shared_attributes), "a=1;a=2;b=1;");
  EXPECT_EQ(text(source), "_i=1;");

  // An existing shared list is kept and extended.
  auto const before = store.shared_attributes;
  Attributes again;
  again.add("a", "1");
  again.add("c", "3");
  store.share_from_this(again);
  EXPECT_EQ(store.shared_attributes, before);
  // a=1 is already present and is not added twice; c=3 is appended.
  EXPECT_EQ(text(*store.shared_attributes), "a=1;a=2;b=1;c=3;");
  // The source is emptied even of the pair that was a duplicate.
  EXPECT_TRUE(again.empty());
}

TEST(ConceptAttributesTest, ShareWithAnotherMentionThroughAFilter) {
  ConceptAttributes entity = store_of({}, {{"name", "Anna"}});
  ConceptAttributes mention =
      store_of({{"_k", "1"}, {"gender", "m"}, {"name", "A."}}, {{"gender", "f"}, {"t", "1"}});
  // Observes the mention's old shared list without keeping it alive, so its release can be
  // checked.
  std::weak_ptr<Attributes> const previous = mention.shared_attributes;
  auto const not_gender = [](std::string const& key) { return key != "gender"; };

  // The entity takes the mention's own pairs that are not internal and that the filter accepts,
  // plus the accepted pairs of the mention's shared list; the mention is then repointed at the
  // entity's list.
  entity.share_from_this(mention, not_gender);
  EXPECT_EQ(mention.shared_attributes, entity.shared_attributes);
  // The old list had no other holder, so repointing the mention freed it.
  EXPECT_TRUE(previous.expired());
  EXPECT_EQ(text(*entity.shared_attributes), "name=Anna;name=A.;t=1;");
  // Internal and refused keys stay with the mention; the refused pairs of its
  // previous shared list are gone with that list.
  EXPECT_EQ(text(qor::print_verbose(mention)), "l:_k:1;l:gender:m;s:name:Anna;s:name:A.;s:t:1;");

  // From now on what one mention learns shows on the other.
  mention.add("city", "Rome", kSharedIfAny);
  // The pair added through the mention is visible through the entity because both now hold one
  // list.
  EXPECT_EQ(entity.get_attribute("city"), "Rome");
}

TEST(ConceptAttributesTest, SharingAgainWithTheSameListChangesNothingButOwnDuplicates) {
  ConceptAttributes entity = store_of({}, {{"a", "1"}});
  ConceptAttributes mention;
  // Sharing an empty mention only points it at the entity's list.
  entity.share_from_this(mention, ConceptAttributes::CAFT_None);
  mention.add("b", "2", kOwnList);
  mention.add("a", "1", kOwnList);
  // The second share moves b=2 and drops a=1, which the shared list already holds.
  entity.share_from_this(mention, ConceptAttributes::CAFT_None);
  EXPECT_EQ(text(*entity.shared_attributes), "a=1;b=2;");
  // The mention's own list ends empty, duplicate included.
  EXPECT_TRUE(mention.attributes.empty());
}

TEST(ConceptAttributesTest, UniqueSharingTakesOnlyTheFirstValueOfNewKeys) {
  ConceptAttributes entity = store_of({}, {{"a", "1"}});
  ConceptAttributes mention = store_of({{"_k", "1"}, {"a", "2"}, {"b", "3"}, {"b", "4"}}, {});
  // For keys not yet in the shared list only the first value is taken (b=3, not b=4); a already
  // has a shared value, so a=2 is dropped. The internal _k stays behind.
  entity.share_from_this_uniq(mention);
  EXPECT_EQ(text(*entity.shared_attributes), "a=1;b=3;");
  EXPECT_EQ(text(mention.attributes), "_k=1;");
  EXPECT_EQ(mention.shared_attributes, entity.shared_attributes);
}

TEST(ConceptAttributesTest, SharedListLivesAsLongAsItsLastHolder) {
  std::weak_ptr<Attributes> shared;
  {
    // A SharedAttributes store starts with an empty own list and an already created, empty shared
    // list.
    auto entity = std::make_unique<qor::SharedAttributes>();
    EXPECT_TRUE(entity->attributes.empty());
    ASSERT_TRUE(entity->shared_attributes);
    EXPECT_TRUE(entity->shared_attributes->empty());
    shared = entity->shared_attributes;
    ConceptAttributes mention;
    // The mention now holds the same shared list as the entity.
    entity->share_from_this(mention, ConceptAttributes::CAFT_None);
    entity.reset();
    // Destroying the entity leaves the list alive through the mention.
    EXPECT_FALSE(shared.expired());
  }
  // The mention left scope as the last holder, so the list is freed.
  EXPECT_TRUE(shared.expired());
}

TEST(ConceptAttributesTest, RemoveByValueReachesEveryMentionOfTheSharedList) {
  ConceptAttributes entity = store_of({{"name", "Ann"}}, {{"name", "Anna"}, {"name", "Bob"}});
  ConceptAttributes mention;
  // Both stores hold the same shared list object.
  mention.shared_attributes = entity.shared_attributes;
  mention.add("name", "Annie", kOwnList);
  // A value wrapped in slashes is matched as a pattern: it removes Annie from the mention's own
  // list and Anna from the shared list, and Bob does not match.
  mention.remove_attribute("name", "/An.*/");
  EXPECT_EQ(text(qor::print_verbose(mention)), "s:name:Bob;");
  // The entity's own Ann is untouched, because only the mention's own list and the common shared
  // list were searched.
  EXPECT_EQ(text(qor::print_verbose(entity)), "l:name:Ann;s:name:Bob;");
  // A plain value removes only the exact match.
  entity.remove_attribute("name", "Ann");
  EXPECT_EQ(text(qor::print_verbose(entity)), "s:name:Bob;");
  // Without a shared list only the own list is searched.
  ConceptAttributes own = store_of({{"a", "1"}}, {});
  own.remove_attribute("a", "1");
  EXPECT_TRUE(own.attributes.empty());
}

}  // namespace
