/*
 * Tests that the compiler's id tables survive a trip through their JSON stream form, and how each
 * reader treats input it cannot use. `stored` and `read_table` wrap `qor::compiler::ostream` and
 * `istream` around string streams. `warnings` collects what the compiler logger reported at
 * warning level. `read_table` takes the table to fill by value, so each test can check whether a
 * rejected text left the old content in place. For each table type the tests cover the exact
 * compact text, round trips, empty tables, repeated members, and wrong shapes. Some wrong shapes
 * are reported, some change nothing silently, some throw from the strict readers, and parse errors
 * escape every reader.
 */
#include "format/id_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/logging.h"
#include "support/log_capture.h"

namespace {

using qor::compiler::AttributeCollectionMap;
using qor::compiler::HashInfoType;
using qor::compiler::Id2Info;
using qor::compiler::StringStringMap;
using Target = qor::compiler::ast::node::AssignCaptureGroup;
using Targets = std::vector<Target>;

// The compiler's warnings, a line each, as the reporting readers log them.
std::string warnings(zentak_test::LogCapture const& log) {
  // Each warning-level line gets a trailing newline, so an empty result means nothing was reported
  // and one newline means one report.
  std::string text;
  for (std::string const& line : log.texts(qor::wlog::kWarning)) text += line + '\n';
  return text;
}

template <typename Table = StringStringMap>
std::string stored(Table const& table) {
  std::ostringstream out;
  // The default template argument lets a braced list such as `stored({})` build a StringStringMap
  // without naming the type.
  qor::compiler::ostream(table, out);
  return out.str();
}

template <typename Table = StringStringMap>
Table read_table(std::string const& text, Table table = {}) {
  std::istringstream in(text);
  // Whatever `istream` leaves in `table` is returned, including the untouched starting content
  // when the text was rejected.
  qor::compiler::istream(table, in);
  return table;
}

TEST(StringStringMapTest, StoredAsCompactJson) {
  // Built with multi-byte UTF-8 text and a newline, so the test checks both escaping and
  // pass-through.
  StringStringMap const table{{"12", "rules/person.zek"}, {"3", "r\xC3\xA9gles\n"}};
  // Members come out in key order as strings, so "12" sorts before "3", and the newline is written
  // as an escape.
  EXPECT_EQ(stored(table), "{\"12\":\"rules/person.zek\",\"3\":\"r\xC3\xA9gles\\n\"}");
  EXPECT_EQ(read_table(stored(table)), table);
  // An empty StringStringMap is written as null, and reading null clears a filled table rather
  // than leaving it.
  EXPECT_EQ(stored({}), "null");
  EXPECT_THAT(read_table("null", {{"a", "b"}}), ::testing::IsEmpty());
  // The value is not valid UTF-8, so the JSON library throws type_error while writing.
  EXPECT_THROW(stored({{"bad", "\xFF"}}), nlohmann::json::type_error);
}

TEST(StringStringMapTest, FirstOfTwoMembersCounts) {
  // The repeated key "a" keeps its first value, 1, and the later "2" is dropped.
  EXPECT_EQ(read_table(R"({"a":"1","a":"2","b":"3"})"), (StringStringMap{{"a", "1"}, {"b", "3"}}));
}

TEST(StringStringMapTest, OtherJsonIsReportedAndChangesNothing) {
  StringStringMap const before{{"kept", "yes"}};
  // Each text is valid JSON but not an object of strings: an array, a number value, a bare string,
  // and a nested object as a value.
  for (char const* text : {"[1,2]", R"({"a":1})", R"("text")", R"({"a":"1","b":{"a":"x"}})"}) {
    // A fresh capture per text, so each text's warning is checked on its own.
    zentak_test::LogCapture const log(qor::wlog::kCompiler);
    EXPECT_EQ(read_table<StringStringMap>(text, before), before) << text;
    std::string const output = warnings(log);
    // The report names the table type and then carries the library's type_error message.
    EXPECT_THAT(output, ::testing::StartsWith(
                            "Invalid json stream StringStringMap[json.exception.type_error."))
        << text;
    EXPECT_THAT(output, ::testing::EndsWith("\n"));
  }
  // Truncated or empty text is not reported; the library's parse_error escapes the non-strict
  // reader.
  EXPECT_THROW(read_table(R"({"a":)", before), nlohmann::json::parse_error);
  EXPECT_THROW(read_table("", before), nlohmann::json::parse_error);
}

TEST(Id2InfoTest, StoredAsCompactJson) {
  Id2Info const table{{"Person", {3}},
                      {"City", {4}},
                      {"Stra\xC3\x9F"
                       "e",
                       {5}}};
  // Ids are written as bare numbers under keys in sorted order, so City comes before Person.
  EXPECT_EQ(stored(table),
            "{\"City\":4,\"Person\":3,\"Stra\xC3\x9F"
            "e\":5}");
  EXPECT_EQ(read_table<Id2Info>(stored(table)), table);
  // Unlike StringStringMap, an empty Id2Info is written as an empty object, not null.
  EXPECT_EQ(stored(Id2Info{}), "{}");
}

TEST(Id2InfoTest, NumbersAndOtherJson) {
  // A whole number written with a fraction part, 7.0, reads as 7, and 18446744073709551615, the
  // largest 64-bit value, reads exactly.
  EXPECT_EQ(read_table<Id2Info>(R"({"a":0,"b":7.0,"c":18446744073709551615})"),
            (Id2Info{{"a", {0}}, {"b", {7}}, {"c", {18446744073709551615u}}}));
  // Any other form, a number beyond the 64-bit id or with a fraction among
  // them, changes nothing and says nothing.
  Id2Info const before{{"kept", {1}}};
  // Rejected silently: 18446744073709551616 is one past the 64-bit limit, 1e30 is far beyond it,
  // -1 and -1.5 are negative, and 1.5 is not whole.
  for (char const* text : {"null", "[1,2]", R"({"a":"1"})", R"({"a":1e30})", R"({"a":-1})",
                           R"({"a":-1.5})", R"({"a":18446744073709551616})", R"({"a":true})",
                           R"({"a":1.5})"}) {
    zentak_test::LogCapture const log(qor::wlog::kCompiler);
    EXPECT_EQ(read_table<Id2Info>(text, before), before) << text;
    // Id2Info rejects without a warning, where StringStringMap logs one.
    EXPECT_EQ(warnings(log), "") << text;
  }
  // Broken JSON still throws from this reader.
  EXPECT_THROW(read_table<Id2Info>(R"({"a":)"), nlohmann::json::parse_error);
}

TEST(HashInfoTypeTest, StoredReadAndListed) {
  HashInfoType const table{
      {"literal", 4487623281815593561u}, {"on", 0}, {"stem", 18446744073709551615u}};
  EXPECT_EQ(stored(table), R"({"literal":4487623281815593561,"on":0,"stem":18446744073709551615})");
  EXPECT_EQ(read_table<HashInfoType>(stored(table)), table);
  EXPECT_EQ(stored(HashInfoType{}), "{}");
  std::ostringstream listed;
  // The streamed listing writes name:value; for each entry in key order, and the empty second
  // table adds nothing.
  listed << table << HashInfoType{};
  EXPECT_EQ(listed.str(), "literal:4487623281815593561;on:0;stem:18446744073709551615;");

  // The first "a" wins with 3, so the later -1, which alone would reject the text, is ignored
  // here; 7.0 reads as 7.
  EXPECT_EQ(read_table<HashInfoType>(R"({"a":3,"b":7.0,"a":-1})"),
            (HashInfoType{{"a", 3}, {"b", 7}}));
  HashInfoType const before{{"kept", 1}};
  // 7.9 is rejected like any fraction, while 7.0 above was accepted; none of these is reported.
  for (char const* text : {"null", "[1,2]", R"({"a":"1"})", R"({"a":1e30})", R"({"a":{}})",
                           R"({"a":-1})", R"({"a":18446744073709551616})", R"({"a":7.9})"}) {
    zentak_test::LogCapture const log(qor::wlog::kCompiler);
    EXPECT_EQ(read_table<HashInfoType>(text, before), before) << text;
    EXPECT_EQ(warnings(log), "") << text;
  }
  EXPECT_THROW(read_table<HashInfoType>(R"({"a":)"), nlohmann::json::parse_error);
}

TEST(AttributeCollectionMapTest, EveryValueFormStoredAndReadBack) {
  // Covers every value form: a plain string, a pair list, a target with pairs, a target without
  // pairs, and an empty pair list. "Empty" is a concept with no properties.
  AttributeCollectionMap const table{
      {"City",
       {{"scope", std::string("entities")},
        {"attributes", qor::AttributeList{{"kind", "\"city\""}, {"level", "2"}}},
        {"triggers", Target("::p::m::f", {{"a", "\"1\""}})},
        {"triggers", Target("zek::push_att", {})},
        {"map", qor::AttributeList{}}}},
      {"Empty", {}}};
  std::string const text = stored(table);
  // Each concept is an array of [property, value] pairs. Strings stay bare, and other values
  // become objects tagged by "type". A target with no pairs omits "attributes", and a concept with
  // no pairs is written as null.
  EXPECT_EQ(
      text,
      R"({"City":[["scope","entities"],)"
      R"(["attributes",{"array":[["kind","\"city\""],["level","2"]],"type":"AttributeCollection"}],)"
      R"(["triggers",{"attributes":[["a","\"1\""]],"function":"::p::m::f","type":"AssignCaptureGroup"}],)"
      R"(["triggers",{"function":"zek::push_att","type":"AssignCaptureGroup"}],)"
      R"(["map",{"array":[],"type":"AttributeCollection"}]],"Empty":null})");
  EXPECT_EQ(read_table<AttributeCollectionMap>(text), table);
  // An empty map is written as null, and reading null clears a filled map.
  EXPECT_EQ(stored(AttributeCollectionMap{}), "null");
  EXPECT_THAT(read_table<AttributeCollectionMap>("null", table), ::testing::IsEmpty());
}

