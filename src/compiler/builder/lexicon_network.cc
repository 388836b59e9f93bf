#include "compiler/builder/lexicon_network.h"

#include <sstream>

#include <fst/vector-fst.h>

#include "afst/builder.h"
#include "afst/minimal_acyclic.h"
#include "afst/network_paths.h"
#include "afst/text_input.h"
#include "compiler/builder/lexicon_build.h"

namespace qor {
namespace compiler {
namespace {

// Epsilon, as an input label that determinisation reads like any other.
constexpr std::uint32_t kEpsilon = 0;

}  // namespace

LexiconNetwork::LexiconNetwork() : builder_(std::make_unique<afst::Builder>()) {}

LexiconNetwork::~LexiconNetwork() = default;

std::uint32_t LexiconNetwork::input_key(std::string const& symbol) {
  return static_cast<std::uint32_t>(afst::intern_symbol(*builder_->lower_table, symbol));
}

std::uint32_t LexiconNetwork::output_key(std::string const& symbol) {
  return static_cast<std::uint32_t>(afst::intern_symbol(*builder_->upper_table, symbol));
}

// The layout of add_entry_to_builder inside a bucket union, each part an
// epsilon arc or a concatenation's epsilon join followed by its arcs:
//   union, rule start   eps eps
//   text                one arc per symbol
//   canonical           eps, eps:<byte> per byte, eps:+         (when not empty)
//   concept             eps, eps:<uri>, eps:@<attributes>       (each when not empty)
bool LexiconNetwork::add(EntryInfo const& entry) {
  symbols_.clear();
  if (!afst::formatted_string_symbols(entry.text, &symbols_)) return add_pattern(entry);
  input_.clear();
  output_.clear();
  auto const arc = [&](std::uint32_t input, std::uint32_t output) {
    input_.push_back(input);
    output_.push_back(output);
  };
  arc(kEpsilon, kEpsilon);
  arc(kEpsilon, kEpsilon);
  for (std::string const& symbol : symbols_) arc(input_key(symbol), kEpsilon);
  if (!entry.canonical.empty()) {
    arc(kEpsilon, kEpsilon);
    for (char const byte : entry.canonical) arc(kEpsilon, output_key(std::string(1, byte)));
    arc(kEpsilon, output_key("+"));
  }
  std::string const& uri = entry.target.uri();
  bool const has_attributes = !entry.target.attributes().empty();
  if (!uri.empty() || has_attributes) arc(kEpsilon, kEpsilon);
  if (!uri.empty()) arc(kEpsilon, output_key(uri));
  if (has_attributes) {
    std::ostringstream attributes;
    attributes << "@" << entry.target.attributes();
    arc(kEpsilon, output_key(attributes.str()));
  }
  paths_.add(input_, output_);
  return true;
}

bool LexiconNetwork::add_pattern(EntryInfo const& entry) {
  add_entry_to_builder(*builder_, entry.text, entry.target, entry.canonical, "");
  // The union's epsilon arc before the rule's own network.
  bool const listed = afst::for_each_path(
      *builder_->current->network, kMaxPatternPaths,
      [&](std::vector<std::uint32_t> const& input, std::vector<std::uint32_t> const& output) {
        input_.assign(1, kEpsilon);
        input_.insert(input_.end(), input.begin(), input.end());
        output_.assign(1, kEpsilon);
        output_.insert(output_.end(), output.begin(), output.end());
        paths_.add(input_, output_);
      });
  builder_->pop();
  return listed;
}

std::shared_ptr<fst::StdVectorFst> LexiconNetwork::finish() {
  afst::MinimalAcyclic automaton;
  if (!paths_.build(&automaton)) return nullptr;
  std::shared_ptr<fst::StdVectorFst> network = builder_->newNetwork();
  afst::to_vector_fst(automaton, afst::pair_label(kEpsilon, kEpsilon), network.get());
  // The properties and tables Builder::setProperties gives a finished network.
  builder_->push_network(network);
  builder_->setProperties();
  return network;
}

}  // namespace compiler
}  // namespace qor
