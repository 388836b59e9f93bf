// Compile requests: the options text of a compile call, over two fixed rule
// sources in a scratch folder. Every path the options name ("domains",
// "input_files", "output_file") is moved into that folder by its last
// component, so a request reads and writes only there. A request is either
// answered with a JSON result text that has a verdict, or refused with an
// exception derived from std::exception (bad base64, a JSON value of the
// wrong type, an engine that cannot be made for "language").

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "compiler/builder/build_domain.h"
#include "fuzz/fuzz_input.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder with the two sources, removed when the program ends.
class Scratch {
 public:
  Scratch() : path_(fs::temp_directory_path() / ("zentak_fuzz_build_" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
    std::ofstream(path_ / "a.zek") << "define: first = \"a\";\nrule: { <\"${first}\"> } = Aa;\n";
    std::ofstream(path_ / "b.zek") << "lexicon: { New York } = City@(kind=\"city\");\n"
                                      "rule: { <\"b\"> City } = Bb;\n";
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path const& path() const { return path_; }

 private:
  fs::path const path_;
};

fs::path const& scratch() {
  static Scratch const folder;
  return folder.path();
}

// `value` with each comma-separated piece replaced by the scratch folder's
// entry of the piece's last component (the folder itself for an empty one).
std::string confine(std::string const& value, bool list) {
  std::string confined;
  std::size_t begin = 0;
  while (begin <= value.size()) {
    std::size_t end = list ? value.find(',', begin) : std::string::npos;
    if (end == std::string::npos) end = value.size();
    std::string const name = fs::path(value.substr(begin, end - begin)).filename().string();
    if (!confined.empty()) confined += ',';
    confined += (name.empty() || name == ".." ? scratch() : scratch() / name).string();
    begin = end + 1;
  }
  return confined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json options =
      nlohmann::json::parse(zentak_fuzz::as_text(data, size), nullptr, false);
  if (options.is_discarded() || !options.is_object()) return 0;
  for (char const* key : {"domains", "input_files", "output_file"}) {
    auto const member = options.find(key);
    if (member == options.end() || !member->is_string()) continue;
    *member = confine(member->get<std::string>(), std::string(key) == "input_files");
  }
  std::string const text = options.dump();
  zentak_fuzz::refused_or_done([&] {
    nlohmann::json const result =
        nlohmann::json::parse(qor::compiler::build_domain(text), nullptr, false);
    zentak_fuzz::require(!result.is_discarded(), "the result text is JSON");
    zentak_fuzz::require(result["return"].is_boolean(), "the result text has a verdict");
  });
  return 0;
}
