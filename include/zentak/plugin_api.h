/*
 * The plugin C API: plain C accessors through which a plugin (see
 * zentak/plugin.h) reads and changes the document being processed, over raw
 * pointers into that document. The same pointers come out of
 * qor_api_get_concept, qor_api_add_concept and qor_api_get_result_annotations
 * (zentak/api.h).
 *
 * Pointers. Every pointer type below is opaque. A C++ plugin turns the
 * pointers of its PluginContext into them with reinterpret_cast:
 *   context    -> zentak_plugin_context      (the PluginContext itself)
 *   sentence   -> zentak_plugin_sentence
 *   concept,
 *   top_concept -> zentak_plugin_annotation
 * Pointers are valid while the document is processed and, for a result,
 * while the result lives and the annotation is not removed.
 *
 * Annotations. Sentences, concepts, tokens, end markers and the end of a
 * sentence's member list are all annotations (zentak_plugin_annotation) of
 * the kinds below; a function named for tokens or concepts checks the kind
 * and treats an annotation of another kind like a null pointer.
 *
 * Failures. No function takes an error record, and none lets an exception or
 * a null pointer take the process down: a null pointer argument (annotation,
 * key, value, URI, property name, separator), an annotation of the wrong kind
 * or any failure inside gives the function's neutral result, which is "" for
 * a text, NULL for a pointer, false or 0 (failures inside are logged as
 * errors of the runtime component).
 *
 * Texts. A returned text is NUL-terminated and is either held by the
 * document (valid while the annotation lives and is not changed), the
 * constant "", or, for the two range functions, the calling thread's range
 * text, which stays valid until that thread's next range function call.
 *
 * Threads. The functions run on the thread that processes the document and
 * take no locks.
 */

#ifndef ZENTAK_PLUGIN_API_H_
#define ZENTAK_PLUGIN_API_H_

#include <stdbool.h>
#include <stdint.h>

#include "zentak/api.h"

