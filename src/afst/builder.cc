// The builder's stack, arcs, symbol tables and file and stream input/output.
// Groups, closures and whole-network operations are in builder_groups.cc,
// builder_algorithms.cc and builder_combine.cc.

#include "afst/builder.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <fst/concat.h>
#include <fst/relabel.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "afst/network_algorithms.h"
#include "afst/vector_fst_format.h"
#include "foundation/file.h"
#include "foundation/regular_file.h"

namespace qor {
namespace afst {

namespace {

using fst::StdArc;
using fst::StdVectorFst;

// A network with its start state 0, not final: what every item opens with.
std::shared_ptr<StdVectorFst> one_state_network() {
  auto net = std::make_shared<StdVectorFst>();
  net->SetStart(net->AddState());
  return net;
}

// The key of `symbol` in a read-only table; `side` names the table in the
// error.
int find_existing(const fst::SymbolTable& table, const std::string& symbol, char const* side) {
  // Find yields kNoSymbol for a symbol the table lacks, and read-only tables may not grow, so that
  // case is an error.
  int64_t const key = table.Find(symbol);
  if (key == fst::kNoSymbol) {
    throw std::runtime_error(std::string("ERROR: afst:builder::pushArc (") + side +
                             ") table is read only and label is not found[" + symbol + "]");
  }
  return static_cast<int>(key);
}

// The relabelling pairs that change a label; identical keys are dropped so
// that a network already in the builder's tables is not rewritten.
std::vector<std::pair<int, int>> changed_labels(fst::SymbolTable* target,
                                                const fst::SymbolTable* source) {
  // Example: source key 3 is "a" and the target holds "a" at 5, so (3,5) is kept; had the target
  // held "a" at 3, the pair would be dropped.
  std::vector<std::pair<int, int>> pairs = merge_tables(target, source);
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                             [](const std::pair<int, int>& p) { return p.first == p.second; }),
              pairs.end());
  return pairs;
}

}  // namespace

Builder::Builder() { clear(); }

Builder::~Builder() = default;

// In a fresh table AddSymbol hands out keys from 0, so "eps" gets 0, OpenFst's epsilon label, and
// "EPS" gets 1 in both tables.
void Builder::clear() {
  roots.clear();
  // Clearing current first gives the new root a null parent; otherwise it would point into the
  // stack just released.
  current = nullptr;
  add_root();
  lower_table = std::make_shared<fst::SymbolTable>("lower");
  upper_table = std::make_shared<fst::SymbolTable>("upper");
  lower_table->AddSymbol("eps");
  upper_table->AddSymbol("eps");
  lower_table->AddSymbol("EPS");
  upper_table->AddSymbol("EPS");
}

void Builder::add_root() {
  // The new root's parent is whatever item is current, and roots holds ownership.
  auto item = std::make_shared<stack_item>();
  item->network = one_state_network();
  item->parent = current;
  roots.push_back(item);
  current = item.get();
}

void Builder::give_tables(StdVectorFst& net) const {
  net.SetInputSymbols(lower_table.get());
  net.SetOutputSymbols(upper_table.get());
}

std::shared_ptr<StdVectorFst> Builder::newNetwork() {
  auto net = std::make_shared<StdVectorFst>();
  give_tables(*net);
  return net;
}

std::shared_ptr<StdVectorFst> Builder::newNetwork(StdVectorFst* source) {
  auto net = std::make_shared<StdVectorFst>(*source);
  give_tables(*net);
  return net;
}

// Requires a current item; after clear() it is the root.
StdVectorFst& Builder::network() const { return *current->network; }

// ---- The stack -----------------------------------------------------------

void Builder::open_rule() {
  // A rule opens as a new child under the last root and becomes the current item.
  current = roots.back().get();
  push();
}

void Builder::push() { current = push(current); }

stack_item* Builder::push(stack_item* parent) {
  // The parent's children own the item, so the returned raw pointer stays valid only while it is
  // still in that list.
  auto item = std::make_shared<stack_item>();
  item->network = one_state_network();
  item->parent = parent;
  parent->children.push_back(item);
  return item.get();
}

