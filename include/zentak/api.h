/*
 * The C interface of libzentak.
 *
 * Handles. Engines, analyzers, results, domains, filters and language
 * identifiers reach the client as `qor_object*`, an opaque, reference-counted
 * handle. A function that makes a handle returns it with one reference, which
 * the caller owns; qor_api_add_ref adds an owner, qor_api_dec_ref removes one,
 * and the last removal frees the handle. Reference counting is thread-safe;
 * everything else about a result handle is used by one thread at a time.
 * A null handle, or one of another kind, where a function needs a handle
 * fails with code 1 and "<kind> has not been initialized." (kinds "Engine",
 * "Analyzer", "Result Object", "Domain", "Filter", "Language identifier").
 *
 * Errors. Every function with a `qor_exception* error` parameter reports a
 * failure there (see qor_exception) and returns its failure value: null,
 * 0, false, 0xFFFFFFFF or "", as documented. Nothing escapes as an exception.
 *
 * Options. Every `options` parameter is a JSON object of string values, read
 * up to its NUL; the length parameter beside it is ignored. Null, "" and text
 * that is not JSON give empty options (the last after a runtime warning
 * "Invalid json stream:" followed by the text). Options that nest
 * arrays and objects deeper than 100 levels fail with code 1 and
 * "Options nested deeper than 100 levels.".
 *
 * Texts. Where a function takes a pointer and a length, a null pointer with a
 * nonzero length fails with code 4 and
 * "basic_string::_S_construct null not valid". Returned texts follow one of
 * these conventions, named at each function:
 *   bounded copy   (char* buffer, size_t capacity): the text is copied as
 *                  strncpy does with `capacity` as the bound (NUL-padded when
 *                  shorter, cut and unterminated when not); the full length
 *                  is returned.
 *   per-thread     (size_t* length): the text is kept by the calling thread
 *                  until its next call of the same function; its length is
 *                  stored in *length.
 *
 * Logging. Every diagnostic message of the library goes to the loggers in a
 * process-wide registry. A logger has a component id, a level threshold and
 * a callback:
 *
 *   component ids  256   the runtime (analysis, domains, engine, plugins)
 *                  4096  the rule compiler
 *   level names    "error" (value 1), "info" (2), "warning" (4),
 *                  "debug" (8), "trace" (16)
 *
 * A message of level value v from a component reaches every logger of that
 * component whose level value is at least v; the values are compared as
 * numbers, so a logger at "info" receives errors and infos but no warnings.
 * The callback receives the message's own level value and its text, which
 * is valid only during the call.
 *
 * Without loggers nothing is logged, and nothing is written to standard
 * output but what a client asks for: the "dbg" debug prints, the compiler's
 * "console" result type and the console loggers below. The environment variable
 * ZENTAK_LOG_LEVEL ("debug", "info|warning", ...) installs console loggers
 * for the runtime when the first engine is created. The registry takes no
 * lock: add and adjust loggers before using the library from several
 * threads.
 */

#ifndef ZENTAK_API_H_
#define ZENTAK_API_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define ZENTAK_EXPORT __attribute__((visibility("default")))
#else
#define ZENTAK_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The caller's error record. The library never clears `code`: callers set it
 * to 0 before a call. A failed call sets it to a nonzero value (1 the
 * library's ordinary failure, 2 any other standard exception, 3 any other
 * runtime error, 4 a logic error, 5 a failure whose message is JSON) and
 * writes a NUL-terminated `message`: the failure's text, cut to at most
 * 1,023 bytes at a UTF-8 character boundary when longer (code 2 with
 * "unknown exception" for a failure that is no standard exception). A
 * successful call leaves the record as it was. Plugins report their failures
 * to the library in the same record.
 */
typedef struct qor_exception {
  int code;
  char message[1024];
} qor_exception;

/* A handle: only ever used through pointers. */
typedef struct qor_object qor_object;

