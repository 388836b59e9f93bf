// The C API's analysis, result-text, concept and domain-running functions.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "zentak/api.h"

#include "api/error_record.h"
#include "api/handle_cast.h"
#include "api/handles.h"
#include "api/internal_results_json.h"
#include "api/metadata_json.h"
#include "api/results_json.h"
#include "api/runtime_objects.h"
#include "api/string_output.h"
#include "api/text_copy.h"
#include "api/thread_texts.h"
#include "document/add_concept.h"
#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/offset_table.h"
#include "document/sentence_lookup.h"
#include "domain/domain_pipeline.h"
#include "domain/profiler.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/options.h"

namespace {

using qor::Annotation;
using qor::api::HandleKind;

using qor::api::handle_of;

// The handle must hold a document: the result is returned as a reference, with no null case.
qor::Blackboard& document_of(qor_object* result) {
  return *handle_of<qor::api::Blackboard>(result).get();
}

// The engine as its own shared owner, so that what is made from it keeps it.
std::shared_ptr<qor::Engine> shared_engine(qor_object* handle) {
  return handle_of<qor::api::Engine>(handle).get()->shared_from_this();
}

// Moves `text` into `slot`, which then owns the bytes the caller reads. For "abc", *length becomes
// 3 and the pointer is slot's NUL-terminated buffer. It stays valid only until the slot is next
// assigned. A null `length` is allowed.
char const* hold(std::string& slot, std::string text, std::size_t* length) {
  slot = std::move(text);
  if (length != nullptr) *length = slot.size();
  return slot.c_str();
}

// Texts of a megabyte and more: JSON takes a dozen bytes or more a byte of
// text, and the doubling steps of its string would otherwise come on top of
// the whole document.
constexpr std::size_t kReservedFrom = std::size_t{1} << 20;
// For example, a 2 MiB text expects 32 MiB of output; a text just under 1 MiB expects 0.
constexpr std::size_t kReservedPerByte = 16;

// Runs `writer` on the document into a string, passing the expected size worked out above.
template <class Writer>
std::string written(qor::Blackboard& document, Writer writer) {
  std::size_t const expected =
      document.text_length >= kReservedFrom ? document.text_length * kReservedPerByte : 0;
  return qor::api::write_to_string([&](std::ostream& out) { writer(document, out); }, expected);
}

// Character offsets to byte offsets when asked and the document maps them.
void map_offsets(qor::Blackboard const& document, bool unicode_offset, std::uint32_t& begin,
                 std::uint32_t& end) {
  // Offsets stay as given when the caller uses byte offsets, or when the document has no offset
  // table to map them.
  if (!unicode_offset || document.offset_table == nullptr) return;
  begin = qor::from_unicode_2_utf8_offset(document.offset_table.get(), begin);
  end = qor::from_unicode_2_utf8_offset(document.offset_table.get(), end);
}

qor::Concept* find_concept(qor::Blackboard& document, std::uint32_t begin, std::uint32_t end,
                           char const* uri) {
  // Only the sentence that holds `begin` is searched. A null sentence or a null uri gives null.
  qor::SentenceInfo* const sentence = qor::get_sentence(document, begin);
  if (sentence == nullptr || uri == nullptr) return nullptr;
  for (Annotation& member : *sentence->annotations) {
    if (member.type != Annotation::kConcept) continue;
    // The first member that begins after `begin` ends the search, so members further on are never
    // looked at.
    if (member.begin_offset > begin) return nullptr;
    auto& concept = static_cast<qor::Concept&>(member);
    // A match needs the same begin, the same end and the same uri.
    if (member.begin_offset == begin && member.end_offset == end && concept.uri == uri) {
      return &concept;
    }
  }
  return nullptr;
}

qor::Concept* add_concept(qor::Blackboard& document, std::uint32_t begin, std::uint32_t end,
                          char const* uri) {
  // A null uri throws, whereas a missing sentence or token below only returns null.
  if (uri == nullptr) throw std::logic_error("qor_api_add_concept: null uri");
  qor::SentenceInfo* const sentence = qor::get_sentence(document, begin);
  if (sentence == nullptr) return nullptr;
  auto& members = *sentence->annotations;
  // Some token must begin exactly at `begin`; otherwise no concept is made.
  auto first = std::find_if(members.begin(), members.end(), [&](Annotation const& member) {
    return member.type == Annotation::kToken && member.begin_offset == begin;
  });
  if (first == members.end()) return nullptr;
  // The span ends before the first token that begins at or after `end`. With tokens at 0, 4 and 9,
  // begin 0 and end 8 cover the tokens at 0 and 4.
  auto last = std::find_if(first, members.end(), [&](Annotation const& member) {
    return member.type == Annotation::kToken && member.begin_offset >= end;
  });
  // When no token lies past `end`, the span runs to the sentence's tail.
  if (last == members.end()) last = qor::RawPtrIterator(members.tail);
  // The collector may refuse and return null, and that null reaches the caller.
  qor::Concept* const concept =
      (*document.collector)(first, last, uri, std::string(), nullptr, "api");
  // Marks the concept as imported, and only when the collector made one.
  if (concept != nullptr) concept->state.set(qor::Concept::import);
  return concept;
}

void remove_pos(qor::Blackboard& document, std::uint32_t begin, std::uint32_t end,
                char const* pos) {
  if (pos == nullptr) throw std::logic_error("qor_api_remove_pos: null part of speech");
  qor::SentenceInfo* const sentence = qor::get_sentence(document, begin);
  if (sentence == nullptr) return;
  auto& members = *sentence->annotations;
  // Starts at the first token that begins at or after `begin`.
  auto member = std::find_if(members.begin(), members.end(), [&](Annotation const& annotation) {
    return annotation.type == Annotation::kToken && annotation.begin_offset >= begin;
  });
  for (; member != members.end(); ++member) {
    if (member->type != Annotation::kToken) continue;
    // Stops at the first token that begins before `begin` or ends past `end`. With tokens [0,3)
    // and [4,7), the range [0,5) strips only the first token.
    if (member->begin_offset < begin || member->end_offset > end) return;
    static_cast<qor::Token&>(*member).morph_data.remove_if(
        [&](qor::MorphData const& reading) { return reading.pos == pos; });
  }
}

}  // namespace