void Builder::open_group() {
  // Any pending concatenation is folded in and the current network's last state made final before
  // the group's first child opens.
  closing_concat_group();
  set_final();
  push();
}

void Builder::separator(const std::string& kind) {
  closing_concat_group();
  set_final();
  // The separator kind is stored on the enclosing item, and the next alternative opens as a
  // sibling; a root has no enclosing item, so this throws there.
  stack_item* const holder = current->parent;
  if (holder == nullptr) throw_exception("separator outside a group.");
  holder->_separator_type = kind;
  current = push(holder);
}

void Builder::unordered_separator(const std::string& mode) {
  // Other modes are ignored. Example: "longest" becomes "unordered:longest", which unorderit()
  // recognises by its 9-character "unordered" prefix.
  if (mode == "adjacent" || mode == "shortest" || mode == "longest") {
    separator("unordered:" + mode);
  }
}

void Builder::close_rule() {
  closing_concat_group();
  set_final();
}

void Builder::closing_concat_group() {
  if (current == nullptr || !current->is_concat_group) return;
  // A group that never grew past the single state it opened with adds nothing and is simply
  // removed.
  if (network().NumStates() > 1) {
    append2ParentNode();
  } else {
    pop();
  }
}

void Builder::append2ParentNode() {
  stack_item* const parent = current->parent;
  // Only a sole child is folded into its parent; otherwise nothing changes and current stays.
  if (parent == nullptr || parent->children.size() != 1) return;
  StdVectorFst& target = *parent->network;
  // Both ends are made final so that Concat, which appends the second network after the first,
  // links the parent's end to the child's start.
  if (target.NumStates() > 0) target.SetFinal(target.NumStates() - 1, StdArc::Weight::One());
  set_final();
  fst::Concat(&target, network());
  parent->take_repetitions(*current);
  pop();
}

void Builder::pop() {
  // The current item is assumed to be the parent's last child; afterwards current is the previous
  // sibling or, with none left, the parent itself.
  stack_item* const parent = current->parent;
  if (parent == nullptr) throw_exception("To many pops.");
  parent->children.pop_back();
  current = parent->children.empty() ? parent : parent->children.back().get();
}

void Builder::swap() {
  stack_item* const parent = current->parent;
  // Only a pair of children is exchanged; with any other count the order stays.
  if (parent != nullptr && parent->children.size() == 2) {
    std::swap(parent->children[0], parent->children[1]);
  }
}

bool Builder::orit() const {
  return current->parent != nullptr && current->parent->_separator_type == "union";
}

bool Builder::unorderit() const {
  return current->parent != nullptr &&
         current->parent->_separator_type.compare(0, 9, "unordered") == 0;
}

std::shared_ptr<StdVectorFst> Builder::simple_copy() {
  // The returned pointer shares the current item's network, so later edits through either are seen
  // by both.
  setProperties();
  return current->network;
}

void Builder::set_final() {
  StdVectorFst& net = network();
  // The highest-numbered state is the end of the chain that append_arc builds; an empty network is
  // left alone.
  if (net.NumStates() > 0) net.SetFinal(net.NumStates() - 1, StdArc::Weight::One());
}

void Builder::set_final(int state) {
  StdVectorFst& net = network();
  if (state < 0 || state >= net.NumStates()) throw_exception("set_final: no such state.");
  net.SetFinal(state, StdArc::Weight::One());
}

void Builder::setProperties() {
  StdVectorFst& net = network();
  sort_by_input_label(&net);
  // After sorting arcs by input label, the acceptor property bit is cleared.
  net.SetProperties(0, fst::kAcceptor);
  give_tables(net);
}

// ---- Arcs ------------------------------------------------------------------

void Builder::append_arc(int input, int output) {
  StdVectorFst& net = network();
  if (net.NumStates() == 0) throw_exception("a network without states cannot be extended.");
  // Arcs always extend from the highest-numbered state: with states 0 to 2, the new arc runs 2 to
  // 3.
  int const from = net.NumStates() - 1;
  int const to = net.AddState();
  net.AddArc(from, StdArc(input, output, StdArc::Weight::One(), to));
}

