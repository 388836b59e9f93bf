/*
 * Tests qor::optimisation::prune on paths written as short text. Paths turns each text into a Path
 * of Items, one per capture; their begin and end are newly made annotations, and their attributes
 * field holds the path's input index. survivors prunes the vector in place and joins the indices
 * of the paths left, so a result like "0 1" names which inputs were kept and in what order.
 */
#include "matching/match_optimisation.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/split_join.h"

namespace {

using qor::optimisation::Item;
using qor::optimisation::Path;

// Paths written "capture:begin-end" per capture, separated by spaces; ">"
// after the end makes the annotation after the capture an end marker, "*"
// marks the capture shortest.
class Paths {
 public:
  std::vector<Path> parse(std::vector<std::string> const& texts) {
    std::vector<Path> paths;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      Path path;
      for (std::string const& capture : qor::string::split_vector(texts[i], ' ', true)) {
        unsigned number = 0, begin = 0, end = 0;
        // For "2:0-8*" this reads number 2, begin 0 and end 8. Scanning stops at a trailing > or
        // *, which are looked for separately below. The return value is not checked, so any field
        // a text lacks stays 0.
        std::sscanf(capture.c_str(), "%u:%u-%u", &number, &begin, &end);
        bool const marker = capture.find('>') != std::string::npos;
        bool const shortest = capture.find('*') != std::string::npos;
        // The capture "1:0-3>" in the first text becomes number 1, a token over [0,1), an end
        // marker at 3, attributes "0", and not shortest.
        path.push_back(Item{number, token(begin), marker ? end_marker(end) : token(end),
                            std::to_string(i), shortest});
      }
      paths.push_back(path);
    }
    return paths;
  }

 private:
  qor::Annotation const* token(unsigned at) {
    // Each call makes a new annotation, so equal positions in two paths never share one object.
    nodes_.push_back(std::make_unique<qor::Token>("t", at, at + 1));
    return nodes_.back().get();
  }
  qor::Annotation const* end_marker(unsigned at) {
    nodes_.push_back(std::make_unique<qor::EndAnnotation>(at));
    return nodes_.back().get();
  }

  // A deque of owners keeps every annotation alive while the paths point at them, so a Paths
  // object must outlive the paths it parsed.
  std::deque<std::unique_ptr<qor::Annotation>> nodes_;
};

// The input positions of the paths that survive, in order.
std::string survivors(std::vector<std::string> const& texts) {
  Paths made;
  std::vector<Path> paths = made.parse(texts);
  // prune removes paths from the vector itself, and only the paths left are read afterwards.
  qor::optimisation::prune(paths);
  std::string out;
  // Every case text holds at least one capture, so front() exists; its attributes carry the input
  // index set in parse.
  for (Path const& path : paths) out += (out.empty() ? "" : " ") + path.front().attributes;
  return out;
}

TEST(PruneTest, OverlappingPathsOfOneRun) {
  struct Case {
    char const* what;
    std::vector<std::string> paths;
    char const* survivors;
  } const cases[] = {
      {"identical: the later", {"1:0-3", "1:0-3"}, "1"},
      {"identical, only the earlier at a marker", {"1:0-3>", "1:0-3"}, "0"},
      {"identical, both at markers", {"1:0-3>", "1:0-3>"}, "1"},
      {"identical, only the later at a marker", {"1:0-3", "1:0-3>"}, "1"},
      {"same start, longer first", {"1:0-5", "1:0-3"}, "0"},
      {"same start, longer later", {"1:0-3", "1:0-5"}, "1"},
      {"shortest, longer first", {"1:0-5*", "1:0-3*"}, "1"},
      {"shortest, shorter first", {"1:0-3*", "1:0-5*"}, "1"},
      {"two captures first", {"1:0-5 2:0-3", "1:0-5"}, "0"},
      {"two captures later", {"1:0-5", "1:0-5 2:0-3"}, "1"},
      {"different starts", {"1:0-3", "1:2-5"}, "0 1"},
      {"different capture numbers", {"1:0-3", "2:0-5"}, "0 1"},
      {"A contains B", {"1:0-9 2:0-8", "1:0-9 2:2-5"}, "0"},
      {"A contains B, A shortest", {"1:0-9 2:0-8*", "1:0-9 2:2-5"}, "1"},
      {"B contains A, A shortest", {"1:0-9 2:2-5*", "1:0-9 2:0-8"}, "1"},
      {"crossing", {"1:0-9 2:0-5", "1:0-9 2:2-8"}, "0 1"},
      {"crossing the other way", {"1:0-9 2:2-8", "1:0-9 2:0-5"}, "0 1"},
      {"after A goes, the next path is A", {"1:0-3", "1:0-5", "1:0-4"}, "1"},
      {"B with fewer captures ends A's turn",
       {"1:0-5 2:0-3", "1:0-5", "1:0-5 2:0-3"},
       "0 2"},
      {"one path", {"1:0-3"}, "0"},
  };
  // Each row pairs input paths with the indices expected to survive, and its label appears when
  // the row fails.
  for (Case const& c : cases) EXPECT_EQ(survivors(c.paths), c.survivors) << c.what;
}

}  // namespace
