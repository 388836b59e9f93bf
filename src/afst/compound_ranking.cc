#include "afst/compound_ranking.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
  // Its edges: edges_[first_edge, first_edge + edge_count).
  size_t first_edge = 0;
  size_t edge_count = 0;
  // The most components a route from here can add without ending the token.
  int64_t longest = 0;
  // By whether every part before the node joins numbers: whether a route
  // reaches it so, and its endings, lists_[first_ending, + ending_count).
  std::array<bool, 2> reached = {false, false};
  std::array<size_t, 2> first_ending = {0, 0};
  std::array<size_t, 2> ending_count = {0, 0};
};

struct Ending {
  int32_t node;
  uint32_t edge;  // index into edges_
  int32_t rest;   // kNone when the edge ends the token
  int64_t parts;
};

// The nodes behind a component at one position, for depths 1 and 2.
struct Position {
  int64_t offset;
  std::array<int32_t, 2> nodes;
};

// One edge's endings being merged: lists[next, end), or the one ending of
// an edge that ends the token.
struct Stream {
  size_t edge;
  size_t next;
  size_t end;
};

// The storage of the searches of one thread, kept from one search to the
// next so that a search of an ordinary word allocates nothing but its texts
// and its result. A thread runs one search at a time: nothing a search calls
// searches again.
struct Scratch {
  std::vector<uint32_t> followed;
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  // The positions behind components, in order.
  std::vector<Position> positions;
  std::vector<Ending> endings;
  // The endings of every node, each list after the other.
  std::vector<int32_t> lists;
  std::vector<Stream> streams;

  static Scratch& of_this_thread() {
    thread_local Scratch scratch;
    return scratch;
  }

  void clear() {
    followed.clear();
    nodes.clear();
    edges.clear();
    positions.clear();
    endings.clear();
    lists.clear();
    streams.clear();
  }

  // What a long token left behind is given back rather than kept for the
  // rest of the thread.
  void trim() {
    if (nodes.capacity() > kKeptNodes || lists.capacity() > kKeptNodes * 8) *this = Scratch();
  }

  static constexpr size_t kKeptNodes = 1024;
};

class RankedSearch {
 public:
  RankedSearch(const AFst& lexicon, std::string_view token, int max_components,
               InnerGenitives inner_genitives)
      : token_(token),
        finder_(lexicon, token.data() + token.size()),
        deepest_(max_components <= 0 ? 1 : static_cast<int64_t>(max_components) + 1),
        drop_genitives_(inner_genitives == InnerGenitives::kDropped) {
    scratch_.clear();
  }
  ~RankedSearch() {
    scratch_.clear();
    scratch_.trim();
  }

  RankedSearch(const RankedSearch&) = delete;
  RankedSearch& operator=(const RankedSearch&) = delete;

  std::vector<Decomposition> run() {
    nodes_.emplace_back(0, 0, 0);
    nodes_[0].reached[1] = true;  // no part yet: all of them join numbers
    expand(0);
    // Every edge leads further in, so the positions behind the current one
    // are all known when it is reached, and those it adds lie beyond it.
    for (size_t i = 0; i < positions_.size(); ++i) {
      std::array<int32_t, 2> const ids = positions_[i].nodes;  // expand() inserts
      for (int32_t id : ids) {
        if (id != kNone && node(id).fewest_parts < deepest_) expand(id);
      }
    }
    for (size_t i = positions_.size(); i-- > 0;) {
      for (int32_t id : positions_[i].nodes) {
        if (id != kNone) finish(id);
      }
    }
    finish(0);
    if (node(0).longest < deepest_) {
      return decompositions(node(0).first_ending[1], node(0).ending_count[1]);
    }
    size_t const first = before_limit_stop();
    return decompositions(first, lists_.size() - first);
  }

 private:
  Node& node(int32_t id) { return nodes_[static_cast<size_t>(id)]; }
  const Node& node(int32_t id) const { return nodes_[static_cast<size_t>(id)]; }

