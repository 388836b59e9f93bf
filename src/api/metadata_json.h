// The metadata JSON of a document: the facts that rule functions and plugins
// stored with Blackboard::set_metadata, such as a document date.

#ifndef ZENTAK_API_METADATA_JSON_H_
#define ZENTAK_API_METADATA_JSON_H_

#include <ostream>

namespace qor {

class Blackboard;

// Forwards to v2::stream_json_api_metadata.
void stream_json_api_metadata(Blackboard& blackboard, std::ostream& out);

namespace v2 {

// Forwards to jsonMetaData.
void stream_json_api_metadata(Blackboard& blackboard, std::ostream& out);

// Writes the metadata object, {"key":["value",...],...} with keys in byte
// order, or {} when nothing was stored. Compact when the stream's field width
// is 0; otherwise indented by that width with the stream's fill character,
// and the width is reset to 0. A string that is not valid UTF-8 throws the
// JSON library's type_error, leaving what was written in the stream.
void jsonMetaData(Blackboard const& blackboard, std::ostream& out);

}  // namespace v2
}  // namespace qor

#endif  // ZENTAK_API_METADATA_JSON_H_
