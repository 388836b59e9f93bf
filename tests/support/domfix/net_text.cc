/*
 * Builds test networks from a text of one arc per line and names their labels back in the same
 * notation. network parses each line, grows states on demand and turns each label into a value
 * through Labels, which also records the label's text in the input symbol table it attaches at the
 * end. label_name reverses this, reading att, prop and sym texts from that table, and label_paths
 * applies it along every accepted path.
 */
#include "support/domfix/net_text.h"

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/network_paths.h"

namespace domfix {
namespace {

// Writes lower-case hexadecimal without padding: 0x50000000 gives "0x50000000", and 5 gives "0x5".
std::string hex_text(std::uint32_t label) {
  std::ostringstream text;
  text << "0x" << std::hex << label;
  return text.str();
}

// Parses the whole text or throws: "12x" stops after two characters and throws, as does a value
// above 32 bits; stoul itself throws on text without digits.
std::uint32_t number(std::string const& text, int base) {
  std::size_t used = 0;
  unsigned long const value = std::stoul(text, &used, base);
  if (used != text.size() || value > 0xFFFFFFFFul) throw std::invalid_argument(text);
  return static_cast<std::uint32_t>(value);
}

// The arc label of `label` and the text it enters in the input symbols.
class Labels {
 public:
  // eps and EPS take keys 0 and 1, so the first label text gets key 2.
  Labels() : table_(std::make_shared<fst::SymbolTable>("lower")) {
    table_->AddSymbol("eps");
    table_->AddSymbol("EPS");
  }

  std::uint32_t operator()(std::string const& label) {
    static std::map<std::string, std::uint32_t> const kinds{
        {"tk", kToken},      {"cn", kConcept},       {"cb", kConceptBegin},
        {"ce", kConceptEnd}, {"cap", kCaptureBegin}, {"capend", kCaptureEnd}};
    static std::map<std::string, std::uint32_t> const fixed{{"short", kShortMatch},
                                                            {"any", kAnyToken},
                                                            {"neg", kNegation},
                                                            {"negstart", kNegationStart},
                                                            {"negcont", kNegationContinue},
                                                            {"negend", kNegationEnd}};
    std::size_t const colon = label.find(':');
    std::string const kind = label.substr(0, colon);
    std::string const rest = colon == std::string::npos ? "" : label.substr(colon + 1);
    if (colon == std::string::npos) {
      auto const found = fixed.find(label);
      // Without a colon, the label is a fixed name or a hexadecimal number after "0x": "0x1234"
      // yields 0x1234 and enters the text "0x1234".
      if (found == fixed.end() && label.compare(0, 2, "0x") != 0) {
        throw std::invalid_argument(label);
      }
      std::uint32_t const value =
          found != fixed.end() ? found->second : number(label.substr(2), 16);
      add(hex_text(value));
      return value;
    }
    // att and prop OR their kind with the key of their text; a repeated text gets its earlier key
    // back from AddSymbol, so equal labels give equal values.
    if (kind == "att") return kAttribute | add(hex_text(kAttribute) + rest);
    if (kind == "prop") return kProperty | add(hex_text(kProperty) + "+" + rest);
    if (kind == "sym") return add(rest);
    auto const found = kinds.find(kind);
    if (found == kinds.end() || rest.empty()) throw std::invalid_argument(label);
    // "tk:5" gives 0x10000000 | 5 = 0x10000005, entered as "0x10000005"; "tk:" with nothing after
    // throws above.
    std::uint32_t const value = found->second | number(rest, 10);
    add(hex_text(value));
    return value;
  }

  std::shared_ptr<fst::SymbolTable> const& table() const { return table_; }

 private:
  std::uint32_t add(std::string const& text) {
    return static_cast<std::uint32_t>(table_->AddSymbol(text));
  }

