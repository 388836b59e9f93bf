/*
 * Gives every unnamed capture of a rule one generated target name, derived from a fixed 64-bit
 * hash of the current source name and the rule's line. rename_capture_groups first lets
 * RenameCaptureGroups compute the name. It then walks the rule body with a NameCaptures visitor,
 * which holds a reference to that name and fills only empty uris.
 */
#include "compiler/frontend/rename_capture_groups.h"

#include "compiler/frontend/grammar_context.h"

namespace qor {
namespace compiler {
namespace {

namespace node = ast::node;

std::uint64_t mix(std::uint64_t value) { return value ^ (value >> 47); }

// Walked from a rule's body capture: names it and every capture under it
// that has no target.
class NameCaptures {
 public:
  explicit NameCaptures(std::string const& name) : name_(name) {}

  // Returning true lets the visitor descend into the capture's nested elements, so inner captures
  // get the same name.
  bool enter(node::RuleCapture& capture) const {
    if (capture.target.uri().empty()) capture.target.set_uri(name_);
    return true;
  }

 private:
  // A reference, so the pass's name_ must outlive the walk; rename_capture_groups keeps the pass
  // alive for the whole visit.
  std::string const& name_;
};

}  // namespace

std::uint64_t capture_name_hash(std::string const& text) {
  constexpr std::uint64_t m = 0xc6a4a7935bd1e995ULL;
  constexpr std::uint64_t seed = 0xc70f6907ULL;
  auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
  std::size_t const size = text.size();
  std::uint64_t h = seed ^ (size * m);
  // The byte count rounded down to a multiple of 8. For 13 bytes, whole is 8, one block goes
  // through the loop and the last 5 bytes go through the tail step.
  std::size_t const whole = size & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t word = 0;
    // Builds each 8-byte block little-endian by hand, so the hash does not depend on host byte
    // order or alignment.
    for (int b = 7; b >= 0; --b) word = (word << 8) | bytes[i + b];
    h ^= mix(word * m) * m;
    h *= m;
  }
  if (whole != size) {
    std::uint64_t tail = 0;
    // The leftover bytes are read from the highest index down, so byte `whole` ends up in the
    // lowest 8 bits.
    for (std::size_t i = size; i-- > whole;) tail = (tail << 8) | bytes[i];
    h ^= tail;
    h *= m;
  }
  h = mix(h) * m;
  return mix(h);
}

bool RenameCaptureGroups::enter(node::Rule const& rule) const {
  name_ = "$" + std::to_string(capture_name_hash(get_current_parser_filename() + ":" +
                                                 std::to_string(rule.line)));
  return true;
}

void rename_capture_groups(node::Rule& rule) {
  RenameCaptureGroups pass;
  if (!pass.enter(rule)) return;
  NameCaptures namer(pass.name());
  ast::Visitor<NameCaptures> const visitor(namer);
  visitor(rule.body);
}

}  // namespace compiler
}  // namespace qor
