// The fenced blocks of the pages under docs/ that tests run: the docs test
// runs every example as written, and other tests compile the rule examples
// among them. A block is taken when the first word of its info string is
// one of "file", "run", "zek", "compile", "analyse", "tokens" and
// "identify"; all other fenced blocks are prose.
//
//   for (auto const& page : zentak_test::docs_pages(ZENTAK_DOCS))
//     for (auto const& block : zentak_test::docs_blocks(page)) ...

#ifndef ZENTAK_TESTS_SUPPORT_DOCS_BLOCKS_H_
#define ZENTAK_TESTS_SUPPORT_DOCS_BLOCKS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zentak_test {

struct DocsBlock {
  std::string kind;
  // The info string's words after the kind, "key=value".
  std::vector<std::string> arguments;
  std::string text;
  int line = 0;  // of the opening fence
};

// The value of the argument `key` ("key=value") of `block`, else `fallback`.
inline std::string docs_argument(DocsBlock const& block, std::string const& key,
                                 std::string fallback) {
  for (std::string const& word : block.arguments) {
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  }
  return fallback;
}

// The taken blocks of `page`, in page order. A fenced block left open is a
// test failure.
inline std::vector<DocsBlock> docs_blocks(std::filesystem::path const& page) {
  static char const* const kKinds[] = {"file",    "run",    "zek",     "compile",
                                       "analyse", "tokens", "identify"};
  auto const words = [](std::string const& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
  };
  std::ifstream in(page);
  std::vector<DocsBlock> blocks;
  DocsBlock current;
  bool inside = false;
  bool taken = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind("```", 0) != 0) {
      if (inside && taken) current.text += line + "\n";
      continue;
    }
    if (inside) {
      if (taken) blocks.push_back(current);
      inside = false;
      continue;
    }
    inside = true;
    std::vector<std::string> info = words(line.substr(3));
    taken = !info.empty() &&
            std::find(std::begin(kKinds), std::end(kKinds), info[0]) != std::end(kKinds);
    if (!taken) continue;
    current = DocsBlock();
    current.kind = info[0];
    current.arguments.assign(info.begin() + 1, info.end());
    current.line = number;
  }
  EXPECT_FALSE(inside) << page << ": a fenced block is not closed";
  return blocks;
}

// The pages (".md") of the folder `docs`, by name.
inline std::vector<std::filesystem::path> docs_pages(std::filesystem::path const& docs) {
  std::vector<std::filesystem::path> result;
  for (auto const& entry : std::filesystem::directory_iterator(docs)) {
    if (entry.path().extension() == ".md") result.push_back(entry.path());
  }
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_DOCS_BLOCKS_H_
