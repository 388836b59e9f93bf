/*
 * Names map to streams through one static table. get_stream_type looks a name up after stripping a
 * quote pair, and get_stream_name scans the same table for the reverse.
 */
#include "foundation/text_stream_type.h"

namespace qor {

std::map<std::string, text_stream_type> const stream_types = {
    {"literal", literal},
    {"stem", stem},
    {"lemma", stem},
    {"normalized_literal", normalized_literal},
    {"normalized_stem", normalized_stem},
    {"normalized_lemma", normalized_stem},
    {"component", component},
    {"head", head},
    {"canonical", canonical},
};

text_stream_type get_stream_type(std::string const& name) {
  // Requiring more than two characters keeps a bare `""` from becoming an empty name; it is looked
  // up as it stands and gives no_stream.
  auto found = name.size() > 2 && name.front() == '"'
                   ? stream_types.find(name.substr(1, name.size() - 2))
                   : stream_types.find(name);
  return found == stream_types.end() ? no_stream : found->second;
}

std::string const& get_stream_name(text_stream_type const& type) {
  for (auto const& entry : stream_types) {
    if (entry.second == type) return entry.first;
  }
  // The key is returned by reference, which stays valid because the table is never changed.
  return stream_types.find("literal")->first;
}

}  // namespace qor
