// One entity that several concepts of a document (or of many documents)
// mention: an attribute set whose shared list the mentions share.

#ifndef ZENTAK_ENTITIES_INSTANCE_H_
#define ZENTAK_ENTITIES_INSTANCE_H_

#include "document/concept_attributes.h"

namespace qor {
namespace instances {

// Own list empty and shared list present from construction: attributes
// added with kSharedIfAny go to the shared list.
class Instance : public SharedAttributes {};

}  // namespace instances
}  // namespace qor

#endif  // ZENTAK_ENTITIES_INSTANCE_H_
