/*
 * The C interface of libzentak.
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
 * Without loggers nothing is logged. The environment variable
 * ZENTAK_LOG_LEVEL ("debug", "info|warning", ...) installs console loggers
 * for the runtime when the first engine is created. The registry takes no
 * lock: add and adjust loggers before using the library from several
 * threads.
 */

#ifndef ZENTAK_API_H_
#define ZENTAK_API_H_

#include <stdbool.h>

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
 * writes a NUL-terminated `message`. Plugins report their failures to the
 * library in the same record.
 */
typedef struct qor_exception {
  int code;
  char message[1024];
} qor_exception;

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
