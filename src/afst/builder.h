// The network builder: turns lexicon entries, rule patterns and learnt entries
// into OpenFst vector transducers over the standard arc.
//
// Callers drive it as a small stack machine over a tree of items, each item
// holding one network:
//
//   qor::afst::Builder builder;
//   builder.open_rule();             // the rule's network, under the root
//   builder.pushArc("x");            // x
//   builder.open_group();            // ( a | b )
//   builder.pushArc("a");
//   builder.separator("union");
//   builder.pushArc("b");
//   builder.close_group("");         // leaves a continuation item current
//   builder.close_rule();
//   fst::StdVectorFst* net = builder.build(true);
//
// Conventions that every operation keeps:
// - Arcs and final states carry the weight One; a state that is not final has
//   the weight Zero.
// - The end state of a network is its highest-numbered state; arcs are
//   appended from it, and set_final() marks it final.
// - A network opened for a rule, a group, a group member or a continuation
//   has exactly one state, state 0, which is the start state and not final.
// - Symbols are interned in two tables owned by the builder: "lower" for input
//   labels and "upper" for output labels. Both start with "eps" (key 0, the
//   epsilon label) and "EPS" (key 1, the subsequential label determinisation
//   puts on the arcs that carry a final state's remaining output). Later
//   symbols get the next free key in order of first addition; the same text
//   may have different keys in the two tables.
// - A network handed its tables receives copies that share their contents
//   with the builder's tables until either side changes. Networks whose
//   tables differ this way still combine, because the toolkit never compares
//   symbol tables (docs/transducer-errors.md).
//
// In the descriptions below C is the current item and P its parent.
//
// A builder and its items are used by one thread at a time. The builder's own
// errors are std::runtime_error; OpenFst's fatal errors arrive as
// AFSTException.

#ifndef ZENTAK_AFST_BUILDER_H_
#define ZENTAK_AFST_BUILDER_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

// One node of the builder's tree. The parent owns its children; destroying an
// item releases its whole subtree and its network.
struct stack_item {
  std::shared_ptr<fst::StdVectorFst> network;
  std::vector<std::shared_ptr<stack_item>> children;  // in the order added
  stack_item* parent = nullptr;                        // null for a root
  // How the children combine when the group closes: empty (no separator
  // seen), "union", "unordered:adjacent", "unordered:shortest" or
  // "unordered:longest".
  std::string _separator_type;
  // True for a continuation: the item close_group opens after a group so
  // that what follows the group goes into a network of its own.
  bool is_concat_group = false;
  // The largest product of the counts of nested counted closures in the
  // network ("((a){3}){4}" holds 12 copies of a); 1 when there are none.
  uint64_t repetitions = 1;

  // For a network that takes in `other`'s.
  void take_repetitions(const stack_item& other) {
    if (other.repetitions > repetitions) repetitions = other.repetitions;
  }
};

class Builder {
 public:
  // Closure kinds of closure(group_modifiers_type).
  enum group_modifiers_type { star = 0, plus = 1, optional = 2 };

  // The most members an unordered group may have. Its network tracks which
  // members are done (any_order_network.h), 2^n sets of them; with
  // enumerate_unordered_orders it unites a network per order, n! of them.
  static constexpr size_t kMaxUnorderedMembers = 6;

  // The highest count a closure may repeat a network to, and the highest
  // product of the counts of closures nested in each other. Each repetition
  // is a copy of the network, so a count written by mistake ("0,4000000000")
  // or nested counts ("(((a){100}){100}){100}", a million copies) would
  // otherwise exhaust memory instead of failing.
  static constexpr unsigned int kMaxClosureCount = 10000;
  // The most states a counted closure may build: its count times the states
  // of the network it repeats. Repeating takes time and memory in proportion
  // to them, and so does what the rule's network goes through afterwards.
  static constexpr uint64_t kMaxClosureStates = 1000000;