/* ---- Handles -------------------------------------------------------------
 * These three never write `error`. */

/* Returns `handle` unchanged (null for null) and takes no reference: a
 * wrapper calls it when it adopts a new handle. */
ZENTAK_EXPORT qor_object* qor_api_construct(qor_object* handle, qor_exception* error);

/* Adds one owner to `handle`; nothing for null. */
ZENTAK_EXPORT void qor_api_add_ref(qor_object* handle, qor_exception* error);

/* Removes one owner from `handle`; the removal of the last one frees it.
 * Nothing for null. */
ZENTAK_EXPORT void qor_api_dec_ref(qor_object* handle, qor_exception* error);

/* ---- Engine -------------------------------------------------------------- */

/* A new engine from `options` ("root_path": the installation, by default the
 * folder above the library's; "dapset": resource folders joined by ":"; plugin
 * and purge settings). Null on failure, for example a root that does not
 * exist. */
ZENTAK_EXPORT qor_object* qor_api_get_engine(char const* options, size_t options_length,
                                             qor_exception* error);

/* The engine option `key` (`key_length` bytes) by bounded copy into `buffer`
 * (null: only the length is returned); returns its length. A missing or empty
 * option: 0, code 1 "Unkown attribute. [<key>] ", buffer untouched. */
ZENTAK_EXPORT size_t qor_api_engine_property(qor_object* engine, char const* key,
                                             size_t key_length, char* buffer, size_t capacity,
                                             qor_exception* error);

/* Drops the engine's cached domain `name`: the name it was loaded by
 * (qor_api_load_domain) or the domain file it resolved to. True when one was
 * cached; false when none was, or on failure. Analyzers and domain handles
 * that hold it keep it. */
ZENTAK_EXPORT bool qor_api_engine_release_domain(qor_object* engine, char const* name,
                                                 size_t name_length, qor_exception* error);

/* Purges the engine's cached languages and domains once by the JSON policy
 * `policy` ({"languages":{"top":n,"life_time":s},"domains":{...},
 * "interval":s}), after the plugin warm-up. True; false on failure, for
 * example code 1 "Unkown section [<key>] in purge info option:" for an
 * unknown member. */
ZENTAK_EXPORT bool qor_api_engine_purge_domains(qor_object* engine, char const* policy,
                                                size_t policy_length, qor_exception* error);

/* Calls the warm-up function of the engine's "python" plugin. */
ZENTAK_EXPORT void qor_api_engine_init_plugins(qor_object* engine, qor_exception* error);

/* The engine's information, and its installed languages, as JSON text
 * (per-thread). Null on failure. */
ZENTAK_EXPORT char const* qor_api_engine_info(qor_object* engine, size_t* length,
                                              qor_exception* error);
ZENTAK_EXPORT char const* qor_api_engine_languages(qor_object* engine, size_t* length,
                                                   qor_exception* error);

/* Compiles the tokenizer break rules in the file `path` and writes them to
 * "<path>_cache", unless a usable cache is already there. A file that cannot
 * be read: code 1 "Missing tokenizer file: [<file name>] <path>"; an empty
 * file: code 1 "Empty tokenizer file: [<file name>] <path>"; a null path:
 * code 4. */
ZENTAK_EXPORT void qor_api_compile_tokenizer_file(char const* path, qor_exception* error);

/* ---- Analysis and results ------------------------------------------------ */

/* A new analyzer of the engine for the language named by `options`. Null on
 * failure. */
ZENTAK_EXPORT qor_object* qor_api_get_analyzer(qor_object* engine, char const* options,
                                               size_t options_length, qor_exception* error);
/* A new result: the analysis of `text_length` bytes of UTF-8 `text`. Null on
 * failure; code 1 "Texts of 2 GiB or more are not supported." for a length of
 * 2^31 or more. */
ZENTAK_EXPORT qor_object* qor_api_analyze_document(qor_object* analyzer, char const* text,
                                                   size_t text_length, char const* options,
                                                   size_t options_length, qor_exception* error);
