/*
 * Tests the nlohmann conversion hooks under the table streams. These cover EntryInfo's array form,
 * a target's compact [function, pairs] form, its tagged object form, string renderings of a
 * DefinitionValue, and how `add_attribute_object` flattens nested values into pairs. They also
 * cover how `ConceptDefinitionsToExtend` keeps lists of targets whole while AttributeCollectionMap
 * splits them. `conversion_error` turns a throwing conversion into its message, so a test can
 * check both the message and that the object was left as it was.
 */
#include "format/table_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

namespace compiler = qor::compiler;
using compiler::AttributeCollectionMap;
using compiler::DefinitionValue;
using compiler::EntryInfo;
using nlohmann::json;
using Target = compiler::ast::node::AssignCaptureGroup;
using Targets = std::vector<Target>;
using Pairs = std::vector<std::pair<std::string, DefinitionValue>>;

// The JSON library's message of what `convert` throws; "" when it throws
// nothing.
template <typename Convert>
std::string conversion_error(Convert convert) {
  try {
    convert();
  } catch (json::exception const& error) {
    return error.what();
  }
  return "";
}

TEST(TableJsonTest, EntryInfoAndTheCompactFormOfATarget) {
  // The stored array holds only the target, text and added flag; "NY" and 4 do not appear in it.
  EntryInfo const entry{"New York", Target("City", {{"k", "v"}}), "NY", true, 4};
  json const stored = entry;
  EXPECT_EQ(stored.dump(), R"([["City",[["k","v"]]],"New York",true])");
  auto const read = stored.get<EntryInfo>();
  EXPECT_EQ(read.text, entry.text);
  EXPECT_EQ(read.target, entry.target);
  EXPECT_TRUE(read.added);

  // The compact form keeps an empty pair list.
  EXPECT_EQ(json(Target("U", {})).dump(), R"(["U",[]])");
  EXPECT_EQ(json::parse(R"(["U",[]])").get<Target>(), Target("U", {}));
  // Repeated pair names are kept in order, not merged.
  EXPECT_EQ(json::parse(R"(["U",[["a","1"],["a","2"]]])").get<Target>(),
            Target("U", {{"a", "1"}, {"a", "2"}}));
}

TEST(TableJsonTest, EntryInfoThatDoesNotConvertChangesNothing) {
  // 1 is not taken as true; the flag must be a JSON boolean.
  EXPECT_THAT(conversion_error([] { json::parse(R"([["C",[]],"x",1])").get<EntryInfo>(); }),
              ::testing::EndsWith("type must be boolean, but is number"));
  for (char const* text :
       {R"([["C",[]],"x"])", R"([["C",[]],7,true])", R"([["C"],"x",true])", R"([[1,[]],"x",true])",
        R"([["C",{}],"x",true])", R"([["C",[["k"]]],"x",true])", R"({"a":1})", R"("x")", "[]"}) {
    EntryInfo entry{"kept", Target("Old", {}), "", false, 1};
    EXPECT_THAT(conversion_error([&] { compiler::from_json(json::parse(text), entry); }),
                ::testing::StartsWith("[json.exception."))
        << text;
    // A failed conversion leaves the text and the target as they were.
    EXPECT_EQ(entry.text, "kept") << text;
    EXPECT_EQ(entry.target, Target("Old", {})) << text;
  }
}

TEST(TableJsonTest, RenderingsOfADefinitionValue) {
  struct Case {
    DefinitionValue value;
    std::string rendering;
  };
  for (auto const& [value, rendering] : std::vector<Case>{
           {std::string("entities"), "entities"},
           {Target("U", {{"k", "v"}}), "qor::compiler::ast::node::AssignCaptureGroup"},
           {Targets{Target("U", {})}, "<T>"},
           {Targets{}, "<T>"},
           {qor::AttributeList{{"k", "v"}}, "<T>"}}) {
    EXPECT_EQ(compiler::to_variant_string(value), rendering);
    EXPECT_EQ(std::visit(compiler::attribute_to_string(), value), rendering);
    json stored;
    compiler::to_json(stored, value);
    EXPECT_EQ(stored, json(rendering));
  }
  DefinitionValue value = Target("U", {});
  // from_json accepts only a string, which replaces a target value.
  compiler::from_json(json("entities"), value);
  EXPECT_EQ(value, DefinitionValue(std::string("entities")));
  // Non-string input throws, and the check at the end confirms the earlier string survives.
  EXPECT_THAT(conversion_error([&] { compiler::from_json(json(3), value); }),
              ::testing::EndsWith("type must be string, but is number"));
  EXPECT_THAT(conversion_error([&] { compiler::from_json(json::array(), value); }),
              ::testing::EndsWith("type must be string, but is array"));
  EXPECT_EQ(value, DefinitionValue(std::string("entities")));
}

TEST(TableJsonTest, ValueFormsOfOneTargetAndOfAPairList) {
  json stored;
  compiler::to_json(stored, Target("U", {}));
  // A target with no pairs omits "attributes" in its object form.
  EXPECT_EQ(stored.dump(), R"({"function":"U","type":"AssignCaptureGroup"})");
  Target target("Old", {{"x", "y"}});
  // The old pairs are dropped; reading replaces the whole target.
  compiler::from_json(stored, target);
  EXPECT_EQ(target, Target("U", {}));
  // A value form of another type leaves the target alone.
  compiler::from_json(json::parse(R"({"array":[],"type":"AttributeCollection"})"), target);
  EXPECT_EQ(target, Target("U", {}));

  compiler::to_json(stored, qor::AttributeList{});
  EXPECT_EQ(stored.dump(), R"({"array":[],"type":"AttributeCollection"})");
  qor::AttributeList pairs{{"old", "x"}};
  // The old pair is replaced, not appended to.
  compiler::from_json(json::parse(R"({"array":[["k","v"]],"type":"AttributeCollection"})"), pairs);
  EXPECT_EQ(pairs, (qor::AttributeList{{"k", "v"}}));
}

