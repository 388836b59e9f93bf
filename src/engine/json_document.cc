#include "engine/json_document.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/concept_placement.h"
#include "document/sentence_lookup.h"
#include "foundation/json_limits.h"
#include "foundation/options.h"

namespace qor {
namespace {

using nlohmann::json;

constexpr char kSentenceUri[] = "Sentence";

// Calls `visit` with each item of a list: the elements of an array, the
// member values of an object (in key order), nothing for null, the value
// itself otherwise.
template <class Visit>
void for_each_item(json const& list, Visit&& visit) {
  if (list.is_null()) return;
  if (list.is_array() || list.is_object()) {
    for (json const& item : list) visit(item);
    return;
  }
  visit(list);
}

// Element `index` of `record` as a T: a kind is an std::int32_t, an offset
// an std::uint32_t, the type the annotations keep it in.
template <class T>
T read_int(json const& record, std::size_t index) {
  return json_integer<T>(record.at(index));
}

// Each value of `attributes` added to `target`: a string is one value,
// an array or object one per element, null none.
void add_attributes(json const& attributes, Concept& target) {
  auto add_values = [&](std::string const& key, json const& values) {
    for_each_item(values, [&](json const& value) {
      target.add(key, value.get<std::string>(), kSharedIfAny);
    });
  };
  if (attributes.is_array()) {
    for (std::size_t i = 0; i < attributes.size(); ++i) add_values(std::to_string(i), attributes[i]);
    return;
  }
  for (auto const& item : attributes.items()) add_values(item.key(), item.value());
}

Concept* make_concept(std::string const& uri, std::uint32_t begin, std::uint32_t end,
                      json const& record) {
  auto* target = new Concept(uri, begin, end);
  if (record.size() > 4) {
    try {
      add_attributes(record.at(4), *target);
    } catch (...) {
      delete target;
      throw;
    }
  }
  return target;
}

void read_readings(json const& readings, std::list<MorphData>& into) {
  for_each_item(readings, [&](json const& reading) {
    MorphData& added = into.emplace_back(reading.at(1).get<std::string>(),
                                         reading.at(0).get<std::string>(), 1.0);
    for (std::size_t i = 2; i < reading.size(); ++i) {
      json const& element = reading.at(i);
      if (element.is_string()) {
        added.features.push_back(element.get<std::string>());
      } else if (element.is_array()) {
        read_readings(element, added.components);
      }
    }
  });
}

Token* make_token(json const& record, std::uint32_t begin, std::uint32_t end) {
  auto* token = new Token(record.at(3).get<std::string>(), begin, end);
  try {
    for_each_item(record.at(4),
                  [&](json const& property) { token->properties.insert(property.get<std::string>()); });
    read_readings(record.at(5), token->morph_data);
  } catch (...) {
    delete token;
    throw;
  }
  return token;
}

std::runtime_error span_error(char const* what, Annotation const& annotation,
                              char const* fault) {
  return std::runtime_error(std::string(what) + " (" + std::to_string(annotation.begin_offset) +
                            "," + std::to_string(annotation.end_offset) + ") " + fault);
}

// The spans that the rest of the library counts on: a sentence after the one
// before it, tokens in order inside it with a literal each, concepts inside
// it. A concept need not begin or end where a token does: another tool may
// have annotated the document, and its end marker is placed all the same.
// The library finds the sentence of a member by the member's begin offset,
// as the last sentence that begins at or before it: a sentence may not begin
// where a member of the sentence before it begins (one at the end of that
// sentence, or that empty sentence's own concept).
void check_spans(Sentence const& sentence, Sentence const* previous) {
  if (sentence.end_offset < sentence.begin_offset) {
    throw span_error("A sentence", sentence, "ends before it begins.");
  }
  if (previous != nullptr && sentence.begin_offset < previous->end_offset) {
    throw span_error("A sentence", sentence, "begins before the sentence before it ends.");
  }
  if (previous != nullptr && sentence.begin_offset == previous->end_offset) {
    for (Annotation const& member : previous->annotations) {
      if (member.begin_offset == sentence.begin_offset) {
        throw span_error("A sentence", sentence,
                         "begins where a member of the sentence before it begins.");
      }
    }
  }
  std::uint32_t previous_end = sentence.begin_offset;
  for (Annotation const* member = sentence.annotations.head; member != nullptr;
       member = member->next) {
    bool const token = member->type == Annotation::kToken;
    char const* const what = token ? "A token" : "A concept";
    if (!token && member->type != Annotation::kConcept) continue;
    if (member->end_offset < member->begin_offset) {
      throw span_error(what, *member, "ends before it begins.");
    }
    if (member->begin_offset < sentence.begin_offset ||
        member->end_offset > sentence.end_offset) {
      throw span_error(what, *member, "lies outside its sentence.");
    }
    if (!token) continue;
    if (static_cast<Token const*>(member)->literal.empty()) {
      throw span_error(what, *member, "has an empty literal.");
    }
    if (member->begin_offset < previous_end) {
      throw span_error(what, *member, "begins before the token before it ends.");
    }
    previous_end = member->end_offset;
  }
}

// Lays out the concepts of `sentence` (its own, the head, and those after
// it wherever the record list had them) as insertion lays them out, and
// ends the list with the end of stream; every concept other than
// "Sentence" is flagged "import". Concepts are placed from the last listed
// to the first, so that those of one span keep the listed order. The tokens
// are in order, so their ends rise.
void lay_out_concepts(Sentence& sentence) {
  auto& members = sentence.annotations;
  std::vector<Annotation*> tokens;
  std::vector<std::unique_ptr<Concept>> concepts;
  for (Annotation* member = members.head->next; member != nullptr;) {
    Annotation* const next = member->next;
    if (member->type == Annotation::kToken) {
      tokens.push_back(member);
    } else {
      members.unlink(member);
      concepts.emplace_back(static_cast<Concept*>(member));
    }
    member = next;
  }
  members.push_back(new EndOfStream(sentence.end_offset));
  auto const by_end = [](std::uint32_t offset, Annotation const* token) {
    return offset < token->end_offset;
  };
  auto const by_begin = [](std::uint32_t offset, Annotation const* token) {
    return offset <= token->begin_offset;
  };
  // The last token that begins before the concept's end, when it ends after
  // the concept's begin.
  auto const last_token = [&](Concept const& target) -> Annotation* {
    auto const after =
        std::upper_bound(tokens.begin(), tokens.end(), target.end_offset, by_begin);
    if (after == tokens.begin()) return nullptr;
    Annotation* const token = *(after - 1);
    return token->end_offset > target.begin_offset ? token : nullptr;
  };
  auto* const head = static_cast<Concept*>(members.head);
  members.unlink(head);
  link_concept(members, members.head, head, last_token(*head));
  for (std::size_t i = concepts.size(); i-- > 0;) {
    Concept* const target = concepts[i].get();
    if (target->uri != kSentenceUri) target->state.set(Concept::import);
    auto const first = std::upper_bound(tokens.begin(), tokens.end(), target->begin_offset, by_end);
    Annotation* const slot_token = first == tokens.end() ? members.tail : *first;
    Slot const slot = find_slot(slot_token, members);
    link_concept(members, sorted_position(slot, target->begin_offset, target->end_offset),
                 concepts[i].release(), last_token(*target));
  }
}

}  // namespace

void add_sentence(json const& record, AnnotationCollection& collection) {
  read_int<std::int32_t>(record, 0);
  auto const begin = read_int<std::uint32_t>(record, 1);
  auto const end = read_int<std::uint32_t>(record, 2);
  json const& records = record.at(3);
  auto sentence = std::make_unique<Sentence>(begin, end);
  auto& members = sentence->annotations;
  members.push_back(make_concept(kSentenceUri, begin, end, record));
  bool first_concept = true;
  // Whether the first concept record names another URI than "Sentence".
  bool second_sentence = false;
  for_each_item(records, [&](json const& item) {
    if (item.at(0).is_boolean()) return;
    auto const kind = read_int<std::int32_t>(item, 0);
    auto const item_begin = read_int<std::uint32_t>(item, 1);
    auto const item_end = read_int<std::uint32_t>(item, 2);
    if (kind == Annotation::kToken) {
      members.push_back(make_token(item, item_begin, item_end));
    } else if (kind == Annotation::kConcept) {
      std::string const uri = item.at(3).get<std::string>();
      bool const first = first_concept;
      first_concept = false;
      if (first && uri == kSentenceUri) return;
      members.push_back(make_concept(uri, item_begin, item_end, item));
      if (first) second_sentence = true;
    }
  });
  Annotation const* const previous = collection.tail;
  check_spans(*sentence, previous != nullptr && previous->type == Annotation::kSentence
                             ? static_cast<Sentence const*>(previous)
                             : nullptr);
  // The layout opens the sentence with both sentence concepts.
  if (second_sentence) {
    members.insert(members.head->next, make_concept(kSentenceUri, begin, end, record));
  }
  collection.push_back(sentence.release());
}

void json_to_qor_results_v2(JsonToResult& result, std::string const& text) {
  try {
    // Refused before anything recurses over it: the reading of components
    // below, and the JSON library's writer and copies.
    json parsed;
    if (!json_parse_within_nesting(text, kMaxDocumentNesting, parsed)) {
      throw std::runtime_error("Document nested deeper than " +
                               std::to_string(kMaxDocumentNesting) + " levels.");
    }
    json const& document = parsed;
    if (!document.is_object()) {
      throw std::runtime_error("Invalid document object, missing 'sentence' section.");
    }
    if (document.contains("language")) result.language = document["language"].get<std::string>();
    if (document.contains("id")) result.id = document["id"].get<std::string>();
    json const* sentences = nullptr;
    if (document.contains(analyzer_keys::kDocument)) {
      json const& inner = document[analyzer_keys::kDocument];
      if (inner.is_object() && inner.contains(analyzer_keys::kSentences)) {
        sentences = &inner[analyzer_keys::kSentences];
      } else if (!inner.is_object()) {
        sentences = &inner.at(analyzer_keys::kSentences);
      }
    } else if (document.contains(analyzer_keys::kSentences)) {
      sentences = &document[analyzer_keys::kSentences];
    } else {
      throw std::runtime_error("Invalid document object, missing 'sentence' section.");
    }
    if (sentences != nullptr) {
      for_each_item(*sentences, [&](json const& record) { add_sentence(record, result.collection); });
    }
  } catch (std::exception const& error) {
    throw std::runtime_error(std::string("Invalid zek/json format,") + error.what());
  }
}

void results_to_annotations_v2(Blackboard& blackboard, JsonToResult const& result) {
  // A document without a language stays in the analyzer's: the engine
  // refuses an empty language name.
  if (!result.language.empty()) blackboard.set_language(result.language);
  if (!result.id.empty()) {
    if (blackboard.options == nullptr) blackboard.options = std::make_shared<Options>();
    blackboard.options->add(analyzer_keys::kId, result.id);
  }
  AnnotationCollection& collection = *blackboard.annotations;
  for (Annotation& annotation : collection) {
    if (annotation.type == Annotation::kSentence) {
      auto& sentence = static_cast<Sentence&>(annotation);
      blackboard.sentences.emplace_back(sentence.begin_offset, SentenceInfo(&sentence));
    }
  }
  for (Annotation& annotation : collection) {
    if (annotation.type == Annotation::kSentence) {
      lay_out_concepts(static_cast<Sentence&>(annotation));
    }
  }
}

void json_to_annotations_v2(Blackboard& blackboard, char const* text, std::size_t length) {
  JsonToResult result(*blackboard.annotations);
  std::size_t const size = text != nullptr ? strnlen(text, length) : 0;
  json_to_qor_results_v2(result, std::string(text != nullptr ? text : "", size));
  results_to_annotations_v2(blackboard, result);
}

}  // namespace qor