/* Analyses the existing `result` again; returns it (no new reference). Null
 * on failure. */
ZENTAK_EXPORT qor_object* qor_api_analyze_result(qor_object* analyzer, qor_object* result,
                                                 qor_exception* error);
/* The analyzer's language file, copied out: on entry *length is the room in
 * front of the NUL; 1 and the text with its NUL when it fits, else 0 and the
 * needed length in *length. 0 on failure. */
ZENTAK_EXPORT int qor_api_analyze_filename(qor_object* analyzer, char* buffer, size_t* length,
                                           qor_exception* error);
/* The result's JSON, its metadata JSON and its language, kept by the result
 * until the same call on it again. Null on failure. */
ZENTAK_EXPORT char const* qor_api_get_result_json_buffer(qor_object* result, size_t* length,
                                                         qor_exception* error);
ZENTAK_EXPORT char const* qor_api_get_result_json_metadata_buffer(qor_object* result,
                                                                  size_t* length,
                                                                  qor_exception* error);
ZENTAK_EXPORT char const* qor_api_get_result_language_buffer(qor_object* result, size_t* length,
                                                             qor_exception* error);
/* The result's internal JSON, and its document id (per-thread). Null on
 * failure. */
ZENTAK_EXPORT char const* qor_api_get_internal_result_json_buffer(qor_object* result,
                                                                  size_t* length,
                                                                  qor_exception* error);
ZENTAK_EXPORT char const* qor_api_get_result_id_buffer(qor_object* result, size_t* length,
                                                       qor_exception* error);
/* The result's rule profile as JSON. Null on failure. */
ZENTAK_EXPORT char const* qor_api_get_profiling_json_buffer(qor_object* result, size_t* length,
                                                            qor_exception* error);
/* The result's annotation list (a C++ object of the library). Null on
 * failure. */
ZENTAK_EXPORT void* qor_api_get_result_annotations(qor_object* result, qor_exception* error);
/* The concept `uri` over [begin, end) (code-point offsets when
 * `unicode_offsets`, else bytes), found or newly added; a C++ object of the
 * library, or null. Null on failure. */
ZENTAK_EXPORT void* qor_api_get_concept(qor_object* result, uint32_t begin, uint32_t end,
                                        char const* uri, bool unicode_offsets,
                                        qor_exception* error);
ZENTAK_EXPORT void* qor_api_add_concept(qor_object* result, uint32_t begin, uint32_t end,
                                        char const* uri, bool unicode_offsets,
                                        qor_exception* error);
/* The byte offset of code-point offset `offset`. 0xFFFFFFFF on failure. */
ZENTAK_EXPORT uint32_t qor_api_get_byte_offset(qor_object* result, uint32_t offset,
                                               qor_exception* error);
/* Removes the readings of part of speech `pos` from the tokens in
 * [begin, end). */
ZENTAK_EXPORT void qor_api_remove_pos(qor_object* result, uint32_t begin, uint32_t end,
                                      char const* pos, bool unicode_offsets,
                                      qor_exception* error);

/* ---- Domains, compilation and pipelines --------------------------------- */

/* A new domain handle for the domain `name` of the engine. Null on failure.
 * A `name` that is a folder is a domain's sources: its ".zek" files are
 * compiled in place, and "domain.dom" with its side files is written into
 * that folder (a folder without ".zek" files fails and gets nothing). A
 * service must therefore not pass names it did not choose itself.
 * A domain file that is not a whole build fails with code 1 and a message
 * beginning "Corrupt Domain file, " that names what is wrong: "missing table
 * \"<row>\"" or "missing network \"<row>\"" for a part every build writes,
 * or one its own tables name, that is missing or empty ("lexicon_info" too,
 * when it is there but empty, or missing while a lexicon network
 * "entities_<type>" is there); "unreadable table \"<row>\": " and the reason
 * for a table of another form (an id that is no whole number, or beyond 32
 * bits, among them); "Could not find version nr. " and the quoted file for a
 * file without the builder's version. A "lexicon_info" that holds no JSON
 * fails with code 1 "Invalid json lexicon info recorded", a file that still
 * carries the mark of a build that died while writing it with code 1
 * "Unfinished domain file, its build did not complete: " and the quoted
 * file. A file that holds the builder's version and nothing else holds no
 * build (a "parse_only" compile of earlier versions left such files): it
 * loads as a domain without rules or concepts. */
