/*
 * Creates the document's stream vector on first use and stores it among the blackboard's named
 * objects, with a deleter that gives every stream's map nodes to the spare lists of the thread
 * that drops the last reference.
 */
#include "document/stream_collection.h"

#include <cstddef>
#include <memory>

#include "document/blackboard.h"

namespace qor {
namespace {

char const kName[] = "asi";

}  // namespace

stream_collection_type& get_stream_collection(Blackboard& blackboard) {
  // Looked up by name on every call; later calls return the same vector.
  auto streams = blackboard.named_objects.get<stream_collection_type>(kName);
  if (streams == nullptr) {
    // The streams' nodes serve the next document's streams.
    streams = std::shared_ptr<stream_collection_type>(
        new stream_collection_type(static_cast<std::size_t>(no_stream)),
        [](stream_collection_type* gone) {
          for (annotation_stream_info& stream : *gone) release_stream(stream);
          delete gone;
        });
    blackboard.named_objects.set(kName, streams);
  }
  return *streams;
}

}  // namespace qor