  // After construction or clear() there is one root item, current, whose
  // network has the single state 0.
  Builder();
  ~Builder();

  Builder(Builder const&) = delete;
  Builder& operator=(Builder const&) = delete;

  // Releases every item and network and starts over with one root and two
  // new tables; tables handed out before are not touched.
  // read_only_tables keeps its value.
  void clear();
  // Appends a root item (parent = current) and makes it current. clear()
  // calls it with current null.
  void add_root();

  // An empty network (no states) with copies of the builder's tables.
  std::shared_ptr<fst::StdVectorFst> newNetwork();
  // A copy of *source (sharing its data until either changes) with copies of
  // the builder's tables.
  std::shared_ptr<fst::StdVectorFst> newNetwork(fst::StdVectorFst* source);

  // ---- The stack -------------------------------------------------------

  // Makes the last root current and push()es the rule's network under it.
  void open_rule();
  // Opens a one-state network in a new last child of C and makes it current.
  void push();
  // The same under `parent`, leaving current unchanged; returns the item.
  stack_item* push(stack_item* parent);
  // closing_concat_group(), set_final(), push(): the group's first member.
  void open_group();
  // Finishes the current member and opens the next: closing_concat_group(),
  // set_final(), then on the item P2 holding the group sets the separator to
  // `kind` and opens a new last child of P2. Throws when the current item
  // has no parent.
  void separator(const std::string& kind);
  // separator("unordered:" + mode) for "adjacent", "shortest" or "longest";
  // any other mode changes nothing.
  void unordered_separator(const std::string& mode);
  // Closes the group whose member is current and applies `modifier` (empty,
  // "*", "+", "?", a count "n" or a range "n,m") to it. Leaves a
  // continuation current unless the group's holder is one itself.
  void close_group(const std::string& modifier);
  // closing_concat_group(), then set_final().
  void close_rule();
  // When C is a continuation: appends it to its parent when something was
  // pushed into it, drops it otherwise.
  void closing_concat_group();
  // When C is P's only child: makes both end states final, appends C's
  // network to P's (P's final states get epsilon arcs to the copy's start and
  // lose their finality) and pops, so P is current. Otherwise nothing.
  void append2ParentNode();
  // Removes C (P's last child) and makes P's new last child current, or P
  // when it has none left. Throws "...To many pops." on a root.
  void pop();
  // Exchanges P's two children when it has exactly two; current still points
  // to the same item.
  void swap();
  // P exists and its separator is "union".
  bool orit() const;
  // P exists and its separator begins with "unordered".
  bool unorderit() const;
  // setProperties(), then C's network itself (shared, not copied).
  std::shared_ptr<fst::StdVectorFst> simple_copy();
  // Makes C's end state (or `state`) final. A network without states has
  // no end and is left as it is.
  void set_final();
  void set_final(int state);
  // Sorts C's arcs by input label (so the network's input-label-sorted
  // property is true), clears the acceptor property and gives the network
  // copies of the builder's tables.
  void setProperties();

  // ---- Arcs (on C's network, weight One) ---------------------------------

  // Adds a new end state and an arc to it from the old end state, labelled
  // with the keys of `lower` and `upper`, which are added to the tables when
  // missing. With read-only tables a missing symbol throws instead, and the
  // network is left unchanged.
  void pushArc(const std::string& lower, const std::string& upper);
  void pushArc(const std::string& label);
  // The same with the low 32 bits of the numbers as labels, bypassing the
  // tables: labels that encode a kind rather than a symbol.
  void pushArcIDs(const long& in, const long& out);
  // pushArc that adds missing symbols whatever read_only_tables says.
  void pushUtf8Arc(const std::string& lower, const std::string& upper);
  // An arc between two existing states, adding missing symbols. Throws when
  // either state does not exist.
  void addArc(int from, int to, const std::string& lower, const std::string& upper);
  // Adds "eps" to both tables (after clear() it is there already).
  void addEpsilon();
  // Add the label to both tables, to the upper table, to the lower table.
  void push_lable(const std::string& label);
  void push_upper_lable(const std::string& label);
  void push_lower_lable(const std::string& label);