ZENTAK_EXPORT qor_object* qor_api_load_domain(qor_object* engine, char const* name,
                                              char const* options, size_t options_length,
                                              qor_exception* error);
/* Runs the domain on `result`; returns it (no new reference). Null on
 * failure. */
ZENTAK_EXPORT qor_object* qor_api_domain_process(qor_object* domain, qor_object* result,
                                                 qor_exception* error);
/* The path of the domain's own database file, copied out as by
 * qor_api_analyze_filename. 0 on failure. */
ZENTAK_EXPORT int qor_api_domain_filename(qor_object* domain, char* buffer, size_t* length,
                                          qor_exception* error);
/* The domain's information JSON, kept by the domain until the next call on
 * it. "" (not null) on failure. */
ZENTAK_EXPORT char const* qor_api_domain_info(qor_object* domain, qor_exception* error);
/* The concept names of the domain `domains` (a name, found with ".dom" in
 * the default resource folders, or a path; a name that is no file is read
 * as names separated by ","), in byte order: joined by "," (first function)
 * or as a JSON array of strings (second). On entry *length is the room in
 * `buffer` (negative counts as 0). When the room exceeds the text and its NUL
 * (an empty list: when it holds them), the text and its NUL are written,
 * *length becomes the text's length and 1 is returned. Otherwise nothing is
 * written, *length becomes the room needed and 0 is returned; a null buffer
 * only asks for that room. A null `length`: 0, nothing written, no error.
 * A domain file that does not exist: 0, code 1 "Cannot open domain file:"
 * and the file; one that is no domain file: 0, code 3 "Damaged database "
 * and the file (no database, or a damaged one) or code 1 "Corrupt Domain
 * file, Could not find version nr. " and the quoted file (no domain rows). */
ZENTAK_EXPORT int qor_api_get_domain_concept_list(char const* domains, char* buffer, int* length,
                                                  qor_exception* error);
ZENTAK_EXPORT int qor_api_get_domain_concepts(char const* domains, char* buffer, int* length,
                                              qor_exception* error);
/* Compiles a domain by the compile `options`; the compiler's result JSON
 * (per-thread until the next compilation), whose "return" tells whether it
 * succeeded and which lists the diagnostics of the sources. Null on a failure
 * of the build itself (code 3 for a fatal one). An incremental compile over a
 * domain file that qor_api_load_domain would refuse (by the checks listed
 * there, all) fails with that error, code 1, naming the file if it does not,
 * even when no source changed, and leaves the file; with "retry": "true" it
 * builds the file anew from all the sources (null, code 1, if that fails). */
ZENTAK_EXPORT char const* qor_api_compile_domain(char const* options, size_t options_length,
                                                 qor_exception* error);
/* Expands a pipeline description over the search `paths` (folders joined
 * by ":"; empty pieces are dropped) into a JSON array of components
 * (per-thread until the next expansion). `first` lets a component name an
 * existing file or folder, `second` lets a latest search choose a "dev"
 * file, `text` is the initial language prefix. On failure the per-thread
 * text is emptied and returned (not null); a description that cannot be
 * expanded gives code 5 and a JSON object with "name", "exception_type" and
 * "exception_msg" as message. */
ZENTAK_EXPORT char const* qor_api_expand_pipeline(char const* pipeline, size_t pipeline_length,
                                                  char const* paths, size_t paths_length,
                                                  bool first, bool second, char const* text,
                                                  size_t text_length, qor_exception* error);
