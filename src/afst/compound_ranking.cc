#include "afst/compound_ranking.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "afst/compound_candidates.h"

namespace qor {
namespace afst {

namespace {

// The routes of match_section form a graph: a node is a position in the
// token with the rules of a depth (0 at the start, 1 behind one component, 2
// behind more), an edge a component it follows, in its order. Its
// decompositions are the paths from the start to the end of the token, in
// lexicographic order of the edges taken; its component limit stops it at
// the first path, in that order, that reaches a node `deepest` edges from the
// start, and it keeps the decompositions before that path.
//
// Each node keeps its first endings (ways to reach the end of the token) in
// the order (parts, edges taken), one list for routes whose parts so far all
// join numbers and one for the others, since a number may close only the
// former. An ending is its first edge and an ending of the node behind, so
// the lists of a node are merged from those of the nodes behind it. Along
// the path of the component-limit stop, lists of the endings before that
// path are merged the same way.

constexpr int32_t kNone = -1;

struct Edge {
  int64_t begin;
  int64_t end;
  std::string text;
  int32_t child;  // the node behind; kNone when the component ends the token
  bool number;
  bool joins_numbers;
  bool genitive;
};

struct Node {
  Node(int64_t position, int depth, int64_t fewest_parts)
      : position(position), depth(depth), fewest_parts(fewest_parts) {}

  int64_t position;
  int depth;
  // The fewest components on a route from the start to here; a node as deep
  // as the limit is not expanded, as match_section stops there.
  int64_t fewest_parts;
  std::vector<Edge> edges;
  // The most components a route from here can add without ending the token.
  int64_t longest = 0;
  // Indices into the search's endings, by whether every part before joins
  // numbers.
  std::array<std::vector<int32_t>, 2> endings;
};

struct Ending {
  int32_t node;
  uint32_t edge;
  int32_t rest;  // kNone when the edge ends the token
  int64_t parts;
};

class RankedSearch {
 public:
  RankedSearch(const AFst& lexicon, std::string_view token, int max_components,
               InnerGenitives inner_genitives)
      : token_(token),
        finder_(lexicon, token.data() + token.size()),
        deepest_(max_components <= 0 ? 1 : static_cast<int64_t>(max_components) + 1),
        drop_genitives_(inner_genitives == InnerGenitives::kDropped) {}

  std::vector<Decomposition> run() {
    nodes_.emplace_back(0, 0, 0);
    expand(0);
    for (auto const& [position, ids] : behind_) {
      for (int32_t id : ids) {
        if (id != kNone && nodes_[static_cast<size_t>(id)].fewest_parts < deepest_) expand(id);
      }
    }
    for (auto at = behind_.rbegin(); at != behind_.rend(); ++at) {
      for (int32_t id : at->second) {
        if (id != kNone) finish(id);
      }
    }
    finish(0);
    std::vector<int32_t> const chosen = nodes_[0].longest >= deepest_ ? before_limit_stop()
                                                                      : nodes_[0].endings[1];
    return decompositions(chosen);
  }

 private:
  Node& node(int32_t id) { return nodes_[static_cast<size_t>(id)]; }

  // The components followed from node `id`.
  void expand(int32_t id) {
    int64_t const position = node(id).position;
    int const depth = node(id).depth;
    int64_t const size = static_cast<int64_t>(token_.size());
    finder_.candidates().clear();
    followed_.clear();
    finder_.find(token_.data() + position, depth, followed_);
    std::vector<Edge> edges;
    edges.reserve(followed_.size());
    for (uint32_t index : followed_) {
      EndOffsetResultPartV2& candidate = finder_.candidates()[index];
      int64_t const next = candidate.end >= size - position ? size : position + candidate.end;
      Edge edge{position + candidate.begin, next, std::move(candidate.text), kNone,
                false, false, false};
      edge.number = is_number(edge.text);
      edge.joins_numbers = joins_numbers(edge.text);
      edge.genitive = has_invalid_tags(edge.text);
      if (next != size) edge.child = reach(next, depth == 0 ? 1 : 2, node(id).fewest_parts + 1);
      edges.push_back(std::move(edge));
    }
    node(id).edges = std::move(edges);
  }

  // The node at `position` with the rules of `depth` (1 or 2), reached
  // through `parts` components.
  int32_t reach(int64_t position, int depth, int64_t parts) {
    auto const slot = behind_.try_emplace(position, std::array<int32_t, 2>{kNone, kNone}).first;
    int32_t& id = slot->second[static_cast<size_t>(depth - 1)];
    if (id == kNone) {
      id = static_cast<int32_t>(nodes_.size());
      nodes_.emplace_back(position, depth, parts);
    } else {
      node(id).fewest_parts = std::min(node(id).fewest_parts, parts);
    }
    return id;
  }