TEST(AttributeCollectionMapTest, ListsOfTargetsReadAsOnePairPerTarget) {
  // Holds a list of two targets, a string, and an empty list of targets under the same property
  // name.
  AttributeCollectionMap const lists{
      {"A",
       {{"triggers", Targets{Target("f", {}), Target("g", {{"k", "v"}})}},
        {"scope", std::string("grammar")},
        {"triggers", Targets{}}}}};
  std::string const text = stored(lists);
  // The empty list is written with only its type tag and no array.
  EXPECT_THAT(text, ::testing::HasSubstr(R"(["triggers",{"type":"vector<AssignCaptureGroup>"}])"));
  // Reading splits the two-target list into one "triggers" pair per target, and the empty list
  // adds nothing.
  EXPECT_EQ(read_table<AttributeCollectionMap>(text),
            (AttributeCollectionMap{{"A",
                                     {{"triggers", Target("f", {})},
                                      {"triggers", Target("g", {{"k", "v"}})},
                                      {"scope", std::string("grammar")}}}}));
  // Values of no known form add nothing; the first of two concepts counts.
  EXPECT_EQ(read_table<AttributeCollectionMap>(
                R"({"A":[["a",1],["b",null],["c",{"type":"other"}],["d",["x","y"]]],"A":null})"),
            (AttributeCollectionMap{{"A", {{"d", std::string("x")}, {"d", std::string("y")}}}}));
}