TEST(TableJsonTest, AddAttributeObjectAppendsInOrder) {
  Pairs list{{"first", std::string("kept")}};
  // Strings and targets become one "p" pair each, and the nested list object is opened into its
  // target. 7, null, true and the unknown type add nothing. New pairs go after the existing
  // "first" entry.
  compiler::add_attribute_object(
      "p",
      json::parse(R"(["a",{"function":"U","type":"AssignCaptureGroup"},)"
                  R"([{"array":[{"function":"V","type":"AssignCaptureGroup"}],)"
                  R"("type":"vector<AssignCaptureGroup>"},7,null,true,{"type":"other"}],"b"])"),
      list);
  EXPECT_EQ(list, (Pairs{{"first", std::string("kept")},
                         {"p", std::string("a")},
                         {"p", Target("U", {})},
                         {"p", Target("V", {})},
                         {"p", std::string("b")}}));
}

// A build reads its definitions back to extend them: each list of targets
// as the one value it was written as, where the runtime's reading splits it.
TEST(TableJsonTest, DefinitionsToExtendKeepTheirListsOfTargets) {
  std::string const stored =
      R"({"C":[["trigger",{"array":[{"function":"U","type":"AssignCaptureGroup"},)"
      R"({"attributes":[["k","v"]],"function":"V","type":"AssignCaptureGroup"}],)"
      R"("type":"vector<AssignCaptureGroup>"}],)"
      R"(["map",{"type":"vector<AssignCaptureGroup>"}],["scope","s"]]})";
  compiler::ConceptDefinitionsToExtend kept;
  compiler::from_json(json::parse(stored), kept);
  // The two-target list and the empty list each stay one Targets value, keeping their order with
  // the string.
  EXPECT_EQ(kept.at("C"), (Pairs{{"trigger", Targets{Target("U", {}), Target("V", {{"k", "v"}})}},
                                 {"map", Targets{}},
                                 {"scope", std::string("s")}}));
  json written;
  // Writing through the base type gives back the same text, so extending a build does not change
  // stored lists.
  compiler::to_json(written, static_cast<AttributeCollectionMap const&>(kept));
  EXPECT_EQ(written.dump(), stored);
  AttributeCollectionMap split;
  compiler::from_json(json::parse(stored), split);
  // The plain map splits the list into two pairs and drops the empty list, leaving trigger U,
  // trigger V and scope.
  EXPECT_EQ(split.at("C").size(), 3u);

  // A list that holds other than targets reads as the runtime reads it.
  compiler::from_json(
      json::parse(R"({"C":[["map",{"array":["a",{"function":"W","type":"AssignCaptureGroup"}],)"
                  R"("type":"vector<AssignCaptureGroup>"}]]})"),
      kept);
  // Reading replaces the previous "C" pairs, and the mixed list splits into one pair per element.
  EXPECT_EQ(kept.at("C"), (Pairs{{"map", std::string("a")}, {"map", Target("W", {})}}));
  // A target without a uri fails both readings alike.
  json const damaged = json::parse(
      R"({"C":[["map",{"array":[{"type":"AssignCaptureGroup"}],)"
      R"("type":"vector<AssignCaptureGroup>"}]]})");
  std::string const error = conversion_error([&] { compiler::from_json(damaged, kept); });
  EXPECT_NE(error, "");
  // The same message from both readers means both refuse a target without a function in the same
  // way.
  EXPECT_EQ(error, conversion_error([&] { compiler::from_json(damaged, split); }));
}

TEST(TableJsonTest, DeepNestingDoesNotExhaustTheStack) {
  int const depth = 200000;
  // 200000 nested arrays around one string.
  std::string const text = std::string(depth, '[') + "\"x\"" + std::string(depth, ']');
  Pairs list;
  // Needs a descent that does not use one stack frame per nesting level; the result is the single
  // string pair.
  compiler::add_attribute_object("p", json::parse(text), list);
  EXPECT_EQ(list, (Pairs{{"p", std::string("x")}}));
}

TEST(TableJsonTest, TableHooksMatchTheStreams) {
  AttributeCollectionMap const table{{"X", {{"p", Targets{Target("U", {}), Target("V", {})}}}}};
  json stored;
  compiler::to_json(stored, table);
  std::ostringstream written;
  compiler::ostream(table, written);
  // to_json and the stream writer must produce identical text.
  EXPECT_EQ(stored.dump(), written.str());
  AttributeCollectionMap read;
  compiler::from_json(stored, read);
  EXPECT_EQ(read,
            (AttributeCollectionMap{{"X", {{"p", Target("U", {})}, {"p", Target("V", {})}}}}));

  // An IdInfo converts to and from a bare JSON number.
  EXPECT_EQ(json(compiler::IdInfo{7}).dump(), "7");
  EXPECT_EQ(json::parse("9").get<compiler::IdInfo>(), compiler::IdInfo{9});
}

}  // namespace