void Builder::pushArc(const std::string& lower, const std::string& upper) {
  // With writable tables, missing symbols are simply added.
  if (!read_only_tables) {
    pushUtf8Arc(lower, upper);
    return;
  }
  // Both symbols are checked before the network grows, so a refused arc
  // leaves no state behind.
  int const input = find_existing(*lower_table, lower, "lower");
  int const output = find_existing(*upper_table, upper, "upper");
  append_arc(input, output);
}

void Builder::pushArc(const std::string& label) { pushArc(label, label); }

void Builder::pushArcIDs(const long& in, const long& out) {
  // Only the low 32 bits are kept: 2^32 + 5 becomes 5.
  append_arc(static_cast<int>(static_cast<uint32_t>(in)),
             static_cast<int>(static_cast<uint32_t>(out)));
}

void Builder::pushUtf8Arc(const std::string& lower, const std::string& upper) {
  int const input = intern_symbol(*lower_table, lower);
  int const output = intern_symbol(*upper_table, upper);
  append_arc(input, output);
}

void Builder::addArc(int from, int to, const std::string& lower, const std::string& upper) {
  StdVectorFst& net = network();
  // Both states must already exist; unlike append_arc no state is created, and the labels are
  // added to the tables when absent.
  if (from < 0 || from >= net.NumStates() || to < 0 || to >= net.NumStates()) {
    throw_exception("addArc: no such state.");
  }
  int const input = intern_symbol(*lower_table, lower);
  int const output = intern_symbol(*upper_table, upper);
  net.AddArc(from, StdArc(input, output, StdArc::Weight::One(), to));
}

void Builder::addEpsilon() {
  // After clear() "eps" is already present; this matters for tables installed through
  // set_lower_table or set_upper_table.
  intern_symbol(*lower_table, "eps");
  intern_symbol(*upper_table, "eps");
}

void Builder::push_lable(const std::string& label) {
  intern_symbol(*lower_table, label);
  intern_symbol(*upper_table, label);
}

void Builder::push_upper_lable(const std::string& label) { intern_symbol(*upper_table, label); }

void Builder::push_lower_lable(const std::string& label) { intern_symbol(*lower_table, label); }

// ---- Symbol tables -----------------------------------------------------------

void Builder::set_lower_table(std::shared_ptr<fst::SymbolTable> table) {
  lower_table = std::move(table);
}

void Builder::set_upper_table(std::shared_ptr<fst::SymbolTable> table) {
  upper_table = std::move(table);
}

void Builder::set_read_only_tables(bool read_only) { read_only_tables = read_only; }

void Builder::print_lower(std::string title) {
  // The builder's table is attached to the current network first, so the printout shows it rather
  // than what the network held before.
  network().SetInputSymbols(lower_table.get());
  print_symbol_table(title, network().InputSymbols());
}

void Builder::print_upper(std::string title) {
  network().SetOutputSymbols(upper_table.get());
  print_symbol_table(title, network().OutputSymbols());
}

int intern_symbol(fst::SymbolTable& table, const std::string& symbol) {
  int64_t const key = table.Find(symbol);
  // Returns the existing key or the key AddSymbol assigns, narrowed to int.
  return static_cast<int>(key != fst::kNoSymbol ? key : table.AddSymbol(symbol));
}

std::vector<std::pair<int, int>> merge_tables(fst::SymbolTable* target,
                                              const fst::SymbolTable* source) {
  std::vector<std::pair<int, int>> pairs;
  // Keys are read upward from 0 until one has no symbol. Example: source {0:eps, 1:a} and target
  // {0:eps, 1:EPS} give (0,0) and (1,2), "a" being added to the target at 2.
  for (int key = 0;; ++key) {
    std::string const symbol = source->Find(key);
    if (symbol.empty()) break;
    pairs.emplace_back(key, intern_symbol(*target, symbol));
  }
  return pairs;
}