  // The components followed from node `id`.
  void expand(int32_t id) {
    int64_t const position = node(id).position;
    int const depth = node(id).depth;
    int64_t const size = static_cast<int64_t>(token_.size());
    finder_.candidates().clear();
    followed_.clear();
    finder_.find(token_.data() + position, depth, followed_);
    node(id).first_edge = edges_.size();
    node(id).edge_count = followed_.size();
    for (uint32_t index : followed_) {
      EndOffsetResultPartV2& candidate = finder_.candidates()[index];
      int64_t const next = candidate.end >= size - position ? size : position + candidate.end;
      Edge& edge = edges_.emplace_back(Edge{position + candidate.begin, next,
                                            std::move(candidate.text), kNone, false, false,
                                            false});
      edge.number = is_number(edge.text);
      edge.joins_numbers = joins_numbers(edge.text);
      edge.genitive = has_invalid_tags(edge.text);
      if (next == size) continue;
      bool const joins = edge.joins_numbers;
      int32_t const child = reach(next, depth == 0 ? 1 : 2, node(id).fewest_parts + 1);
      edges_.back().child = child;
      for (bool const joined : {false, true}) {
        if (node(id).reached[joined]) node(child).reached[joined && joins] = true;
      }
    }
  }

  // The node at `offset` with the rules of `depth` (1 or 2), reached through
  // `parts` components; `offset` lies beyond every position expanded so far.
  int32_t reach(int64_t offset, int depth, int64_t parts) {
    auto at = std::lower_bound(
        positions_.begin(), positions_.end(), offset,
        [](const Position& position, int64_t value) { return position.offset < value; });
    if (at == positions_.end() || at->offset != offset) {
      at = positions_.insert(at, Position{offset, {kNone, kNone}});
    }
    int32_t& id = at->nodes[static_cast<size_t>(depth - 1)];
    if (id == kNone) {
      id = static_cast<int32_t>(nodes_.size());
      nodes_.emplace_back(offset, depth, parts);
    } else {
      node(id).fewest_parts = std::min(node(id).fewest_parts, parts);
    }
    return id;
  }

  // The longest route and the endings of node `id`, once those of every
  // node behind it are known.
  void finish(int32_t id) {
    int64_t longest = 0;
    for (size_t e = 0; e < node(id).edge_count; ++e) {
      Edge const& edge = edges_[node(id).first_edge + e];
      if (edge.child != kNone) longest = std::max(longest, node(edge.child).longest + 1);
    }
    node(id).longest = longest;
    for (bool const joined : {false, true}) {
      if (!node(id).reached[joined]) continue;
      size_t const first = merge(id, joined, node(id).edge_count, kNone, 0);
      node(id).first_ending[joined] = first;
      node(id).ending_count[joined] = lists_.size() - first;
    }
  }

