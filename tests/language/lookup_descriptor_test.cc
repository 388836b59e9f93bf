/*
 * Tests the helpers that read a lookup descriptor from JSON: the name-to-number table of lookup
 * types, the type name under "lookup", the converter chosen by "transform", and the text built
 * from "properties". Each test passes small JSON values and checks the result. It also checks the
 * json::type_error thrown for members of the wrong type, and the qor::Exception message that
 * error_of catches. The tests call free functions only and share no state.
 */
#include "language/lookup_descriptor.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/lookup.h"
#include "foundation/exception.h"

namespace {

using nlohmann::json;

// The message of the qor::Exception that `call` throws; "" when it throws
// none.
template <typename Call>
std::string error_of(Call&& call) {
  // Only qor::Exception is caught, so any other exception, such as json::type_error, passes
  // through to the calling test.
  try {
    call();
  } catch (qor::Exception const& error) {
    return error.what();
  }
  return "";
}

TEST(LookupDescriptorTest, TypeTableHasElevenRows) {
  std::vector<std::pair<std::string, std::uint64_t>> const expected{
      {"cleaner", 6},     {"compound", 2},    {"compound_numbers", 5},
      {"compound_v2", 3}, {"compound_v3", 4}, {"endings", 8},
      {"guesser", 7},     {"icu", 10},        {"not_set", 0},
      {"plain", 1},       {"tag", 9}};
  // The copy keeps the iteration order of lookup_types(), so the comparison also requires the rows
  // to come sorted by name, as in expected.
  std::vector<std::pair<std::string, std::uint64_t>> const table(
      qor::core::lookup_types().begin(), qor::core::lookup_types().end());
  EXPECT_EQ(table, expected);
  for (auto const& row : expected) EXPECT_EQ(qor::core::get_lookup_type(row.first), row.second);
  // Names match exactly and by case: "Plain" differs from "plain" only in case, yet it falls back
  // to 0, the number of "not_set", as do unknown and empty names.
  for (char const* unknown : {"Plain", "nosuch", "", "reverse"}) {
    EXPECT_EQ(qor::core::get_lookup_type(unknown), 0u) << unknown;
  }
}

TEST(LookupDescriptorTest, TypeNameDefaultsToNotSet) {
  EXPECT_EQ(qor::core::get_lookup_type_name(json{{"lookup", "tag"}}), "tag");
  // A missing "lookup" key, an array or a bare string all give "not_set", while a "lookup" member
  // that is present but not a string throws.
  EXPECT_EQ(qor::core::get_lookup_type_name(json{{"file", "x"}}), "not_set");
  EXPECT_EQ(qor::core::get_lookup_type_name(json::array({"lookup"})), "not_set");
  EXPECT_EQ(qor::core::get_lookup_type_name(json("lookup")), "not_set");
  EXPECT_THROW(qor::core::get_lookup_type_name(json{{"lookup", 1}}), json::type_error);
}

TEST(LookupDescriptorTest, TransformChoosesTheConverter) {
  // No "transform" key and the value "none" both give nullptr, meaning no converter; only
  // "tolower" yields a callable one.
  EXPECT_EQ(qor::core::get_convert(json::object()), nullptr);
  EXPECT_EQ(qor::core::get_convert(json{{"transform", "none"}}), nullptr);
  auto const lower = qor::core::get_convert(json{{"transform", "tolower"}});
  ASSERT_NE(lower, nullptr);
  // The multibyte "Ä" is lowered along with the ASCII "B".
  EXPECT_EQ((*lower)("ÄBc"), "äbc");
  // An unknown name is reported with the supported list, followed by the given name after "not:".
  EXPECT_EQ(error_of([] { qor::core::get_convert(json{{"transform", "upper"}}); }),
            "invalid config file format, unknown transformer type. supported types are "
            "[tolower] and not:upper");
  EXPECT_THROW(qor::core::get_convert(json{{"transform", true}}), json::type_error);
}

TEST(LookupDescriptorTest, PropertiesGetTheirPlusSign) {
  struct Case {
    json properties;
    std::string text;
  };
  // Traced cases: "nf" gains a leading "+", "+nf" keeps its single one, and "x" and "" stay as
  // they are. Array elements are treated one by one and joined, so ["a","bc","+"] gives "a" +
  // "+bc" + "+" = "a+bc+".
  for (auto const& c : std::vector<Case>{{"nf", "+nf"},
                                         {"+nf", "+nf"},
                                         {"x", "x"},
                                         {"", ""},
                                         {json::array({"guess", "+x"}), "+guess+x"},
                                         {json::array({"a", "bc", "+"}), "a+bc+"},
                                         {json::array(), ""}}) {
    EXPECT_EQ(qor::core::get_additional_properties(json{{"properties", c.properties}}), c.text)
        << c.properties.dump();
  }
  // Without a "properties" key, or when the descriptor is not an object, the result is empty
  // rather than an error.
  EXPECT_EQ(qor::core::get_additional_properties(json{{"file", "x"}}), "");
  EXPECT_EQ(qor::core::get_additional_properties(json::array({"properties"})), "");
  // A number, null, an empty object and an array holding a non-string element all raise the same
  // message.
  for (json const& wrong : {json(5), json::array({"nf", 5}), json(nullptr), json::object()}) {
    EXPECT_EQ(error_of([&] { qor::core::get_additional_properties({{"properties", wrong}}); }),
              "invalid config file format, properties should be string:")
        << wrong.dump();
  }
}

}  // namespace