void print_symbol_table(const std::string& title, const fst::SymbolTable* table) {
  std::cout << title << '\n';
  for (size_t i = 0; i < table->NumSymbols(); ++i) {
    // Each line shows the position, the key at that position and its symbol.
    int64_t const key = table->GetNthKey(static_cast<ssize_t>(i));
    std::cout << i << ':' << key << '=' << table->Find(key) << '\n';
  }
}

// ---- Networks in and out -------------------------------------------------------

namespace {

// Moves `net`'s labels from its own tables into the builder's.
void relabel_into(Builder& builder, StdVectorFst& net) {
  if (net.InputSymbols() == nullptr || net.OutputSymbols() == nullptr) {
    builder.throw_exception("a network without symbol tables cannot join the builder.");
  }
  auto const input_pairs = changed_labels(builder.lower_table.get(), net.InputSymbols());
  auto const output_pairs = changed_labels(builder.upper_table.get(), net.OutputSymbols());
  // Relabel runs only when some label actually moves.
  if (!input_pairs.empty() || !output_pairs.empty()) fst::Relabel(&net, input_pairs, output_pairs);
}

}  // namespace

stack_item* Builder::push_network(std::shared_ptr<StdVectorFst> net) {
  relabel_into(*this, *net);
  auto item = std::make_shared<stack_item>();
  item->network = std::move(net);
  // Read networks always hang under the first root, whatever item was current, and become current.
  item->parent = roots.front().get();
  roots.front()->children.push_back(item);
  current = item.get();
  return current;
}

void Builder::push_network_inplace(std::shared_ptr<StdVectorFst> net) {
  relabel_into(*this, *net);
  auto item = std::make_shared<stack_item>();
  item->network = std::move(net);
  // Added as a child of the current item, which stays current.
  item->parent = current;
  current->children.push_back(item);
}

bool Builder::read_fst(std::string path) {
  std::string bytes;
  try {
    // A load failure reported as runtime_error becomes false; null from read_vector_fst is also
    // false, and only a parsed network is pushed.
    bytes = qor::file::load(path.c_str());
  } catch (const std::runtime_error&) {
    return false;  // missing or unreadable: nothing could be read
  }
  std::shared_ptr<StdVectorFst> net = read_vector_fst(bytes, path);
  if (!net) return false;
  push_network(std::move(net));
  return true;
}

void Builder::read(const std::string& path) {
  if (!read_fst(path)) throw std::runtime_error("Could not read from stream. [" + path + "]");
}

bool Builder::write(std::string path) {
  std::ostringstream bytes;
  // The network is serialised into memory first, so nothing reaches the file when serialising
  // fails; a nonzero or true result from write_new counts as failure.
  if (!network().Write(bytes, fst::FstWriteOptions(path))) return false;
  return !qor::file::write_new(path.c_str(), bytes.str());
}

void Builder::save(const std::string& path) {
  if (!write(path)) throw std::runtime_error("Could not save the " + path + ".");
}

void Builder::raw_save(const std::string& path) { save(path); }

bool Builder::write(std::ostream& out, const fst::FstWriteOptions& options) {
  return network().Write(out, options);
}

void Builder::write(std::ostream& out) {
  // build(true) runs before the current network is written; a failed write throws.
  build(true);
  if (!write(out, fst::FstWriteOptions("stream"))) {
    throw std::runtime_error("Could not save to stream.");
  }
}

// ---- Diagnostics -----------------------------------------------------------------

void Builder::throw_exception(const std::string& text) const {
  throw std::runtime_error("AFST Builder fatal error:" + text);
}

void Builder::print_stack(std::string /*title*/) {}

void Builder::print_stack_item(int depth, std::shared_ptr<stack_item> item) {
  // Two spaces of indent per level, then each child one level deeper.
  for (int i = 0; i < depth; ++i) std::cout << "  ";
  std::cout << static_cast<const void*>(item.get()) << "_separator_type:" << item->_separator_type
            << " group_size:" << item->children.size() << '\n';
  for (auto const& child : item->children) print_stack_item(depth + 1, child);
}

}  // namespace afst
}  // namespace qor