  // ---- Symbol tables -----------------------------------------------------

  // Replace the builder's table; networks keep the tables they have.
  void set_lower_table(std::shared_ptr<fst::SymbolTable> table);
  void set_upper_table(std::shared_ptr<fst::SymbolTable> table);
  void set_read_only_tables(bool read_only);
  // Give C's network a copy of the lower (upper) table and print it with
  // print_symbol_table.
  void print_lower(std::string title);
  void print_upper(std::string title);

  // ---- Networks in and out -----------------------------------------------

  // Relabels `net` from its own tables into the builder's (adding missing
  // symbols; labels its tables do not hold pass unchanged) and wraps the
  // same object in a new last child of the first root, which becomes
  // current. Throws when `net` lacks a symbol table.
  stack_item* push_network(std::shared_ptr<fst::StdVectorFst> net);
  // The same, but the new item becomes the last child of C and current does
  // not change.
  void push_network_inplace(std::shared_ptr<fst::StdVectorFst> net);
  // Reads a vector transducer file and push_network()s it; false when
  // nothing could be read: a missing file, or one that is not a well-formed
  // vector transducer over the standard arc (checked before OpenFst parses
  // it, so damaged counts are never trusted).
  bool read_fst(std::string path);
  // read_fst, throwing "Could not read from stream. [path]" on failure.
  void read(const std::string& path);
  // Writes C's network as it is (no build) with header and both tables
  // into a new file at `path`: false when anything, a link included, is
  // already there.
  bool write(std::string path);
  // write(path), throwing "Could not save the <path>." on failure.
  void save(const std::string& path);
  void raw_save(const std::string& path);
  // Writes C's network as it is with the given options.
  bool write(std::ostream& out, const fst::FstWriteOptions& options);
  // build(true), then writes the network with header and both tables;
  // throws "Could not save to stream." on failure. The network store keeps
  // exactly these bytes.
  void write(std::ostream& out);

  // ---- Groups, closures and network operations ---------------------------

  // Unites the members of the current group into its first member, which
  // becomes current: determinised, minimised, epsilon-free, and ending in a
  // new (not yet final) end state reached by epsilon arcs from every former
  // final state. Empty members add nothing, not even the empty string. A
  // group of one member is left unchanged.
  void union_groups();
  // Unites C's siblings from index `first` on (C's network made final) into
  // the item at that index, which becomes current; nothing is determinised.
  // applyUnion(0) after the last rule unites the root's rules.
  void applyUnion(int first);
  // Appends the network of P's last child to that of the child before it
  // (final states as they are) and pops.
  void concat();
  // Applies "+", "*", "?", a count "n" or a range "n,m" to C's network.
  // Malformed text throws before the network is touched.
  void closure_modifier(const std::string& modifier);
  void closure(group_modifiers_type kind);
  void closure(unsigned int count);
  // min to max repetitions; a maximum of 0 acts as the range 0,1. A maximum
  // that takes the network's repetitions (stack_item) above kMaxClosureCount,
  // or one that times the network's states is above kMaxClosureStates,
  // throws "ERROR: AFST Closure out_of_range". Builds in time linear in the
  // states and arcs of the result.
  void closure(unsigned int min, unsigned int max);
  // On C's network: determinisation (subsequential label 1), minimisation and
  // epsilon removal (connecting the result), each with delta 1/1024.
  void determinize();
  void minimize();
  void removeEpsilon();
  // Finishes C's network (determinised, and when `minimize` minimised and
  // epsilon-free, arcs sorted, tables given) and returns it; C keeps owning
  // it.
  fst::StdVectorFst* build(bool minimize);
  // C's network reversed.
  void reverse();
  // Exchanges the lower and upper tables; no network changes.
  void invert();
  // Operations on a group of exactly two members M1 and M2 (P's children);
  // any other number throws. Epsilons are removed from both members first.
  // - compose: M1 composed with M2, connected, in a new third child of P
  //   (current unchanged).
  // - intersect: the same for the intersection (both must be acceptors).
  // - difference: M1 minus the determinised M2 (an acceptor), connected, in
  //   a new child of C, which becomes current.
  // - replace: a new third child of P, current, holding M1 with each arc
  //   whose label is `label`'s lower key expanded into M2.
  void compose();
  void intersect();
  void difference();
  void replace(const std::string& label);