extern "C" {

qor_object* qor_api_get_analyzer(qor_object* engine, char const* options, size_t,
                                 qor_exception* error) {
  // On any error, guarded returns null.
  return qor::api::guarded(error, static_cast<qor_object*>(nullptr), [&]() -> qor_object* {
    qor::Engine* const target = get_engine(engine);
    // A handle with no engine behind it raises a not-initialized error for the engine kind.
    if (target == nullptr) qor::api::throw_not_initialized(HandleKind::engine);
    auto const analyzer_options = qor::convert_string_to_api_options(options);
    auto language_module = target->get_language_module(analyzer_options);
    // The language module is picked from the analyzer's options. The new handle shares ownership
    // of the engine.
    return new qor::api::Analyzer(shared_engine(engine), std::move(language_module),
                                  analyzer_options);
  });
}

qor_object* qor_api_analyze_document(qor_object* analyzer, char const* text, size_t length,
                                     char const* options, size_t, qor_exception* error) {
  return qor::api::guarded(error, static_cast<qor_object*>(nullptr), [&]() -> qor_object* {
    auto& handle = handle_of<qor::api::Analyzer>(analyzer);
    // The text is checked before any document is built.
    qor::api::require_text(text, length);
    auto result = std::make_unique<qor::api::Blackboard>(
        &handle, qor::convert_string_to_api_options(options), text, length);
    handle.get()->generate(*result->get(), text, length);
    // The document is released only after generate() returns, so if generate() throws, the
    // unique_ptr frees it.
    return result.release();
  });
}

qor_object* qor_api_analyze_result(qor_object* analyzer, qor_object* result,
                                   qor_exception* error) {
  return qor::api::guarded(error, static_cast<qor_object*>(nullptr), [&] {
    auto& handle = handle_of<qor::api::Analyzer>(analyzer);
    // Analyzes an existing result again and returns the same handle, not a new one.
    handle.get()->generate(document_of(result));
    return result;
  });
}

int qor_api_analyze_filename(qor_object* analyzer, char* buffer, size_t* length,
                             qor_exception* error) {
  return qor::api::guarded(error, 0, [&] {
    // Copies the analyzer's file name into the caller's buffer.
    return qor::api::copy_out(handle_of<qor::api::Analyzer>(analyzer).get()->filename(), buffer,
                              length);
  });
}

char const* qor_api_get_result_json_buffer(qor_object* result, size_t* length,
                                           qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    qor::Blackboard& document = document_of(result);
    // The text is kept in the document's own json_buffer. It lives as long as the document, until
    // this function is next called on that document.
    return hold(document.json_buffer,
                written(document, [](qor::Blackboard& d, std::ostream& out) {
                  qor::stream_json_api_format(d, out);
                }),
                length);
  });
}