TEST(AttributeCollectionMapTest, OtherJsonIsReportedAndChangesNothing) {
  AttributeCollectionMap const before{{"kept", {{"scope", std::string("x")}}}};
  // All reported: a top-level array, a string where pairs belong, a one-element pair, a number as
  // name, a target object without a type, a tagged target without a function, a collection without
  // an array, and a one-element inner pair.
  for (char const* text :
       {"[1,2]", R"({"A":"text"})", R"({"A":[["k"]]})", R"({"A":[[1,"v"]]})",
        R"({"A":[["k",{"function":"f"}]]})", R"({"A":[["k",{"type":"AssignCaptureGroup"}]]})",
        R"({"A":[["k",{"type":"AttributeCollection"}]]})",
        R"({"A":[["k",{"array":[["only"]],"type":"AttributeCollection"}]]})"}) {
    zentak_test::LogCapture const log(qor::wlog::kCompiler);
    EXPECT_EQ(read_table<AttributeCollectionMap>(text, before), before) << text;
    std::string const output = warnings(log);
    // The report names AttributeCollectionMap followed by the library's exception text.
    EXPECT_THAT(output, ::testing::StartsWith("Invalid json stream AttributeCollectionMap[json."))
        << text;
    EXPECT_THAT(output, ::testing::EndsWith("\n"));
  }
  // A parse error escapes this reader as it does the others.
  EXPECT_THROW(read_table<AttributeCollectionMap>(R"({"a":)", before), nlohmann::json::parse_error);
}

