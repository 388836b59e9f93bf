// Enumerates the successful paths of a network, for tests that check what a
// built network accepts.
//
// A path is rendered through the network's own symbol tables: the texts of
// its non-epsilon input labels joined by `separator`, and, for transductions,
// "input:output" with the output side rendered the same way. A label that
// the table does not hold (or every label, without a table) is written as
// "<label>" in decimal, so labels written by number stay visible.
//
//   EXPECT_EQ(zentak_test::accepted_inputs(*net), (std::set<std::string>{"xa", "xb"}));
//
// A network with a reachable cycle may have infinitely many paths: the
// plain functions fail the test's precondition with std::invalid_argument,
// and the _up_to variants list only the paths of at most `max_arcs` arcs.
//
// Labels that do not name symbols (such as the kind-coded labels of rule
// networks) are rendered by a LabelNamer of the caller's instead of the
// input table.

#ifndef ZENTAK_TESTS_SUPPORT_NETWORK_PATHS_H_
#define ZENTAK_TESTS_SUPPORT_NETWORK_PATHS_H_

#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

namespace zentak_test {

// The text of a non-epsilon input label.
using LabelNamer = std::function<std::string(int label)>;

namespace network_paths_detail {

inline std::string label_text(const fst::SymbolTable* table, int label) {
  if (table != nullptr) {
    std::string text = table->Find(label);
    if (!text.empty()) return text;
  }
  return "<" + std::to_string(label) + ">";
}

// Adds the text of `label` to `side` unless it is epsilon.
inline void append_label(std::string& side, const fst::SymbolTable* table, int label,
                         const std::string& separator) {
  if (label == 0) return;
  if (!side.empty()) side += separator;
  side += label_text(table, label);
}

struct Walk {
  const fst::StdVectorFst& net;
  bool with_output;
  std::string separator;
  size_t max_arcs;
  bool fail_on_cycle;
  LabelNamer input_name;  // empty: the input table
  std::set<std::string> paths;
  std::vector<bool> on_path;

  void visit(int state, const std::string& input, const std::string& output, size_t arcs) {
    if (net.Final(state) != fst::StdArc::Weight::Zero()) {
      paths.insert(with_output ? input + ":" + output : input);
    }
    if (on_path[state] && fail_on_cycle) {
      throw std::invalid_argument("the network has a cycle; use the _up_to form");
    }
    if (arcs == max_arcs) return;
    bool const was_on_path = on_path[state];
    on_path[state] = true;
    for (fst::ArcIterator<fst::StdVectorFst> arc(net, state); !arc.Done(); arc.Next()) {
      auto const& a = arc.Value();
      std::string next_input = input;
      std::string next_output = output;
      if (input_name && a.ilabel != 0) {
        next_input += (next_input.empty() ? "" : separator) + input_name(a.ilabel);
      } else {
        append_label(next_input, net.InputSymbols(), a.ilabel, separator);
      }
      append_label(next_output, net.OutputSymbols(), a.olabel, separator);
      visit(a.nextstate, next_input, next_output, arcs + 1);
    }
    on_path[state] = was_on_path;
  }
};

inline std::set<std::string> walk(const fst::StdVectorFst& net, bool with_output,
                                  const std::string& separator, size_t max_arcs,
                                  bool fail_on_cycle, LabelNamer input_name = {}) {
  Walk w{net, with_output, separator, max_arcs, fail_on_cycle, std::move(input_name), {}, {}};
  if (net.Start() == fst::kNoStateId) return {};
  w.on_path.assign(net.NumStates(), false);
  w.visit(net.Start(), "", "", 0);
  return w.paths;
}

}  // namespace network_paths_detail

// The input strings of every successful path of an acyclic network.
inline std::set<std::string> accepted_inputs(const fst::StdVectorFst& net,
                                             const std::string& separator = "") {
  return network_paths_detail::walk(net, false, separator, std::numeric_limits<size_t>::max(),
                                    true);
}

// "input:output" for every successful path of an acyclic network.
inline std::set<std::string> transductions(const fst::StdVectorFst& net,
                                           const std::string& separator = "") {
  return network_paths_detail::walk(net, true, separator, std::numeric_limits<size_t>::max(),
                                    true);
}

// The same over the paths of at most `max_arcs` arcs, for any network.
inline std::set<std::string> accepted_inputs_up_to(const fst::StdVectorFst& net, size_t max_arcs,
                                                   const std::string& separator = "") {
  return network_paths_detail::walk(net, false, separator, max_arcs, false);
}

inline std::set<std::string> accepted_inputs_up_to(const fst::StdVectorFst& net, size_t max_arcs,
                                                   LabelNamer name,
                                                   const std::string& separator) {
  return network_paths_detail::walk(net, false, separator, max_arcs, false, std::move(name));
}

inline std::set<std::string> transductions_up_to(const fst::StdVectorFst& net, size_t max_arcs,
                                                 const std::string& separator = "") {
  return network_paths_detail::walk(net, true, separator, max_arcs, false);
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_NETWORK_PATHS_H_
