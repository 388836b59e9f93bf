#include "language/hmm_resource.h"

#include "foundation/exception.h"

namespace qor {
namespace core {
namespace hmm {

Resource load(std::string const& path) {
  throw Exception("The HMM reader is not available yet: cannot read " + path);
}

}  // namespace hmm
}  // namespace core
}  // namespace qor
