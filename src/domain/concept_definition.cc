#include "domain/concept_definition.h"

#include "foundation/string_utils.h"

namespace qor {

ZekFunctionPlaceHolder::ZekFunctionPlaceHolder(std::string uri, AttributeList const& pairs)
    : uri(std::move(uri)), attributes(convert_attributes(pairs)) {}

Attributes convert_attributes(AttributeList const& pairs) {
  Attributes list;
  for (auto const& pair : pairs) list.add(pair.first, string::strip_quotes(pair.second));
  return list;
}

AttributeList convert_attributes(Attributes const& list) {
  AttributeList pairs;
  pairs.reserve(list.size());
  for (auto const& pair : list) pairs.emplace_back(pair.first, to_string(pair.second));
  return pairs;
}

}  // namespace qor