  // Appends to lists_ the first kMaxCompoundDecompositions endings from node
  // `id` through its first `edge_count` edges, and, when `through` is not
  // empty (kNone), through the next edge followed by the `through_count`
  // endings at lists_[through]; `joined`: every part before the node joins
  // numbers. Returns where they begin in lists_.
  size_t merge(int32_t id, bool joined, size_t edge_count, int64_t through, size_t through_count) {
    size_t const first_edge = node(id).first_edge;
    size_t const last = through != kNone ? edge_count + 1 : edge_count;
    // The endings each edge offers: [begin, end) in lists_, or, for an edge
    // that ends the token, the one-part ending (begin kEndsHere).
    streams_.clear();
    for (size_t i = 0; i < last; ++i) {
      Edge const& edge = edges_[first_edge + i];
      if (edge.child == kNone) {
        if (!edge.number || joined) streams_.push_back({i, kEndsHere, kEndsHere + 1});
        continue;
      }
      if (drop_genitives_ && edge.genitive) continue;
      if (i == edge_count) {
        size_t const begin = static_cast<size_t>(through);
        if (through_count > 0) streams_.push_back({i, begin, begin + through_count});
        continue;
      }
      Node const& child = node(edge.child);
      bool const child_joined = joined && edge.joins_numbers;
      size_t const begin = child.first_ending[child_joined];
      size_t const count = child.ending_count[child_joined];
      if (count > 0) streams_.push_back({i, begin, begin + count});
    }
    size_t const first = lists_.size();
    while (lists_.size() - first < kMaxCompoundDecompositions) {
      Stream* best = nullptr;
      int64_t best_parts = 0;
      for (Stream& stream : streams_) {
        if (stream.next == stream.end) continue;
        int64_t const parts =
            stream.next == kEndsHere
                ? 1
                : endings_[static_cast<size_t>(lists_[stream.next])].parts + 1;
        // Ties go to the earlier edge: the order of the search.
        if (best == nullptr || parts < best_parts) {
          best = &stream;
          best_parts = parts;
        }
      }
      if (best == nullptr) break;
      int32_t const rest = best->next == kEndsHere ? kNone : lists_[best->next];
      ++best->next;
      lists_.push_back(static_cast<int32_t>(endings_.size()));
      endings_.push_back({id, static_cast<uint32_t>(first_edge + best->edge), rest, best_parts});
    }
    return first;
  }

  // Appends to lists_ the endings from the start that match_section finds
  // before its component limit stops it: those that leave the path of the
  // stop for an earlier edge. Returns where they begin.
  size_t before_limit_stop() {
    struct Step {
      int32_t node;
      size_t edge;
      bool joined;
    };
    std::vector<Step> path;
    int32_t id = 0;
    bool joined = true;
    for (int64_t level = 0; level < deepest_; ++level) {
      size_t i = 0;
      for (;; ++i) {
        Edge const& edge = edges_[node(id).first_edge + i];
        if (edge.child != kNone && node(edge.child).longest >= deepest_ - level - 1) break;
      }
      path.push_back({id, i, joined});
      Edge const& edge = edges_[node(id).first_edge + i];
      joined = joined && edge.joins_numbers;
      id = edge.child;
    }
    int64_t through = static_cast<int64_t>(lists_.size());
    size_t through_count = 0;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      size_t const first = merge(step->node, step->joined, step->edge, through, through_count);
      through = static_cast<int64_t>(first);
      through_count = lists_.size() - first;
    }
    return static_cast<size_t>(through);
  }

  std::vector<Decomposition> decompositions(size_t first, size_t count) const {
    std::vector<Decomposition> found(count);
    for (size_t i = 0; i < count; ++i) {
      int32_t at = lists_[first + i];
      Decomposition& parts = found[i];
      parts.reserve(static_cast<size_t>(endings_[static_cast<size_t>(at)].parts));
      for (; at != kNone; at = endings_[static_cast<size_t>(at)].rest) {
        Edge const& edge = edges_[endings_[static_cast<size_t>(at)].edge];
        parts.emplace_back(edge.begin, edge.end, edge.text);
      }
    }
    return found;
  }

  static constexpr size_t kEndsHere = static_cast<size_t>(-2);

  std::string_view const token_;
  ComponentFinder finder_;
  int64_t const deepest_;
  bool const drop_genitives_;
  Scratch& scratch_ = Scratch::of_this_thread();
  std::vector<uint32_t>& followed_ = scratch_.followed;
  std::vector<Node>& nodes_ = scratch_.nodes;
  std::vector<Edge>& edges_ = scratch_.edges;
  std::vector<Position>& positions_ = scratch_.positions;
  std::vector<Ending>& endings_ = scratch_.endings;
  std::vector<int32_t>& lists_ = scratch_.lists;
  std::vector<Stream>& streams_ = scratch_.streams;
};

}  // namespace

std::vector<Decomposition> preferred_decompositions(const AFst& lexicon, std::string_view token,
                                                    int max_components,
                                                    InnerGenitives inner_genitives) {
  return RankedSearch(lexicon, token, max_components, inner_genitives).run();
}

}  // namespace afst
}  // namespace qor