  // ---- Diagnostics ---------------------------------------------------------

  // Throws std::runtime_error "AFST Builder fatal error:" + text.
  [[noreturn]] void throw_exception(const std::string& text) const;
  // Callers name points of their build where the stack may be traced; the
  // trace itself is print_stack_item, so this prints nothing.
  void print_stack(std::string title);
  // Writes one line per item of `item`'s subtree to standard output.
  void print_stack_item(int depth, std::shared_ptr<stack_item> item);

  // The tree: roots (one after clear()) and the item the arc operations
  // extend.
  std::vector<std::shared_ptr<stack_item>> roots;
  stack_item* current = nullptr;
  std::shared_ptr<fst::SymbolTable> lower_table;  // "lower", input labels
  std::shared_ptr<fst::SymbolTable> upper_table;  // "upper", output labels
  // When true, pushArc refuses symbols missing from the tables.
  bool read_only_tables = false;
  // When true, an unordered group is the determinised union of its members'
  // orders, each written out, rather than the network of any_order_network.h
  // (the same strings): for networks whose later steps read the state
  // numbering of what is built from it. clear() keeps the value.
  bool enumerate_unordered_orders = false;

 private:
  fst::StdVectorFst& network() const;
  // Gives `net` copies of the builder's tables. OpenFst's algorithms that
  // write into a network replace its tables with their input's, so results
  // get the builder's tables again afterwards.
  void give_tables(fst::StdVectorFst& net) const;
  // Appends an arc with the given labels from the end state to a new state.
  void append_arc(int input, int output);
  // The unordered step of close_group: replaces the group's members by one
  // child holding the union of all their orders.
  void unite_unordered_members();
  // Throws unless P has exactly two children; `operation` names the caller.
  void require_two_members(char const* operation) const;
};

// Unites `item`'s network into `target` in place, giving it target's tables
// first; a network of at most one state (an empty member) is skipped.
void union_networks(std::shared_ptr<fst::StdVectorFst> target,
                    const std::shared_ptr<stack_item>& item);

using MemberVisitor =
    std::function<void(std::shared_ptr<fst::StdVectorFst>, const std::shared_ptr<stack_item>&)>;

// The loop of applyUnion: `fn` over the builder's siblings from `first` on,
// into a new one-state network that replaces the network at `first`.
void foreach_child(Builder* builder, MemberVisitor fn, int first);
// The loop of union_groups: `fn` over every member of the current group into
// `target`, which becomes the first member's network; the other members are
// popped.
void foreach_group(Builder* builder, std::shared_ptr<fst::StdVectorFst> target,
                   MemberVisitor fn);

// The key of `symbol` in `table`, added when missing. Finding first keeps a
// table whose contents are shared with a network's copy from being copied
// when nothing is added.
int intern_symbol(fst::SymbolTable& table, const std::string& symbol);

// Adds the symbols of `source` (keys 0, 1, 2, ... up to the first key it
// lacks) to `target` and returns the pairs (source key, target key).
std::vector<std::pair<int, int>> merge_tables(fst::SymbolTable* target,
                                              const fst::SymbolTable* source);

// Writes `title`, then one line "i:key=symbol" per symbol, to standard output.
void print_symbol_table(const std::string& title, const fst::SymbolTable* table);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_BUILDER_H_