  std::shared_ptr<fst::SymbolTable> table_;
};

// The symbol text of `key` without `prefix`; empty when the table lacks it
// or the text does not begin with the prefix.
std::string symbol_after(fst::StdVectorFst const& net, std::uint32_t key,
                         std::string const& prefix) {
  // SymbolTable::Find yields an empty text for an unknown key, and the prefix test then returns
  // empty too.
  if (net.InputSymbols() == nullptr) return "";
  std::string const text = net.InputSymbols()->Find(static_cast<int64_t>(key));
  return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : "";
}

}  // namespace

std::string label_name(fst::StdVectorFst const& net, int label) {
  static std::map<std::uint32_t, std::string> const fixed{
      {kShortMatch, "short"},       {kAnyToken, "any"},
      {kNegation, "neg"},           {kNegationStart, "negstart"},
      {kNegationContinue, "negcont"}, {kNegationEnd, "negend"}};
  static std::map<std::uint32_t, std::string> const kinds{
      {kToken, "tk:"},      {kConcept, "cn:"},       {kConceptBegin, "cb:"},
      {kConceptEnd, "ce:"}, {kCaptureBegin, "cap:"}, {kCaptureEnd, "capend:"}};
  // Kinds whose value is a symbol key: the name's prefix and the part of
  // the symbol text it leaves out.
  static std::map<std::uint32_t, std::pair<std::string, std::string>> const keyed{
      {0, {"sym:", ""}},
      {kAttribute, {"att:", hex_text(kAttribute)}},
      {kProperty, {"prop:", hex_text(kProperty) + "+"}}};
  // Fixed values match on the whole label; any other label splits into a high-byte kind and a
  // 24-bit number, which is either printed or used as a symbol key. For example, 0x50000002, whose
  // key 2 holds "0x50000000@kind=\"city\"", is named att:@kind="city".
  auto const value = static_cast<std::uint32_t>(label);
  std::uint32_t const kind = value & 0xFF000000u;
  std::uint32_t const id = value & 0x00FFFFFFu;
  if (auto const found = fixed.find(value); found != fixed.end()) return found->second;
  if (auto const found = kinds.find(kind); found != kinds.end()) {
    return found->second + std::to_string(id);
  }
  if (auto const found = keyed.find(kind); found != keyed.end()) {
    std::string const text = symbol_after(net, id, found->second.second);
    if (!text.empty()) return found->second.first + text;
  }
  return hex_text(value);
}

std::set<std::string> label_paths(fst::StdVectorFst const& net, std::size_t max_arcs) {
  return zentak_test::accepted_inputs_up_to(
      net, max_arcs, [&net](int label) { return label_name(net, label); }, " ");
}

std::shared_ptr<fst::StdVectorFst> network(std::string const& layout) {
  auto net = std::make_shared<fst::StdVectorFst>();
  Labels labels;
  // Naming a state creates it and every lower-numbered one, so states may appear in any order; a
  // negative number throws.
  auto const state = [&net](int s) {
    if (s < 0) throw std::invalid_argument("negative state");
    while (net->NumStates() <= s) net->AddState();
    return s;
  };
  std::istringstream lines(layout);
  std::string line;
  // Counts every line, skipped ones included, so the number in an error matches the layout.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first[0] == '#') continue;
    try {
      std::string second, label, extra;
      if (first == "final") {
        if (!(fields >> second) || (fields >> extra)) throw std::invalid_argument(line);
        net->SetFinal(state(std::stoi(second)), fst::TropicalWeight::One());
        continue;
      }
      // An arc needs exactly three fields; std::stoi and Labels throw on bad text, and the catch
      // below rewraps any such error with the line number and text.
      if (!(fields >> second >> label) || (fields >> extra)) throw std::invalid_argument(line);
      int const from = state(std::stoi(first));
      int const to = state(std::stoi(second));
      net->AddArc(from, fst::StdArc(labels(label), 0, fst::TropicalWeight::One(), to));
    } catch (std::exception const&) {
      throw std::invalid_argument("network line " + std::to_string(number) + ": " + line);
    }
  }
  // An empty layout leaves the network with no states and no start state.
  if (net->NumStates() > 0) net->SetStart(0);
  auto outputs = std::make_shared<fst::SymbolTable>("upper");
  outputs->AddSymbol("eps");
  outputs->AddSymbol("EPS");
  // The input table holds eps, EPS and each label text in order of first use; every arc carries
  // output label 0.
  net->SetInputSymbols(labels.table().get());
  net->SetOutputSymbols(outputs.get());
  return net;
}

}  // namespace domfix
