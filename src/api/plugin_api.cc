// The plugin C API. Plugin code is built apart from the library and cannot
// catch our exceptions, so every path that may throw is guarded here and
// every pointer is checked before it is followed.

#include "zentak/plugin_api.h"

#include <cstddef>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "document/add_concept.h"
#include "document/annotation.h"
#include "document/attributes.h"
#include "document/blackboard.h"
#include "foundation/logging.h"
#include "zentak/plugin.h"

namespace {

using qor::Annotation;
using qor::Concept;
using qor::Token;

// This is the text handed back when there is none: a static, NUL-terminated string, so these
// accessors give a readable pointer instead of null and nothing needs freeing.
char const kEmpty[] = "";

// The calling thread's text of the range functions.
std::string& local_string_buffer() {
  // There is one per thread, so range texts made on different threads never overwrite each other;
  // a returned range pointer lasts on its thread until the next range call there.
  thread_local std::string text;
  return text;
}

// A handle is the annotation itself, reinterpreted both ways; there is no lookup or ownership, so
// a handle is valid exactly as long as its annotation.
Annotation* annotation_of(zentak_plugin_annotation* handle) {
  return reinterpret_cast<Annotation*>(handle);
}
Annotation const* annotation_of(zentak_plugin_annotation const* handle) {
  return reinterpret_cast<Annotation const*>(handle);
}
zentak_plugin_annotation* handle_of(Annotation* annotation) {
  return reinterpret_cast<zentak_plugin_annotation*>(annotation);
}

// Null unless the handle is an annotation of that kind.
Token const* token_of(zentak_plugin_annotation const* handle) {
  Annotation const* const annotation = annotation_of(handle);
  if (annotation == nullptr || annotation->type != Annotation::kToken) return nullptr;
  return static_cast<Token const*>(annotation);
}
Concept* concept_of(zentak_plugin_annotation* handle) {
  Annotation* const annotation = annotation_of(handle);
  if (annotation == nullptr || annotation->type != Annotation::kConcept) return nullptr;
  return static_cast<Concept*>(annotation);
}
Concept const* concept_of(zentak_plugin_annotation const* handle) {
  // const is cast away only to share the kind check; the result goes back out as const and nothing
  // is written through it.
  return concept_of(const_cast<zentak_plugin_annotation*>(handle));
}

// Logs at error level on the runtime channel, with the API function's name after the prefix.
void report(char const* function, char const* what) noexcept {
  try {
    qor::wlog::log(qor::wlog::kRuntime, qor::wlog::kError,
                   [&](std::ostream& out) { out << "[PLUGIN API]:" << function << ": " << what; });
  } catch (...) {
    // Nothing may leave an accessor, not even a failing logger.
  }
}

// `body`'s result, or `neutral` (logged) when it throws.
template <typename Result, typename Body>
Result guarded(char const* function, Result neutral, Body&& body) noexcept {
  // body runs inside the try so that every exception ends here: a std::exception logs its message,
  // anything else logs as unknown, and in both cases the caller gets `neutral`.
  try {
    return body();
  } catch (std::exception const& failure) {
    report(function, failure.what());
  } catch (...) {
    report(function, "unknown exception");
  }
  return neutral;
}

// Gives the index-th reading of a token, or null for a null token, a negative index or one at or
// past the count; with 2 readings, index 2 gives null. The sign is checked first so a negative int
// cannot wrap into range when cast to size_t.
qor::MorphData const* reading_at(Token const* token, int index) {
  if (token == nullptr || index < 0 ||
      static_cast<std::size_t>(index) >= token->morph_data.size()) {
    return nullptr;
  }
  // std::next steps from the start, so this works whatever iterator kind morph_data has.
  return &*std::next(token->morph_data.begin(), index);
}

// The concept's own attributes and then its shared ones are numbered as one sequence. With 3 own
// attributes, index 4 is position 1 of the shared set; a missing shared set or an index past both
// gives null.
qor::Attributes::value_type const* attribute_at(Concept const* concept, int index) {
  if (concept == nullptr || index < 0) return nullptr;
  auto position = static_cast<std::size_t>(index);
  qor::Attributes const& own = concept->attributes.attributes;
  if (position < own.size()) return &*std::next(own.begin(), position);
  position -= own.size();
  qor::Attributes const* const shared = concept->attributes.shared_attributes.get();
  if (shared == nullptr || position >= shared->size()) return nullptr;
  return &*std::next(shared->begin(), position);
}

// The context handle is read as the plugin context, whose blackboard is the document.
qor::Blackboard* document_of(zentak_plugin_context const* context) {
  if (context == nullptr) return nullptr;
  return reinterpret_cast<zentak::plugins::PluginContext const*>(context)->blackboard;
}

// The tokens of [first, end) rendered by `write` into the thread's range
// text, `separator` between them.
template <typename Write>
char const* range_text(char const* function, zentak_plugin_annotation const* first,
                       zentak_plugin_annotation const* end, char const* separator, Write write) {
  // A null `end` is allowed: the walk then runs until a member's next link is null.
  if (first == nullptr || separator == nullptr) return kEmpty;
  return guarded(function, static_cast<char const*>(kEmpty), [&] {
    // Built apart and moved in: `separator` may be the previous range text.
    std::string text;
    bool first_token = true;
    // Only tokens are written and counted for separators, so other annotations between them add
    // nothing; for range_literal, tokens "a" and "b" with a concept between them and separator " "
    // give "a b".
    for (Annotation const* member = annotation_of(first);
         member != nullptr && member != annotation_of(end); member = member->next) {
      if (member->type != Annotation::kToken) continue;
      if (!first_token) text += separator;
      first_token = false;
      write(static_cast<Token const&>(*member), text);
    }
    // The thread's buffer is replaced only once the text is complete; the pointer returned belongs
    // to that buffer until the next range call on this thread.
    std::string& buffer = local_string_buffer();
    buffer = std::move(text);
    return buffer.c_str();
  });
}

}  // namespace

