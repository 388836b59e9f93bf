// The C API's engine functions.

#include "zentak/api.h"

#include "api/error_record.h"
#include "api/handle_cast.h"
#include "api/handles.h"
#include "api/runtime_objects.h"
#include "api/text_copy.h"
#include "api/thread_texts.h"
#include "engine/engine.h"
#include "engine/tokenizer_cache.h"
#include "foundation/options.h"

namespace {

// get_engine gives null for a null handle or a handle of another kind. This turns that null into a
// qor::Exception, so each function below fails through guarded with code 1 and its failure value
// instead of dereferencing.
qor::Engine& engine_of(qor_object* handle) {
  qor::Engine* const engine = get_engine(handle);
  if (engine == nullptr) qor::api::throw_not_initialized(qor::api::Engine::kKind);
  return *engine;
}

}  // namespace

extern "C" {

// The size_t parameter is not read, because the options are converted as a NUL-terminated text. A
// conversion failure returns null with the error recorded.
qor_object* qor_api_get_engine(char const* options, size_t, qor_exception* error) {
  return qor::api::guarded(error, static_cast<qor_object*>(nullptr), [&]() -> qor_object* {
    return new qor::api::Engine(qor::convert_string_to_api_options(options));
  });
}

// The key is built with make_string, so a null key with a nonzero length fails with code 4. A
// failure returns 0.
size_t qor_api_engine_property(qor_object* engine, char const* key, size_t key_length,
                               char* buffer, size_t capacity, qor_exception* error) {
  return qor::api::guarded(error, size_t{0}, [&] {
    qor::Engine& target = engine_of(engine);
    return qor::api::copy_bounded(target.property(qor::api::make_string(key, key_length)),
                                  buffer, capacity);
  });
}

// False is both the engine's answer and the failure value. Only the error record tells the two
// apart.
bool qor_api_engine_release_domain(qor_object* engine, char const* name, size_t name_length,
                                   qor_exception* error) {
  return qor::api::guarded(error, false, [&] {
    qor::Engine& target = engine_of(engine);
    return target.release_domain(qor::api::make_string(name, name_length));
  });
}

// As with release_domain, a false result is told apart from a failure only through the error
// record.
bool qor_api_engine_purge_domains(qor_object* engine, char const* policy, size_t policy_length,
                                  qor_exception* error) {
  return qor::api::guarded(error, false, [&] {
    qor::Engine& target = engine_of(engine);
    return target.purge_domains(qor::api::make_string(policy, policy_length));
  });
}

// There is no result, so a failure shows only in the error record.
void qor_api_engine_init_plugins(qor_object* engine, qor_exception* error) {
  qor::api::guarded(error, [&] { engine_of(engine).init_plugins(); });
}

// The text is held in this thread's engine_info_data rather than in a temporary, so the pointer
// outlives the call. The result is null on failure.
char const* qor_api_engine_info(qor_object* engine, size_t* length, qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    qor::Engine& target = engine_of(engine);
    return qor::api::keep(qor::api::thread_texts().engine_info_data, target.info(), length);
  });
}

// The text is kept in tl_languages, a separate buffer from the one used by engine_info, so the two
// results do not overwrite each other.
char const* qor_api_engine_languages(qor_object* engine, size_t* length, qor_exception* error) {
  return qor::api::guarded(error, static_cast<char const*>(nullptr), [&] {
    qor::Engine& target = engine_of(engine);
    return qor::api::keep(qor::api::thread_texts().tl_languages, target.languages(), length);
  });
}

// A null path throws std::logic_error, which is recorded with code 4.
void qor_api_compile_tokenizer_file(char const* path, qor_exception* error) {
  qor::api::guarded(error, [&] { qor::create_tokenizer_cache_file(qor::api::make_string(path)); });
}

}  // extern "C"
