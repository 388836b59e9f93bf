// The define scan: the define statements of one source, read before the
// sources are parsed in full so that the variable pass can substitute them.

#ifndef ZENTAK_COMPILER_FRONTEND_DEFINE_SCAN_H_
#define ZENTAK_COMPILER_FRONTEND_DEFINE_SCAN_H_

#include <string>

#include "compiler/frontend/source_parse_result.h"

namespace qor {
namespace compiler {

class Blackboard;

// Binds the calling thread's grammar context to `blackboard` (reset at the
// start of `text`), empties the blackboard's diagnostics of every source
// first, and scans `text` (DefineParser). The Root holds the defines found
// in source order, up to a broken one; ok is false when the scan filed an
// error. A malformed source throws nothing. `filename` is not used:
// diagnostics go under the blackboard's current source. The context stays
// bound to `blackboard`.
SourceParseResult parse_variable_data(Blackboard& blackboard, std::string const& text,
                                      std::string const& filename);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_DEFINE_SCAN_H_