extern "C" {

// Offsets and type read 0 for a null handle.
uint32_t zentak_plugin_get_begin_offset(zentak_plugin_annotation const* annotation) noexcept {
  return annotation == nullptr ? 0 : annotation_of(annotation)->begin_offset;
}

uint32_t zentak_plugin_get_end_offset(zentak_plugin_annotation const* annotation) noexcept {
  return annotation == nullptr ? 0 : annotation_of(annotation)->end_offset;
}

int zentak_plugin_get_type(zentak_plugin_annotation const* annotation) noexcept {
  return annotation == nullptr ? 0 : static_cast<int>(annotation_of(annotation)->type);
}

// Gives null at the list's end as well as for a null handle.
zentak_plugin_annotation* zentak_plugin_get_next(
    zentak_plugin_annotation const* annotation) noexcept {
  return annotation == nullptr ? nullptr : handle_of(annotation_of(annotation)->next);
}

zentak_plugin_annotation* zentak_plugin_get_prev(
    zentak_plugin_annotation const* annotation) noexcept {
  return annotation == nullptr ? nullptr : handle_of(annotation_of(annotation)->prev);
}

// Steps back over the annotations before `a` that span exactly `a`'s offsets and returns the first
// of that run; `a` itself when it is null, equals `limit` or has no predecessor. With X(0,5),
// Y(2,7), Z(2,7), a(2,7), the loop stops at X and returns X->next, Y.
zentak_plugin_annotation* zentak_plugin_align_begin(
    zentak_plugin_annotation* a, zentak_plugin_annotation const* limit) noexcept {
  Annotation* const annotation = annotation_of(a);
  if (annotation == nullptr || annotation == annotation_of(limit)) return a;
  Annotation* before = annotation->prev;
  if (before == nullptr) return a;
  while (before->begin_offset == annotation->begin_offset &&
         before->end_offset == annotation->end_offset) {
    // When the run reaches the list head, the head is the answer, since no earlier annotation has
    // a next that points to it.
    if (before->prev == nullptr) return handle_of(before);
    before = before->prev;
  }
  return handle_of(before->next);
}

// The sentence handle is the sentence info itself; begin and end are its list's head and tail, so
// end is the last annotation, not one past it.
zentak_plugin_annotation* zentak_plugin_sentence_begin(
    zentak_plugin_sentence const* sentence) noexcept {
  auto const* const info = reinterpret_cast<qor::SentenceInfo const*>(sentence);
  if (info == nullptr || info->annotations == nullptr) return nullptr;
  return handle_of(info->annotations->head);
}

zentak_plugin_annotation* zentak_plugin_sentence_end(
    zentak_plugin_sentence const* sentence) noexcept {
  auto const* const info = reinterpret_cast<qor::SentenceInfo const*>(sentence);
  if (info == nullptr || info->annotations == nullptr) return nullptr;
  return handle_of(info->annotations->tail);
}

// Gives the empty text for anything but a token, a concept handle included.
char const* zentak_plugin_token_literal(zentak_plugin_annotation const* annotation) noexcept {
  Token const* const token = token_of(annotation);
  return token == nullptr ? kEmpty : token->literal.c_str();
}

bool zentak_plugin_token_has_attribute(zentak_plugin_annotation const* annotation,
                                       char const* name) noexcept {
  Token const* const token = token_of(annotation);
  if (token == nullptr || name == nullptr) return false;
  // The lookup is guarded because it may throw, and no exception may reach plugin code.
  return guarded(__func__, false, [&] { return token->properties.count(name) != 0; });
}

zentak_plugin_reading const* find_morph_data(zentak_plugin_annotation const* annotation,
                                             int index) noexcept {
  // Gives the same reading that token_pos and token_stem use, as an opaque pointer into the
  // token's readings.
  return reinterpret_cast<zentak_plugin_reading const*>(reading_at(token_of(annotation), index));
}

char const* zentak_plugin_token_pos(zentak_plugin_annotation const* annotation,
                                    int index) noexcept {
  qor::MorphData const* const reading = reading_at(token_of(annotation), index);
  return reading == nullptr ? kEmpty : reading->pos.c_str();
}

char const* zentak_plugin_token_stem(zentak_plugin_annotation const* annotation,
                                     int index) noexcept {
  qor::MorphData const* const reading = reading_at(token_of(annotation), index);
  return reading == nullptr ? kEmpty : reading->stem.c_str();
}

// Gives the stem of the last component of the token's last reading; empty when the token has no
// readings or that reading has no components.
char const* zentak_plugin_token_head(zentak_plugin_annotation const* annotation) noexcept {
  Token const* const token = token_of(annotation);
  if (token == nullptr || token->morph_data.empty()) return kEmpty;
  auto const& components = token->morph_data.back().components;
  return components.empty() ? kEmpty : components.back().stem.c_str();
}

char const* zentak_plugin_concept_uri(zentak_plugin_annotation const* annotation) noexcept {
  Concept const* const concept = concept_of(annotation);
  return concept == nullptr ? kEmpty : concept->uri.c_str();
}

zentak_plugin_annotation* zentak_plugin_concept_get_end(
    zentak_plugin_annotation const* annotation) noexcept {
  Concept const* const concept = concept_of(annotation);
  return concept == nullptr ? nullptr : handle_of(concept->end_annotation);
}

// Returns 1 or 0 rather than bool; a non-concept handle reads as not deleted.
int zentak_plugin_concept_is_deleted(zentak_plugin_annotation const* annotation) noexcept {
  Concept const* const concept = concept_of(annotation);
  return concept != nullptr && concept->state.test(Concept::deleted) ? 1 : 0;
}

// Removal only sets the deleted flag: the concept stays linked in the annotation list, and the
// same handle comes back; null for a non-concept.
zentak_plugin_annotation* zentak_plugin_concept_remove(
    zentak_plugin_annotation* annotation) noexcept {
  Concept* const concept = concept_of(annotation);
  if (concept == nullptr) return nullptr;
  concept->state.set(Concept::deleted);
  return annotation;
}

bool zentak_plugin_concept_has_attribute(zentak_plugin_annotation const* annotation,
                                         char const* key) noexcept {
  Concept const* const concept = concept_of(annotation);
  if (concept == nullptr || key == nullptr) return false;
  return guarded(__func__, false, [&] { return concept->has_attribute(key); });
}

char const* zentak_plugin_concept_get_attribute(zentak_plugin_annotation const* annotation,
                                                char const* key) noexcept {
  Concept const* const concept = concept_of(annotation);
  if (concept == nullptr || key == nullptr) return kEmpty;
  return guarded(__func__, static_cast<char const*>(kEmpty),
                 [&] { return concept->get_attribute(key).c_str(); });
}

bool zentak_plugin_concept_add_attribute(zentak_plugin_annotation* annotation, char const* key,
                                         char const* value) noexcept {
  Concept* const concept = concept_of(annotation);
  if (concept == nullptr || key == nullptr || value == nullptr) return false;
  // Concept::add's result passes through under kSharedIfAny; false also stands for a null argument
  // or a thrown exception.
  return guarded(__func__, false, [&] { return concept->add(key, value, qor::kSharedIfAny); });
}

// Key and value at one index come from the same pair, numbered as in attribute_at; both point into
// the concept's attribute storage and are null past the end.
zentak_plugin_string const* zentak_plugin_concept_attribute_key(
    zentak_plugin_annotation const* annotation, int index) noexcept {
  qor::Attributes::value_type const* const pair = attribute_at(concept_of(annotation), index);
  return pair == nullptr ? nullptr : reinterpret_cast<zentak_plugin_string const*>(&pair->first);
}

zentak_plugin_value const* zentak_plugin_concept_attribute_value(
    zentak_plugin_annotation const* annotation, int index) noexcept {
  qor::Attributes::value_type const* const pair = attribute_at(concept_of(annotation), index);
  return pair == nullptr ? nullptr : reinterpret_cast<zentak_plugin_value const*>(&pair->second);
}

// Reads a key handle back as the std::string it points to.
char const* zentak_plugin_string_to_string(zentak_plugin_string const* key) noexcept {
  return key == nullptr ? kEmpty : reinterpret_cast<std::string const*>(key)->c_str();
}

char const* zentak_plugin_any_to_string(zentak_plugin_value const* value) noexcept {
  if (value == nullptr) return kEmpty;
  return qor::to_string(*reinterpret_cast<boost::any const*>(value)).c_str();
}

// Asks the document's collector to insert or update a concept with `uri` over [first, end), then
// sets its import flag. The collector also gets an empty string, a null pointer and "api". Null
// when the document, its collector or any argument is missing, when no concept results, or on an
// exception.
zentak_plugin_annotation* zentak_plugin_update_concept_in_collection(
    zentak_plugin_context const* context, zentak_plugin_annotation const* first,
    zentak_plugin_annotation const* end, char const* uri) noexcept {
  qor::Blackboard* const document = document_of(context);
  if (document == nullptr || document->collector == nullptr || first == nullptr || end == nullptr ||
      uri == nullptr) {
    return nullptr;
  }
  return guarded(__func__, static_cast<zentak_plugin_annotation*>(nullptr), [&] {
    Concept* const concept = (*document->collector)(annotation_of(first), annotation_of(end), uri,
                                                    std::string(), nullptr, "api");
    if (concept == nullptr) return static_cast<zentak_plugin_annotation*>(nullptr);
    concept->state.set(Concept::import);
    return handle_of(concept);
  });
}

char const* zentak_plugin_property(zentak_plugin_context const* context,
                                   char const* name) noexcept {
  qor::Blackboard const* const document = document_of(context);
  if (document == nullptr || name == nullptr) return kEmpty;
  // Only "language" is answered, from the document; any other name gives the empty text.
  return std::string_view(name) == "language" ? document->language.c_str() : kEmpty;
}

char const* zentak_plugin_range_stem(zentak_plugin_annotation const* first,
                                     zentak_plugin_annotation const* end,
                                     char const* separator) noexcept {
  return range_text(__func__, first, end, separator, [](Token const& token, std::string& text) {
    // Uses the first reading's stem; a token with no readings adds nothing but still counts for
    // its separator.
    if (!token.morph_data.empty()) text += token.morph_data.front().stem;
  });
}

char const* zentak_plugin_range_literal(zentak_plugin_annotation const* first,
                                        zentak_plugin_annotation const* end,
                                        char const* separator) noexcept {
  return range_text(__func__, first, end, separator,
                    [](Token const& token, std::string& text) { text += token.literal; });
}

}  // extern "C"