char const* qor_api_get_result_json_metadata_buffer(qor_object* result, size_t* length,
                                                    qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    qor::Blackboard& document = document_of(result);
    // Kept in a separate slot from the main JSON, so one call's pointer survives a call of the
    // other.
    return hold(document.json_metadata_buffer,
                written(document, [](qor::Blackboard& d, std::ostream& out) {
                  qor::stream_json_api_metadata(d, out);
                }),
                length);
  });
}

char const* qor_api_get_result_language_buffer(qor_object* result, size_t* length,
                                               qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    qor::Blackboard& document = document_of(result);
    // Points straight into the document's language string, with no copy made.
    if (length != nullptr) *length = document.language.size();
    return document.language.c_str();
  });
}

char const* qor_api_get_internal_result_json_buffer(qor_object* result, size_t* length,
                                                    qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    // The debug_buffer slot from thread_texts() is shared with the profiling call below. A pointer
    // from either call is overwritten when either is called again in the same slot.
    std::string& slot = qor::api::thread_texts().debug_buffer;
    slot.clear();
    return hold(slot,
                written(document_of(result), [](qor::Blackboard& d, std::ostream& out) {
                  qor::stream_internal_results_json_format(d, out);
                }),
                length);
  });
}

char const* qor_api_get_result_id_buffer(qor_object* result, size_t* length,
                                         qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    // The id is held in the tl_document_id slot from thread_texts(), not in the document.
    return hold(qor::api::thread_texts().tl_document_id, document_of(result).id(), length);
  });
}

char const* qor_api_get_profiling_json_buffer(qor_object* result, size_t* length,
                                              qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&]() -> char const* {
    std::string& slot = qor::api::thread_texts().debug_buffer;
    slot.clear();
    qor::Blackboard& document = document_of(result);
    // With no profiler, the result is an empty text held in the debug slot.
    if (document.profiler == nullptr) return hold(slot, std::string(), length);
    std::string const& report = document.profiler->report();
    // Returns the report's own storage. It is not copied into the slot cleared above.
    if (length != nullptr) *length = report.size();
    return report.c_str();
  });
}

void* qor_api_get_result_annotations(qor_object* result, qor_exception* error) {
  return qor::api::guarded(error, static_cast<void*>(nullptr), [&]() -> void* {
    // A raw pointer to the annotations that the document owns; it is only as valid as the
    // document.
    return document_of(result).annotations.get();
  });
}

void* qor_api_get_concept(qor_object* result, uint32_t begin, uint32_t end, char const* uri,
                          bool unicode_offset, qor_exception* error) {
  return qor::api::guarded(error, static_cast<void*>(nullptr), [&]() -> void* {
    qor::Blackboard& document = document_of(result);
    map_offsets(document, unicode_offset, begin, end);
    return find_concept(document, begin, end, uri);
  });
}

void* qor_api_add_concept(qor_object* result, uint32_t begin, uint32_t end, char const* uri,
                          bool unicode_offset, qor_exception* error) {
  return qor::api::guarded(error, static_cast<void*>(nullptr), [&]() -> void* {
    qor::Blackboard& document = document_of(result);
    map_offsets(document, unicode_offset, begin, end);
    return add_concept(document, begin, end, uri);
  });
}

uint32_t qor_api_get_byte_offset(qor_object* result, uint32_t offset, qor_exception* error) {
  // UINT32_MAX marks an error.
  return qor::api::guarded(error, UINT32_MAX, [&]() -> uint32_t {
    return document_of(result).get_byte_offset(offset);
  });
}

void qor_api_remove_pos(qor_object* result, uint32_t begin, uint32_t end, char const* pos,
                        bool unicode_offset, qor_exception* error) {
  qor::api::guarded(error, [&] {
    qor::Blackboard& document = document_of(result);
    map_offsets(document, unicode_offset, begin, end);
    remove_pos(document, begin, end, pos);
  });
}

qor_object* qor_api_load_domain(qor_object* engine, char const* name, char const* options,
                                size_t, qor_exception* error) {
  return qor::api::guarded(error, static_cast<qor_object*>(nullptr), [&]() -> qor_object* {
    auto const domain_options = qor::convert_string_to_api_options(options);
    // The domain handle shares ownership of the engine, like the analyzer handle.
    return new qor::api::Domain(shared_engine(engine), name, domain_options);
  });
}

qor_object* qor_api_domain_process(qor_object* domain, qor_object* result,
                                   qor_exception* error) {
  return qor::api::guarded(error, static_cast<qor_object*>(nullptr), [&] {
    qor::Domain* const target = get_domain(domain);
    if (target == nullptr) qor::api::throw_not_initialized(HandleKind::result);
    // Runs the domain on the document in place and returns the same result handle.
    target->process(document_of(result));
    return result;
  });
}

}  // extern "C"
