// The C API's language-identification and filter functions.

#include <string>

#include "zentak/api.h"

#include "api/concept_filter.h"
#include "api/error_record.h"
#include "api/handle_cast.h"
#include "api/handles.h"
#include "api/lid.h"
#include "api/runtime_objects.h"
#include "api/text_copy.h"
#include "api/thread_texts.h"
#include "engine/engine.h"
#include "foundation/language_table.h"
#include "foundation/options.h"

namespace {

using qor::api::handle_of;

// Its type makes guarded's Result qor_object*. A bare nullptr would make it std::nullptr_t.
qor_object* const kNoHandle = nullptr;

}  // namespace

extern "C" {

// The engine handle is checked here directly. The size_t parameter is unused, because the options
// are read as a NUL-terminated text.
qor_object* qor_api_get_lid_engine(qor_object* engine, char const* options, size_t,
                                   qor_exception* error) {
  return qor::api::guarded(error, kNoHandle, [&]() -> qor_object* {
    qor::Engine* const target = get_engine(engine);
    if (target == nullptr) qor::api::throw_not_initialized(qor::api::HandleKind::engine);
    return new qor::Lid(target, qor::convert_string_to_api_options(options));
  });
}

// require_text rejects a null text with a nonzero length before lid reads the text where it is,
// without copying it. A failure returns 0.
size_t qor_api_language_identification(qor_object* identifier, char const* text, size_t text_length,
                                       char* buffer, size_t capacity, qor_exception* error) {
  return qor::api::guarded(error, size_t{0}, [&] {
    qor::api::require_text(text, text_length);
    std::string const language = handle_of<qor::Lid>(identifier).lid(text, text_length);
    return qor::api::copy_bounded(language, buffer, capacity);
  });
}

// Returns a new LidResult handle holding the sections, or null with the error recorded.
qor_object* qor_api_language_identification_section(qor_object* identifier, char const* text,
                                                    size_t text_length, qor_exception* error) {
  return qor::api::guarded(error, kNoHandle, [&]() -> qor_object* {
    qor::api::require_text(text, text_length);
    qor::Lid const& lid = handle_of<qor::Lid>(identifier);
    return new qor::LidResult(lid.language_sections(text, text_length));
  });
}

// There is no error record here, so a null handle or a handle of another kind yields "" instead of
// a failure.
char const* qor_api_language_identification_section_json(qor_object* result) {
  auto const* sections = qor::api::handle_cast<qor::LidResult>(result);
  return sections != nullptr ? sections->sections().c_str() : "";
}

// The code is NUL-terminated. A null length pointer is passed, so no length is reported to the
// caller.
char const* qor_api_language_longname(char const* code, qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    std::string const name = qor::language::longname(qor::api::make_string(code), false);
    return qor::api::keep(qor::api::thread_texts().language_return_value, name, nullptr);
  });
}

// The names are a counted text. An invalid pattern throws from the Filter constructor, so null is
// returned.
qor_object* qor_api_create_filter(char const* names, size_t names_length, qor_exception* error) {
  return qor::api::guarded(error, kNoHandle, [&]() -> qor_object* {
    return new qor::Filter(qor::api::make_string(names, names_length));
  });
}

// When either handle is null, nothing is filtered and `result` comes back unchanged. A non-null
// handle of the wrong kind throws, so null is returned with code 1 rather than `result`.
qor_object* qor_api_filter_process(qor_object* filter, qor_object* result, qor_exception* error) {
  return qor::api::guarded(error, kNoHandle, [&] {
    auto const* const names = qor::api::optional_handle<qor::Filter>(filter);
    auto const* const document = qor::api::optional_handle<qor::api::Blackboard>(result);
    if (names != nullptr && document != nullptr) names->process(*document->get());
    return result;
  });
}

// Returns the filter's names joined by "|", kept in this thread's filter_info_data. The result is
// null on failure.
char const* qor_api_filter_info(qor_object* filter, size_t* length, qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    std::string const names = handle_of<qor::Filter>(filter).info();
    return qor::api::keep(qor::api::thread_texts().filter_info_data, names, length);
  });
}

}  // extern "C"
