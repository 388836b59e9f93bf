// The analyzer's members that the document floor reads; the analysis itself
// is the engine's (engine/analyzer.cc).

#include "document/analyzer.h"

#include <string>

namespace qor {

bool dbg_options_wrapper::operator[](std::string const& flag) const {
  return analyzer_ != nullptr && analyzer_->debug_flags().count(flag) != 0;
}

}  // namespace qor
