#include "document/stream_collection.h"

#include <cstddef>
#include <memory>

#include "document/blackboard.h"

namespace qor {
namespace {

char const kName[] = "asi";

}  // namespace

stream_collection_type& get_stream_collection(Blackboard& blackboard) {
  auto streams = blackboard.named_objects.get<stream_collection_type>(kName);
  if (streams == nullptr) {
    streams = std::make_shared<stream_collection_type>(static_cast<std::size_t>(no_stream));
    blackboard.named_objects.set(kName, streams);
  }
  return *streams;
}

}  // namespace qor
