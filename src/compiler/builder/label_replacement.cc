#include "compiler/builder/label_replacement.h"

#include <charconv>
#include <string>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "compiler/builder/label_text.h"
#include "format/label_kinds.h"
#include "foundation/string_utils.h"

namespace qor {
namespace compiler {

std::set<std::uint32_t> replace_rule_ids(fst::StdVectorFst& network) {
  detail::ReplaceVisitor visitor(network);
  visitor.travers();
  return std::move(visitor.written());
}

namespace detail {

void ReplaceVisitor::visit(int, fst::StdArc& arc) {
  if (input_symbols_ == nullptr) return;
  std::string const text = input_symbols_->Find(arc.ilabel);
  auto const key = static_cast<std::uint32_t>(arc.ilabel);
  if (!string::starts_with(text, "0x")) {
    // A plain symbol ("@k=v") stays a symbol key, which must fit below the
    // kinds; labels without a text are the builder's raw labels.
    if (!text.empty()) label_value(key);
    return;
  }
  std::uint32_t value = 0;
  char const* const last = text.data() + text.size();
  if (std::from_chars(text.data() + 2, last, value, 16).ec != std::errc()) return;
  if (value == label::ATT || value == label::PROP) {
    arc.ilabel = static_cast<int>(value | label_value(key));
  } else {
    arc.ilabel = static_cast<int>(value);
    written_.insert(value);
  }
}

}  // namespace detail
}  // namespace compiler
}  // namespace qor