TEST(StringStringMapTest, ControlCharactersAreEscapedAndUtf8IsNot) {
  StringStringMap const table{{"\xC3\xA9\n", "a\x01\b\f\r\t\"\\"}};
  EXPECT_EQ(stored(table), "{\"\xC3\xA9\\n\":\"a\\u0001\\b\\f\\r\\t\\\"\\\\\"}");
  EXPECT_EQ(read_table(stored(table)), table);
}

TEST(IdTablesTest, NamesThatAreNotUtf8CannotBeWritten) {
  // Text the JSON writer rejects as not UTF-8, used below in each place a name can appear.
  std::string const bad = "a\xC3";
  EXPECT_THROW(stored(Id2Info{{bad, {1}}}), nlohmann::json::type_error);
  EXPECT_THROW(stored(StringStringMap{{bad, "v"}}), nlohmann::json::type_error);
  // The bad text appears as a concept name, a property name, a target function, and a pair value
  // in turn; each makes writing throw.
  for (auto const& table :
       {AttributeCollectionMap{{bad, {}}}, AttributeCollectionMap{{"X", {{bad, std::string("v")}}}},
        AttributeCollectionMap{{"X", {{"p", Target(bad, {})}}}},
        AttributeCollectionMap{{"X", {{"p", qor::AttributeList{{"k", bad}}}}}}}) {
    EXPECT_THROW(stored(table), nlohmann::json::type_error);
  }
}

// Each value form as the member of concept X and what reads back.
TEST(AttributeCollectionMapTest, ValueFormsOfOneProperty) {
  using Pairs = AttributeCollectionMap::mapped_type;
  // One property layout: the pairs written for concept X, the JSON member expected, and the pairs
  // that read back.
  struct Case {
    Pairs written;
    std::string member;
    Pairs read;
  };
  Target const u("U", {}), v("V", {}), u_kv("U", {{"k", "v"}});
  // The object form of a target with no pairs; it is reused in the expected texts below.
  std::string const u_form = R"({"function":"U","type":"AssignCaptureGroup"})";
  std::string const v_form = R"({"function":"V","type":"AssignCaptureGroup"})";
  // Notable cases: a two-target list reads back as two pairs, an empty list reads back as nothing,
  // an empty pair list survives, and no pairs at all is written as null.
  for (auto const& [written, member, read_back] : std::vector<Case>{
           {{{"p", std::string("entities")}},
            R"([["p","entities"]])",
            {{"p", std::string("entities")}}},
           {{{"p", u}}, "[[\"p\"," + u_form + "]]", {{"p", u}}},
           {{{"p", u_kv}},
            R"([["p",{"attributes":[["k","v"]],"function":"U","type":"AssignCaptureGroup"}]])",
            {{"p", u_kv}}},
           {{{"p", Targets{u, v}}, {"q", std::string("x")}},
            "[[\"p\",{\"array\":[" + u_form + "," + v_form +
                R"(],"type":"vector<AssignCaptureGroup>"}],["q","x"]])",
            {{"p", u}, {"p", v}, {"q", std::string("x")}}},
           {{{"p", Targets{}}}, R"([["p",{"type":"vector<AssignCaptureGroup>"}]])", {}},
           {{{"p", qor::AttributeList{}}},
            R"([["p",{"array":[],"type":"AttributeCollection"}]])",
            {{"p", qor::AttributeList{}}}},
           {{}, "null", {}},
           // A property twice, order kept.
           {{{"p", std::string("a")}, {"q", u}, {"p", std::string("b")}},
            "[[\"p\",\"a\"],[\"q\"," + u_form + R"(],["p","b"]])",
            {{"p", std::string("a")}, {"q", u}, {"p", std::string("b")}}}}) {
    std::string const text = stored(AttributeCollectionMap{{"X", written}});
    // The expected member text is wrapped in the outer object for concept X.
    EXPECT_EQ(text, "{\"X\":" + member + "}");
    EXPECT_EQ(read_table<AttributeCollectionMap>(text), (AttributeCollectionMap{{"X", read_back}}))
        << text;
  }
}

