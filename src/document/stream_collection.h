// The text streams of a document that domain lexicons are looked up over,
// kept with the document under the name "asi".

#ifndef ZENTAK_DOCUMENT_STREAM_COLLECTION_H_
#define ZENTAK_DOCUMENT_STREAM_COLLECTION_H_

#include <vector>

#include "document/text_stream.h"

namespace qor {

class Blackboard;

// One entry per text_stream_type (literal to canonical), indexed by it; an
// entry that was not rendered has an empty text.
using stream_collection_type = std::vector<annotation_stream_info>;

// The document's collection; when it has none, seven empty streams (type 0)
// are stored under "asi" first.
stream_collection_type& get_stream_collection(Blackboard& blackboard);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_STREAM_COLLECTION_H_
