#include "api/metadata_json.h"

#include <nlohmann/json.hpp>

#include "document/blackboard.h"

namespace qor {

void stream_json_api_metadata(Blackboard& blackboard, std::ostream& out) {
  v2::stream_json_api_metadata(blackboard, out);
}

namespace v2 {

void stream_json_api_metadata(Blackboard& blackboard, std::ostream& out) {
  jsonMetaData(blackboard, out);
}

void jsonMetaData(Blackboard const& blackboard, std::ostream& out) {
  if (blackboard.metadata != nullptr) {
    out << *blackboard.metadata;
  } else {
    // Unformatted, as the library's output is: no padding to the width.
    out.write("{}", 2);
    out.width(0);
  }
}

}  // namespace v2
}  // namespace qor
