// A C++ client of an installed libzentak through the class wrapper alone:
// over the tiny installation given as the first argument, it analyses one
// sentence, runs the domain geo on it and finds the city in the objects it
// reads back. Exits 0 when everything held.

#include <iostream>
#include <string>
#include <vector>

#include <zentak/analyzer.h>
#include <zentak/domain.h>
#include <zentak/engine.h>

namespace {

int fail(std::string const& what) {
  std::cerr << "client: " << what << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: client <root with the tiny dapset>");
  try {
    zentak::engine::Engine engine({{"root_path", argv[1]}});
    zentak::analyzer::Analyzer analyzer(engine, {{"language", "tiny"}});
    zentak::analyzer::Results results = analyzer("John Zorvex lives in New York.");
    for (auto const& domain : qor::make_domain_collection(engine, "geo", {})) {
      results = domain(results);
    }
    auto const* document = results.parse_results(false);
    if (document->head == nullptr || document->head != document->tail) {
      return fail("not one sentence");
    }
    auto const* sentence = dynamic_cast<zentak::common::Sentence const*>(document->head);
    if (sentence == nullptr || sentence->begin != 0 || sentence->end != 30) {
      return fail("not the sentence [0,30]");
    }
    bool york = false;
    bool city = false;
    for (auto const& member : sentence->members) {
      if (auto const* token = dynamic_cast<zentak::common::Token const*>(&member)) {
        york = york || (token->literal == "York" && token->begin == 25 && token->end == 29 &&
                        !token->readings.empty());
      }
      if (auto const* found = dynamic_cast<zentak::common::Concept const*>(&member)) {
        using Pairs = std::vector<std::pair<std::string, std::string>>;
        city = city || (found->uri == "City" && found->begin == 21 && found->end == 29 &&
                         found->attributes == Pairs{{"kind", "city"}});
      }
    }
    if (!york) return fail("no token York [25,29] with readings");
    if (!city) return fail("no concept City [21,29] with (kind, city)");
  } catch (std::exception const& error) {
    return fail(std::string("failed: ") + error.what());
  }
  return 0;
}