TEST(IDCollectionTest, StoredAsAnArray) {
  using qor::compiler::IDCollection;
  // Only the ids are written, as a JSON array; the text member is not stored.
  EXPECT_EQ(stored(IDCollection{{3, 1}, "not stored"}), "[3,1]");
  EXPECT_EQ(stored(IDCollection{}), "[]");
  // Reading replaces both members: the ids become the five values, with 2.0 as 2 and 4294967295
  // accepted, and the old text becomes empty.
  IDCollection const read_back = read_table<IDCollection>("[3,1,0,4294967295,2.0]", {{9}, "old"});
  EXPECT_THAT(read_back.ids, ::testing::ElementsAre(3u, 1u, 0u, 4294967295u, 2u));
  EXPECT_EQ(read_back.text, "");

  for (char const* text :
       {"null", "{}", R"([1,"2"])", "[1e30]", "[1,4294967297]", "[-1]", "[4294967296.5]", "[2.9]"}) {
    zentak_test::LogCapture const log(qor::wlog::kCompiler);
    IDCollection const kept = read_table<IDCollection>(text, {{9}, "old"});
    // On rejection both the ids and the text keep their old values.
    EXPECT_THAT(kept.ids, ::testing::ElementsAre(9u)) << text;
    EXPECT_EQ(kept.text, "old");
    std::string const output = warnings(log);
    EXPECT_THAT(output, ::testing::StartsWith("Invalid json stream IDCollection[json.exception."))
        << text;
    // Exactly one warning line is logged per rejected text.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  }
  EXPECT_THROW(read_table<IDCollection>("[1,"), nlohmann::json::parse_error);
}

// The strict readers throw what the others report, say nothing, and keep
// the table.
TEST(IdTablesTest, StrictReadersThrowConversionErrors) {
  // Takes the table by value and returns it with the caught message. It also fails the test if the
  // strict reader logged anything.
  auto strict = [](auto table, std::string const& text) {
    std::istringstream in(text);
    zentak_test::LogCapture const log(qor::wlog::kCompiler);
    std::string error;
    try {
      qor::compiler::istream_strict(table, in);
    } catch (nlohmann::json::exception const& thrown) {
      error = thrown.what();
    }
    EXPECT_EQ(warnings(log), "") << text;
    return std::make_pair(table, error);
  };
  StringStringMap const files{{"1", "a"}};
  // The array is refused with the library's message, and the table is returned unchanged.
  EXPECT_EQ(strict(files, "[1,2]"),
            std::make_pair(files, std::string("[json.exception.type_error.302] type must be "
                                              "object, but is array")));
  // An accepted object replaces the old content rather than merging with it: "1" is gone.
  EXPECT_EQ(strict(files, R"({"2":"b"})"),
            std::make_pair(StringStringMap{{"2", "b"}}, std::string()));
  // The strict StringStringMap reader takes null as an empty table, while the strict Id2Info
  // reader refuses null below.
  EXPECT_EQ(strict(files, "null"), std::make_pair(StringStringMap{}, std::string()));

  Id2Info const ids{{"a", {1}}};
  EXPECT_THAT(strict(ids, "null").second, ::testing::EndsWith("type must be object, but is null"));
  EXPECT_EQ(strict(ids, "null").first, ids);
  EXPECT_EQ(strict(ids, R"({"b":2})").first, (Id2Info{{"b", {2}}}));

  AttributeCollectionMap const definitions{{"X", {{"p", std::string("v")}}}};
  // Each text is refused with a type_error, and the definitions stay as they were.
  for (char const* text : {R"({"A":[["k",{"function":"f"}]]})", R"({"A":[["k"]]})",
                           R"({"A":[["k",{"array":"f","type":"vector<AssignCaptureGroup>"}]]})"}) {
    auto const [table, error] = strict(definitions, text);
    EXPECT_EQ(table, definitions) << text;
    EXPECT_THAT(error, ::testing::StartsWith("[json.exception.type_error.302]")) << text;
  }
  EXPECT_THAT(strict(qor::compiler::IDCollection{}, "[true]").second,
              ::testing::EndsWith("type must be number, but is boolean"));
  // A number beyond its field is named, where its low bits once stood in.
  EXPECT_THAT(strict(qor::compiler::IDCollection{}, "[1,4294967297]").second,
              ::testing::EndsWith("number out of range: 4294967297"));
  EXPECT_THAT(strict(ids, R"({"b":-2})").second, ::testing::EndsWith("number out of range: -2"));
  // The refused negative id leaves the earlier content in place.
  EXPECT_EQ(strict(ids, R"({"b":-2})").first, ids);
  // A double at the 64-bit limit rounds to 2^64 and is out of range for a hash.
  EXPECT_THAT(strict(HashInfoType{}, R"({"b":1.8446744073709552e19})").second,
              ::testing::EndsWith("number out of range: 1.8446744073709552e+19"));
  // A fraction would pass for the id of its whole part.
  EXPECT_THAT(strict(ids, R"({"Animal":1.5})").second,
              ::testing::EndsWith("number must be whole, but is 1.5"));
  // 0.25 would read as id 0 if fractions were truncated, so it is refused.
  EXPECT_THAT(strict(qor::compiler::IDCollection{}, "[2,0.25]").second,
              ::testing::EndsWith("number must be whole, but is 0.25"));

  std::istringstream broken(R"({"a":)");
  StringStringMap table;
  // Broken JSON throws parse_error from the strict reader too.
  EXPECT_THROW(qor::compiler::istream_strict(table, broken), nlohmann::json::parse_error);
}

// A number too large for a double is text that is no table, for either
// reader: the JSON library's out_of_range error left the readers where
// their callers wait for a parse error.
TEST(IdTablesTest, NumberOverflowIsAParseError) {
  // Both texts hold a number too large for a double; one is inside an array and one inside an
  // object.
  for (char const* text : {"[500000000030237699,96729e67297]", R"({"a":1e400})"}) {
    std::istringstream strict_in(text);
    Id2Info strict{{"kept", {1}}};
    EXPECT_THROW(qor::compiler::istream_strict(strict, strict_in), nlohmann::json::parse_error)
        << text;
    // The strict reader leaves the table untouched on overflow.
    EXPECT_EQ(strict, (Id2Info{{"kept", {1}}}));
    qor::compiler::IDCollection ids;
    std::istringstream in(text);
    try {
      qor::compiler::istream(ids, in);
      // Reached only if the non-strict reader accepted the text.
      ADD_FAILURE() << "read " << text;
    } catch (nlohmann::json::parse_error const& error) {
      // The non-strict reader must surface overflow as a parse error mentioning "number overflow".
      EXPECT_THAT(error.what(), ::testing::HasSubstr("number overflow")) << text;
    }
  }
}

TEST(StreamObjectInfoTest, FirstWord) {
  for (auto const& [text, word] : std::vector<std::pair<std::string, std::string>>{
           {" 3.1.2\n", "3.1.2"}, {"3.1.2 x", "3.1.2"}, {"", ""}, {" \t\n", ""}}) {
    qor::compiler::StreamObjectInfo<std::string> info{"before"};
    std::istringstream in(text);
    qor::compiler::istream(info, in);
    EXPECT_EQ(info.value, word) << text;
  }
}

}  // namespace
