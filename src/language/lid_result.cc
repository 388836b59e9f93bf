/*
 * Streams a ranking result as code, comma, probability, for example "de,0.5".
 */
#include "language/lid_result.h"

#include <ostream>

namespace qor {
namespace lid {

std::ostream& operator<<(std::ostream& out, ProbabilityResult const& result) {
  return out << result.language << ',' << result.probability;
}

}  // namespace lid
}  // namespace qor
