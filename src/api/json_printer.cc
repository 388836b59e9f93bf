/*
 * Writes positional JSON records of tokens, readings, sentences and concepts through one
 * JsonStream, passing every offset through the mapper chosen from the document's options. A
 * sentence walk writes its token and concept members in list order. A concept record first merges
 * the attributes of the instance it mentions into the concept, then writes the attributes through
 * the filter and, when asked, a flag object. The printer keeps references to the document and the
 * stream.
 */
#include "api/json_printer.h"

#include <cstddef>
#include <string>
#include <utility>

#include "api/json_filters.h"
#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/offset_table.h"
#include "entities/instance.h"
#include "entities/instances.h"

namespace qor {
namespace v2 {
namespace {

// Indexed by Concept::StateBit.
std::string const kFlagNames[] = {"deleted",  "shorted_match", "import",
                                  "filtered", "to_resolve",    "to_delete"};

}  // namespace

std::uint32_t UnicodeMapper::operator()(std::uint32_t offset) const {
  std::vector<std::uint32_t> const& table = *byte_to_code_point_;
  // Example: a two-byte character at byte 1 gives the table {0,1,1,2}. Offset 2 maps to 1, and
  // offset 9, past the end, maps to the last entry, 2. An empty table returns offsets unchanged.
  if (offset < table.size()) return table[offset];
  return table.empty() ? offset : table.back();
}

OffsetMapper get_offset_mapper(Blackboard const& blackboard) {
  IOptions const& options = *blackboard.options_anywhere;
  std::string const input_type = options.get("input_type");
  if ((input_type.empty() || input_type == "text") && options.get_bool("unicode_offset", false) &&
      blackboard.offset_table != nullptr) {
    // The mapper keeps a pointer into the document's offset table, so it must not outlive the
    // document.
    return UnicodeMapper(&blackboard.offset_table->byte_to_code_point);
  }
  return Utf8Mapper();
}

json_object_printer::json_object_printer(Blackboard& blackboard, std::ostream& out,
                                         OffsetMapper mapper, AttributeKeyFilter attribute_filter,
                                         AttributeKeyFilter flag_filter, bool write_flags)
    : blackboard_(blackboard),
      json_(out),
      mapper_(std::move(mapper)),
      attribute_filter_(std::move(attribute_filter)),
      flag_filter_(std::move(flag_filter)),
      write_flags_(write_flags) {}

void json_object_printer::open_record(Annotation const& annotation) {
  json_.put('[');
  json_.number(annotation.type);
  json_.put(',');
  json_.number(mapper_(annotation.begin_offset));
  json_.put(',');
  json_.number(mapper_(annotation.end_offset));
}

void json_object_printer::operator()(Token const& token) {
  open_record(token);
  json_.put(',');
  json_.quoted(token.literal);
  json_.raw(",[");
  bool first = true;
  for (std::string const& property : token.properties) {
    // Empty properties and those beginning with '_' are skipped; first changes only after a write,
    // so a skip leaves no stray comma.
    if (property.empty() || property.front() == '_') continue;
    if (!first) json_.put(',');
    first = false;
    json_.quoted(property);
  }
  json_.raw("],[");
  first = true;
  for (MorphData const& morph : token.morph_data) {
    if (!first) json_.put(',');
    first = false;
    reading(morph);
  }
  json_.raw("]]");
}

void json_object_printer::reading(MorphData const& morph) {
  json_.put('[');
  json_.quoted(morph.stem);
  json_.raw(", ");
  json_.quoted(morph.pos);
  for (std::string const& feature : morph.features) {
    // Features beginning with '_' are skipped; each written one gets a leading comma because stem
    // and pos always precede it.
    if (!feature.empty() && feature.front() == '_') continue;
    json_.put(',');
    json_.quoted(feature);
  }
  // The components array is written only when there are components, each through this same method.
  if (!morph.components.empty()) {
    json_.raw(",[");
    bool first = true;
    for (MorphData const& component : morph.components) {
      if (!first) json_.put(',');
      first = false;
      reading(component);
    }
    json_.put(']');
  }
  json_.put(']');
}

void json_object_printer::operator()(Concept& concept) {
  open_record(concept);
  json_.put(',');
  json_.quoted(concept.uri);
  // Runs before the attributes are written, so merged instance attributes appear in this record
  // and stay on the concept afterwards.
  merge_instance(concept);
  json_.put(',');
  to_json(json_.stream(), concept.attributes, attribute_filter_);
  if (write_flags_) {
    json_.put(',');
    flag_object(concept);
  }
  json_.put(']');
}

void json_object_printer::merge_instance(Concept& concept) {
  // A concept whose did and lid are both zero is written unchanged.
  if (!concept.did && !concept.lid) return;
  // The short-term store hands keyed concepts on to the long-term store.
  instances::IStore* store = blackboard_.short_term_store.get();
  // The analyzer's long-term store is consulted only when the document has no short-term store.
  if (store == nullptr && blackboard_.analyzer != nullptr) {
    store = blackboard_.analyzer->long_term_store().get();
  }
  if (store == nullptr) return;
  auto const instance = store->get_instance(blackboard_, &concept);
  if (instance == nullptr) return;
  concept.add(instance->attributes, kSharedIfAny);
  // A mention usually shares the instance's list already; adding that list
  // to itself would change nothing.
  if (instance->shared_attributes != nullptr &&
      instance->shared_attributes != concept.attributes.shared_attributes) {
    concept.add(*instance->shared_attributes, kSharedIfAny);
  }
}

void json_object_printer::flag_object(Concept const& concept) {
  json_.put('{');
  bool first = true;
  // Each set bit whose name the flag filter accepts becomes "name":["true"]. kFlagNames is indexed
  // by bit number, so it needs a name for every bit of the state.
  for (std::size_t bit = 0; bit < concept.state.size(); ++bit) {
    if (!concept.state.test(bit) || !flag_filter_(kFlagNames[bit])) continue;
    if (!first) json_.put(',');
    first = false;
    json_.quoted(kFlagNames[bit]);
    json_.raw(":[\"true\"]");
  }
  json_.put('}');
}

void json_object_printer::sentence_members(Sentence const& sentence,
                                           FilterConceptInterface const* skip) {
  open_record(sentence);
  json_.raw(",[");
  bool first = true;
  for (Annotation* member = sentence.annotations.head; member != nullptr; member = member->next) {
    if (!is_valid(*member)) continue;
    if (member->type == Annotation::kConcept) {
      auto& concept = static_cast<Concept&>(*member);
      // A skipped concept is dropped before its comma, and first stays unchanged, so the
      // separators remain correct.
      if (skip != nullptr && (*skip)(concept)) continue;
      if (!first) json_.put(',');
      (*this)(concept);
    } else {
      if (!first) json_.put(',');
      (*this)(static_cast<Token const&>(*member));
    }
    first = false;
  }
  json_.put(']');
}

}  // namespace v2
}  // namespace qor
