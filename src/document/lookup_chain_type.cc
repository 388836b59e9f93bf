#include "document/lookup_chain_type.h"

namespace qor {
namespace core {

ILookup::~ILookup() = default;

}  // namespace core
}  // namespace qor