/* Whether `text` is "latest", "dev" or one to three dot-separated decimal
 * numbers. False on failure. */
ZENTAK_EXPORT bool qor_api_is_valid_version_format(char const* text, size_t text_length,
                                                   qor_exception* error);

/* ---- Language identification and filters -------------------------------- */

/* A new language identifier of the engine, by its identification model
 * "lid.fst" (loaded once per engine) and `options`. Null on failure, for
 * example code 1 "Could not load language identification data. [lid.fst]".
 * An identifier serves one call at a time. */
ZENTAK_EXPORT qor_object* qor_api_get_lid_engine(qor_object* engine, char const* options,
                                                 size_t options_length, qor_exception* error);
/* The language of `text_length` bytes of UTF-8 `text` by bounded copy
 * into `buffer`; returns its length. 0 on failure. */
ZENTAK_EXPORT size_t qor_api_language_identification(qor_object* identifier, char const* text,
                                                     size_t text_length, char* buffer,
                                                     size_t capacity, qor_exception* error);
/* A new language-identification result with the text's sections. Null on
 * failure. */
ZENTAK_EXPORT qor_object* qor_api_language_identification_section(qor_object* identifier,
                                                                  char const* text,
                                                                  size_t text_length,
                                                                  qor_exception* error);
/* The sections of a language-identification result as JSON, kept by the
 * result while it lives (any thread may read it); "" for null or a handle of
 * another kind. */
ZENTAK_EXPORT char const* qor_api_language_identification_section_json(qor_object* result);
/* The long name of a two-letter language code in any case ("english"), or
 * "not-supported" (per-thread). Null on failure (code 4 for a null code). */
ZENTAK_EXPORT char const* qor_api_language_longname(char const* code, qor_exception* error);
/* A new filter of the concept names `names` (separated by "|", or by ","
 * when there is no "|"). Null on failure. */
ZENTAK_EXPORT qor_object* qor_api_create_filter(char const* names, size_t names_length,
                                                qor_exception* error);
/* Applies the filter to `result`: empties the result's JSON text (a text
 * returned before becomes empty) and, when the filter has names, stops
 * exporting every concept it does not name. Returns `result` (no new
 * reference); a null filter or result changes nothing, while a handle of
 * another kind fails. Null on failure. */
ZENTAK_EXPORT qor_object* qor_api_filter_process(qor_object* filter, qor_object* result,
                                                 qor_exception* error);
/* The filter's names joined by "|" (per-thread). Null on failure. */
ZENTAK_EXPORT char const* qor_api_filter_info(qor_object* filter, size_t* length,
                                              qor_exception* error);

/* ---- Logging ------------------------------------------------------------- */

/*
 * Adds a logger for component `id` at the level named `level` (lower case,
 * see above) that calls `callback`. Returns false and adds nothing when the
 * level name is unknown or null, or the callback is null. Loggers are never
 * removed; several may share an id.
 */
ZENTAK_EXPORT bool qor_api_add_logger(unsigned short id, char const* level,
                                      void (*callback)(unsigned short level,
                                                       char const* message));

/*
 * Sets the level of the first logger added for component `id` to the level
 * named `level`. Returns false and changes nothing when no logger has the id
 * or the level name is unknown or null.
 */
ZENTAK_EXPORT bool qor_api_set_logger(unsigned short id, char const* level);

/*
 * The printed name of a level value: "TRACE", "DEBUG", "INFO", "ERROR" or
 * "WARNING" for the first of the bits 16, 8, 2, 1, 4 that `*level` has set,
 * in that order (3 gives "INFO"); "" when none is set or `level` is null.
 * The text is static.
 */
ZENTAK_EXPORT char const* qor_api_level_name(unsigned short const* level);

#ifdef __cplusplus
}
#endif

#endif /* ZENTAK_API_H_ */
