// The C API's pipeline expansion and concept filters on client text. The
// first byte sets the two flags of the expansion (bit 0 and bit 1); the rest
// holds up to three parts separated by NUL bytes: a pipeline description and
// the language text of qor_api_expand_pipeline, searched over a folder
// generated on first use, and the names of qor_api_create_filter, whose
// filter is applied to a small result made by hand. Every call must return
// its value or fill the error record, never both and never neither.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "api/handles.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "foundation/options.h"
#include "fuzz/capi_checks.h"
#include "fuzz/fuzz_input.h"
#include "support/analysis_invariants.h"
#include "support/json_text.h"
#include "zentak/api.h"

namespace {

using zentak_fuzz::next_part;
using zentak_fuzz::require_reported;

namespace fs = std::filesystem;

char g_folder[] = "/tmp/zentak_fuzz_pipeline_XXXXXX";

void remove_folder() {
  std::error_code ignored;
  fs::remove_all(g_folder, ignored);
}

// The search paths: a folder of domains, languages, an app-less text file and
// a folder of rule sources, and a "dapset" folder with its "zentak" subfolder,
// joined by ":" with an empty piece between them. Removed at exit.
std::string const& search_paths() {
  static std::string const paths = [] {
    zentak_fuzz::require(mkdtemp(g_folder) != nullptr, "a temporary folder can be made");
    std::atexit(remove_folder);
    fs::path const folder = g_folder;
    fs::create_directories(folder / "rules");
    fs::create_directories(folder / "dapset" / "zentak");
    for (char const* name :
         {"entity.dom", "entity@1.0.dom", "entity@2.0.dom", "entity@dev.dom", "english.language",
          "english-entity.dom", "notes.txt", "rules/main.zek", "dapset/zentak/geo@3.dom"}) {
      std::ofstream(folder / name) << "";
    }
    return folder.string() + "::" + (folder / "dapset").string();
  }();
  return paths;
}

std::string const& small_text() {
  static std::string const text = "John lives in York.";
  return text;
}

// small_text() with an exported Person, City and Sentence.
qor::api::Blackboard* small_result(qor::api::Analyzer& analyzer) {
  std::string const& text = small_text();
  auto* const result = new qor::api::Blackboard(&analyzer, nullptr, text.data(), text.size());
  qor::Blackboard& document = *result->get();
  document.language = "en";
  document.text = text.c_str();
  document.text_length = text.size();
  auto* const sentence = new qor::Sentence(0, 19);
  document.annotations->push_back(sentence);
  for (auto const& [uri, begin, end] :
       {std::tuple("Sentence", 0, 19), std::tuple("Person", 0, 4), std::tuple("City", 14, 18)}) {
    auto* const concept = new qor::Concept(uri, begin, end);
    concept->state.set(qor::Concept::import);
    sentence->annotations.push_back(concept);
  }
  for (auto const& [literal, begin, end] : {std::tuple("John", 0, 4), std::tuple("lives", 5, 10),
                                            std::tuple("in", 11, 13), std::tuple("York", 14, 18)}) {
    sentence->annotations.push_back(new qor::Token(literal, begin, end));
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const& paths = search_paths();
  zentak_fuzz::Selected const selected = zentak_fuzz::select(zentak_fuzz::as_text(data, size), 4);
  std::string_view rest = selected.rest;
  std::string const description(next_part(rest));
  std::string const language(next_part(rest));
  std::string const names(next_part(rest));

  qor_exception error{};
  char const* const expansion =
      qor_api_expand_pipeline(description.data(), description.size(), paths.data(), paths.size(),
                              (selected.choice & 1) != 0, (selected.choice & 2) != 0,
                              language.data(), language.size(), &error);
  zentak_fuzz::require(expansion != nullptr, "an expansion is never null");
  require_reported(expansion[0] != '\0', error, "an expansion is a text or fails");
  zentak_fuzz::require(error.code == 0 || error.code == 5 || error.code == 2,
                       "expansion failures are JSON messages or the JSON library's");
  if (error.code == 0) {
    zentak_fuzz::require(zentak_test::is_json_text(expansion), "an expansion is JSON");
  }
  if (error.code == 5) {
    zentak_fuzz::require(nlohmann::json::parse(error.message, nullptr, false).is_object(),
                         "a refusal's message is a JSON object");
  }

  error = qor_exception{};
  qor_object* const filter = qor_api_create_filter(names.data(), names.size(), &error);
  require_reported(filter != nullptr, error, "create_filter gives a filter or fails");
  if (filter == nullptr) return 0;

  error = qor_exception{};
  std::size_t length = 0;
  char const* const info = qor_api_filter_info(filter, &length, &error);
  require_reported(info != nullptr, error, "filter_info is a text or fails");

  qor::api::Analyzer analyzer(nullptr, nullptr, qor::convert_string_to_api_options("{}"));
  qor_object* const result = small_result(analyzer);
  error = qor_exception{};
  zentak_fuzz::require(qor_api_filter_process(filter, result, &error) == result,
                       "filter_process returns its result");
  require_reported(true, error, "filter_process succeeds on a result");
  error = qor_exception{};
  char const* const json = qor_api_get_result_json_buffer(result, &length, &error);
  require_reported(json != nullptr, error, "a filtered result is written");
  zentak_fuzz::require(
      zentak_test::results_violations(std::string_view(json, length),
                                      zentak_test::TextView::bytes(small_text()))
          .empty(),
      "a filtered result is JSON that holds the invariants of every analysis");
  qor_api_dec_ref(result, nullptr);
  qor_api_dec_ref(filter, nullptr);
  return 0;
}
