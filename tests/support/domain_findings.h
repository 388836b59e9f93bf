// What a user of the C API sees of a compiled domain: the concepts it finds
// in a text of the tiny language, and the concept names its file exports.
// Tests that compare two builds of one domain compare these.
//
//   EXPECT_EQ(zentak_test::concepts_found(root, "top", text),
//             zentak_test::concepts_found(root, "topfull", text));
//   EXPECT_EQ(zentak_test::exported_concepts(top), zentak_test::exported_concepts(full));

#ifndef ZENTAK_TESTS_SUPPORT_DOMAIN_FINDINGS_H_
#define ZENTAK_TESTS_SUPPORT_DOMAIN_FINDINGS_H_

#include <cstddef>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "zentak/api.h"

namespace zentak_test {

// The concepts that the domain `name` of the installation at `root` finds in
// `text`, each record of the document's JSON in text form. A new engine each
// call, so that no cache outlives a rebuild. A failing call is reported to
// the test; a domain that does not load also gives the one record
// "load failed: " and the error.
inline std::multiset<std::string> concepts_found(std::string const& root, std::string const& name,
                                                 std::string const& text) {
  std::multiset<std::string> found;
  std::string const options = nlohmann::json{{"root_path", root}}.dump();
  qor_exception error{};
  qor_object* const engine = qor_api_get_engine(options.c_str(), options.size(), &error);
  EXPECT_NE(engine, nullptr) << error.message;
  qor_object* const analyzer = qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error);
  EXPECT_NE(analyzer, nullptr) << error.message;
  qor_object* const result =
      qor_api_analyze_document(analyzer, text.data(), text.size(), "{}", 0, &error);
  EXPECT_NE(result, nullptr) << error.message;
  qor_object* const domain = qor_api_load_domain(engine, name.c_str(), "{}", 0, &error);
  EXPECT_NE(domain, nullptr) << name << ": " << error.message;
  if (domain == nullptr) found.insert("load failed: " + std::string(error.message));
  if (domain != nullptr && result != nullptr) {
    EXPECT_EQ(qor_api_domain_process(domain, result, &error), result) << error.message;
    std::size_t length = 0;
    char const* const buffer = qor_api_get_result_json_buffer(result, &length, &error);
    nlohmann::json const document = nlohmann::json::parse(std::string(buffer, length));
    for (nlohmann::json const& sentence : document["sentences"]) {
      for (nlohmann::json const& member : sentence[3]) {
        if (member[0] == 2) found.insert(member.dump());
      }
    }
  }
  for (qor_object* handle : {domain, result, analyzer, engine}) {
    if (handle != nullptr) qor_api_dec_ref(handle, nullptr);
  }
  return found;
}

// The concept names that the domain file `dom` exports, as the JSON array
// the call writes; "failed: " and the error when the call fails.
inline std::string exported_concepts(std::string const& dom) {
  qor_exception error{};
  int length = 0;
  qor_api_get_domain_concepts(dom.c_str(), nullptr, &length, &error);
  std::string buffer(static_cast<std::size_t>(length) + 16, '\0');
  length = static_cast<int>(buffer.size());
  if (qor_api_get_domain_concepts(dom.c_str(), buffer.data(), &length, &error) != 1) {
    return "failed: " + std::string(error.message);
  }
  return buffer.substr(0, static_cast<std::size_t>(length));
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_DOMAIN_FINDINGS_H_