  // The longest route and the endings of node `id`, once those of every
  // node behind it are known.
  void finish(int32_t id) {
    int64_t longest = 0;
    for (Edge const& edge : node(id).edges) {
      if (edge.child != kNone) longest = std::max(longest, node(edge.child).longest + 1);
    }
    node(id).longest = longest;
    for (bool const joined : {false, true}) {
      std::vector<int32_t> endings = merge(id, joined, node(id).edges.size(), nullptr);
      node(id).endings[joined] = std::move(endings);
    }
  }

  // The first kMaxCompoundDecompositions endings from node `id` through its
  // first `edge_count` edges, and, when `through` is given, through the next
  // edge followed by the endings `through`; `joined`: every part before
  // the node joins numbers.
  std::vector<int32_t> merge(int32_t id, bool joined, size_t edge_count,
                             const std::vector<int32_t>* through) {
    struct Stream {
      uint32_t edge;
      const std::vector<int32_t>* rest;  // null: the edge ends the token
      size_t next;
    };
    std::vector<Stream> streams;
    std::vector<Edge> const& edges = node(id).edges;
    size_t const last = through != nullptr ? edge_count + 1 : edge_count;
    for (size_t i = 0; i < last; ++i) {
      Edge const& edge = edges[i];
      uint32_t const index = static_cast<uint32_t>(i);
      if (edge.child == kNone) {
        if (!edge.number || joined) streams.push_back({index, nullptr, 0});
        continue;
      }
      if (drop_genitives_ && edge.genitive) continue;
      const std::vector<int32_t>* const rest =
          i == edge_count ? through : &node(edge.child).endings[joined && edge.joins_numbers];
      if (!rest->empty()) streams.push_back({index, rest, 0});
    }
    std::vector<int32_t> merged;
    while (merged.size() < kMaxCompoundDecompositions) {
      Stream* best = nullptr;
      int64_t best_parts = 0;
      for (Stream& stream : streams) {
        int64_t parts = 1;
        if (stream.rest != nullptr) {
          if (stream.next == stream.rest->size()) continue;
          parts += endings_[static_cast<size_t>((*stream.rest)[stream.next])].parts;
        } else if (stream.next == 1) {
          continue;
        }
        // Ties go to the earlier edge: the order of the search.
        if (best == nullptr || parts < best_parts) {
          best = &stream;
          best_parts = parts;
        }
      }
      if (best == nullptr) break;
      int32_t const rest = best->rest != nullptr ? (*best->rest)[best->next] : kNone;
      ++best->next;
      merged.push_back(static_cast<int32_t>(endings_.size()));
      endings_.push_back({id, best->edge, rest, best_parts});
    }
    return merged;
  }

  // The endings from the start that match_section finds before its
  // component limit stops it: those that leave the path of the stop for an
  // earlier edge.
  std::vector<int32_t> before_limit_stop() {
    struct Step {
      int32_t node;
      size_t edge;
      bool joined;
    };
    std::vector<Step> path;
    int32_t id = 0;
    bool joined = true;
    for (int64_t level = 0; level < deepest_; ++level) {
      std::vector<Edge> const& edges = node(id).edges;
      size_t i = 0;
      while (edges[i].child == kNone || node(edges[i].child).longest < deepest_ - level - 1) ++i;
      path.push_back({id, i, joined});
      joined = joined && edges[i].joins_numbers;
      id = edges[i].child;
    }
    std::vector<int32_t> endings;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      endings = merge(step->node, step->joined, step->edge, &endings);
    }
    return endings;
  }

  std::vector<Decomposition> decompositions(const std::vector<int32_t>& chosen) const {
    std::vector<Decomposition> found;
    found.reserve(chosen.size());
    for (int32_t first : chosen) {
      Decomposition& parts = found.emplace_back();
      for (int32_t at = first; at != kNone; at = endings_[static_cast<size_t>(at)].rest) {
        Ending const& ending = endings_[static_cast<size_t>(at)];
        Edge const& edge = nodes_[static_cast<size_t>(ending.node)].edges[ending.edge];
        parts.emplace_back(edge.begin, edge.end, edge.text);
      }
    }
    return found;
  }

  std::string_view const token_;
  ComponentFinder finder_;
  int64_t const deepest_;
  bool const drop_genitives_;
  std::vector<uint32_t> followed_;
  std::vector<Node> nodes_;
  // The nodes behind a component, by position, for depths 1 and 2; visited
  // in the order of positions, since every edge leads further in.
  std::map<int64_t, std::array<int32_t, 2>> behind_;
  std::vector<Ending> endings_;
};

}  // namespace

std::vector<Decomposition> preferred_decompositions(const AFst& lexicon, std::string_view token,
                                                    int max_components,
                                                    InnerGenitives inner_genitives) {
  return RankedSearch(lexicon, token, max_components, inner_genitives).run();
}

}  // namespace afst
}  // namespace qor