#ifdef __cplusplus
#define ZENTAK_PLUGIN_NOEXCEPT noexcept
extern "C" {
#else
#define ZENTAK_PLUGIN_NOEXCEPT
#endif

/* A member of a document: see the kinds below. */
typedef struct zentak_plugin_annotation zentak_plugin_annotation;
/* A sentence with its member list (PluginContext::sentence). */
typedef struct zentak_plugin_sentence zentak_plugin_sentence;
/* The key of a concept attribute. */
typedef struct zentak_plugin_string zentak_plugin_string;
/* The value of a concept attribute. */
typedef struct zentak_plugin_value zentak_plugin_value;
/* One morphological reading of a token. */
typedef struct zentak_plugin_reading zentak_plugin_reading;
/* The context of a plugin call (the PluginContext that set_plugin_context
 * receives); only its document is read. */
typedef struct zentak_plugin_context zentak_plugin_context;

/* The kinds that zentak_plugin_get_type returns; 0 for null. */
enum zentak_plugin_annotation_kind {
  ZENTAK_PLUGIN_SENTENCE = 1,
  ZENTAK_PLUGIN_CONCEPT = 2,
  ZENTAK_PLUGIN_TOKEN = 3,
  /* Closes the concepts that end at its offset. */
  ZENTAK_PLUGIN_END_MARKER = 4,
  /* The last member of every sentence's member list. */
  ZENTAK_PLUGIN_END_OF_STREAM = 5
};

/* ---- Annotations --------------------------------------------------------
 * Offsets are byte offsets into the document's UTF-8 text, the end
 * exclusive. */

ZENTAK_EXPORT uint32_t zentak_plugin_get_begin_offset(zentak_plugin_annotation const* annotation)
    ZENTAK_PLUGIN_NOEXCEPT;
ZENTAK_EXPORT uint32_t zentak_plugin_get_end_offset(zentak_plugin_annotation const* annotation)
    ZENTAK_PLUGIN_NOEXCEPT;
ZENTAK_EXPORT int zentak_plugin_get_type(zentak_plugin_annotation const* annotation)
    ZENTAK_PLUGIN_NOEXCEPT;
/* The next and the previous member of the annotation's list; NULL at its
 * ends. */
ZENTAK_EXPORT zentak_plugin_annotation* zentak_plugin_get_next(
    zentak_plugin_annotation const* annotation) ZENTAK_PLUGIN_NOEXCEPT;
ZENTAK_EXPORT zentak_plugin_annotation* zentak_plugin_get_prev(
    zentak_plugin_annotation const* annotation) ZENTAK_PLUGIN_NOEXCEPT;

/* The first annotation of the run of annotations directly before `a`, and
 * `a` itself, that span exactly what `a` spans: `a` when `a` is `limit` or
 * its predecessor spans otherwise. `limit` is compared with `a` only. */
ZENTAK_EXPORT zentak_plugin_annotation* zentak_plugin_align_begin(zentak_plugin_annotation* a,
                                                                  zentak_plugin_annotation const* limit)
    ZENTAK_PLUGIN_NOEXCEPT;

/* ---- Sentences ---------------------------------------------------------- */

/* The first member of the sentence's list, and its last (the end of
 * stream). */
ZENTAK_EXPORT zentak_plugin_annotation* zentak_plugin_sentence_begin(
    zentak_plugin_sentence const* sentence) ZENTAK_PLUGIN_NOEXCEPT;
ZENTAK_EXPORT zentak_plugin_annotation* zentak_plugin_sentence_end(
    zentak_plugin_sentence const* sentence) ZENTAK_PLUGIN_NOEXCEPT;

/* ---- Tokens ------------------------------------------------------------- */

/* The token's text as it stands in the document. */
ZENTAK_EXPORT char const* zentak_plugin_token_literal(zentak_plugin_annotation const* token)
    ZENTAK_PLUGIN_NOEXCEPT;
/* Whether the token's property set holds `name`. */
ZENTAK_EXPORT bool zentak_plugin_token_has_attribute(zentak_plugin_annotation const* token,
                                                     char const* name) ZENTAK_PLUGIN_NOEXCEPT;
/* Reading `index` of the token, counted from 0; NULL when `index` is
 * negative or not below the number of readings. */
ZENTAK_EXPORT zentak_plugin_reading const* find_morph_data(zentak_plugin_annotation const* token,
                                                           int index) ZENTAK_PLUGIN_NOEXCEPT;
/* The part of speech and the stem of reading `index`; "" where
 * find_morph_data gives NULL. */
ZENTAK_EXPORT char const* zentak_plugin_token_pos(zentak_plugin_annotation const* token, int index)
    ZENTAK_PLUGIN_NOEXCEPT;
ZENTAK_EXPORT char const* zentak_plugin_token_stem(zentak_plugin_annotation const* token, int index)
    ZENTAK_PLUGIN_NOEXCEPT;
/* The head of a compound: the stem of the last component of the token's
 * last reading; "" without readings or when that reading has no
 * components. */
ZENTAK_EXPORT char const* zentak_plugin_token_head(zentak_plugin_annotation const* token)
    ZENTAK_PLUGIN_NOEXCEPT;

/* ---- Concepts ----------------------------------------------------------- */

/* The concept's name ("City", "Person", ...). */
ZENTAK_EXPORT char const* zentak_plugin_concept_uri(zentak_plugin_annotation const* annotation)
    ZENTAK_PLUGIN_NOEXCEPT;
/* The end marker that closes the concept. */
ZENTAK_EXPORT zentak_plugin_annotation* zentak_plugin_concept_get_end(
    zentak_plugin_annotation const* annotation) ZENTAK_PLUGIN_NOEXCEPT;
/* 1 when the concept is marked deleted, else 0. */
ZENTAK_EXPORT int zentak_plugin_concept_is_deleted(zentak_plugin_annotation const* annotation)
    ZENTAK_PLUGIN_NOEXCEPT;
/* Marks the concept deleted and returns it; it stays in its list until the
 * domain run removes it. NULL for anything but a concept. */
ZENTAK_EXPORT zentak_plugin_annotation* zentak_plugin_concept_remove(
    zentak_plugin_annotation* annotation) ZENTAK_PLUGIN_NOEXCEPT;

/* Attributes. A concept's attributes are its own key and value pairs, then
 * the pairs it shares with the other mentions of its entity; keys and values
 * compare as exact byte strings. */

ZENTAK_EXPORT bool zentak_plugin_concept_has_attribute(zentak_plugin_annotation const* annotation,
                                                       char const* key) ZENTAK_PLUGIN_NOEXCEPT;
/* The text of the first value of `key`, own pairs first; "" when missing. */
ZENTAK_EXPORT char const* zentak_plugin_concept_get_attribute(
    zentak_plugin_annotation const* annotation, char const* key) ZENTAK_PLUGIN_NOEXCEPT;
/* Adds the pair key=value: to the shared pairs when the concept has them
 * and `key` does not begin with "_", else to its own. True when added,
 * false when that list already held exactly this pair. */
ZENTAK_EXPORT bool zentak_plugin_concept_add_attribute(zentak_plugin_annotation* annotation,
                                                       char const* key, char const* value)
    ZENTAK_PLUGIN_NOEXCEPT;
/* The key and the value of attribute `index`, numbered from 0 over the own
 * pairs, then the shared ones; NULL when `index` is negative or not below
 * their number. Iterate from 0 until NULL. */
ZENTAK_EXPORT zentak_plugin_string const* zentak_plugin_concept_attribute_key(
    zentak_plugin_annotation const* annotation, int index) ZENTAK_PLUGIN_NOEXCEPT;
ZENTAK_EXPORT zentak_plugin_value const* zentak_plugin_concept_attribute_value(
    zentak_plugin_annotation const* annotation, int index) ZENTAK_PLUGIN_NOEXCEPT;
/* The characters of a key. */
ZENTAK_EXPORT char const* zentak_plugin_string_to_string(zentak_plugin_string const* key)
    ZENTAK_PLUGIN_NOEXCEPT;
/* The text of a value: a formatted value gives its resolved text, or its
 * template while that is empty. */
ZENTAK_EXPORT char const* zentak_plugin_any_to_string(zentak_plugin_value const* value)
    ZENTAK_PLUGIN_NOEXCEPT;

/* ---- The document ------------------------------------------------------- */

/* Adds the concept `uri` over [first, end) (end exclusive, both members of
 * one sentence's list), under the rules of concept insertion, for the rule
 * "api", and marks it for the output. The concept added or updated; NULL
 * when insertion refuses it. */
ZENTAK_EXPORT zentak_plugin_annotation* zentak_plugin_update_concept_in_collection(
    zentak_plugin_context const* context, zentak_plugin_annotation const* first,
    zentak_plugin_annotation const* end, char const* uri) ZENTAK_PLUGIN_NOEXCEPT;
/* A property of the document: "language" gives its language; every other
 * name "". */
ZENTAK_EXPORT char const* zentak_plugin_property(zentak_plugin_context const* context,
                                                 char const* name) ZENTAK_PLUGIN_NOEXCEPT;

/* The tokens from `first` up to `end` (excluded; NULL: to the end of the
 * list), other annotations skipped, joined by `separator`: the stem of each
 * token's first reading (nothing for a token without readings), or each
 * token's literal. The calling thread's range text; "" for a NULL `first`. */
ZENTAK_EXPORT char const* zentak_plugin_range_stem(zentak_plugin_annotation const* first,
                                                   zentak_plugin_annotation const* end,
                                                   char const* separator) ZENTAK_PLUGIN_NOEXCEPT;
ZENTAK_EXPORT char const* zentak_plugin_range_literal(zentak_plugin_annotation const* first,
                                                      zentak_plugin_annotation const* end,
                                                      char const* separator) ZENTAK_PLUGIN_NOEXCEPT;

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif /* ZENTAK_PLUGIN_API_H_ */
