// The analyzer's members that the document floor reads; the analysis itself
// is the engine's (engine/analyzer.cc).

#include "document/analyzer.h"

#include <string>

namespace qor {

// The key function: the class's type information is the document floor's.
Analyzer::~Analyzer() = default;

bool dbg_options_wrapper::operator[](std::string const& flag) const {
  return analyzer_ != nullptr && analyzer_->debug_flags().count(flag) != 0;
}

}  // namespace qor
