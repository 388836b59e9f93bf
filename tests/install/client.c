/* A client of an installed libzentak, in plain C11: makes an engine from
 * "{}", checks that it found the installation root given as the first
 * argument, that an unknown property fails with code 1, and releases it;
 * checks that the plugin C API answers null pointers with its neutral
 * values. Exits 0 when everything held. */

#include <stdio.h>
#include <string.h>

#include <zentak/api.h>
#include <zentak/plugin_api.h>

/* A function of the same name as one the library exports for its own use:
 * the library must keep calling its own. */
void* get_engine(void* handle);
void* get_engine(void* handle) {
  (void)handle;
  return NULL;
}

static int fail(char const* what, qor_exception const* error) {
  fprintf(stderr, "client: %s (code %d: %s)\n", what, error->code, error->message);
  return 1;
}

int main(int argc, char** argv) {
  qor_exception error = {0, {0}};
  qor_object* engine;
  char value[4096];
  size_t length;

  if (argc != 2) {
    fprintf(stderr, "usage: client <expected root>\n");
    return 2;
  }
  engine = qor_api_get_engine("{}", 2, &error);
  if (engine == NULL || error.code != 0) return fail("no engine", &error);

  length = qor_api_engine_property(engine, "root_path", strlen("root_path"), value,
                                   sizeof value - 1, &error);
  if (error.code != 0 || length >= sizeof value) return fail("no root_path", &error);
  value[length] = '\0';
  if (strcmp(value, argv[1]) != 0) {
    fprintf(stderr, "client: root_path is [%s], expected [%s]\n", value, argv[1]);
    return 1;
  }

  length = qor_api_engine_property(engine, "nope", 4, value, sizeof value, &error);
  if (length != 0 || error.code != 1 || strcmp(error.message, "Unkown attribute. [nope] ") != 0) {
    return fail("an unknown property did not fail as expected", &error);
  }

  qor_api_dec_ref(engine, NULL);

  if (zentak_plugin_get_type(NULL) != 0 || zentak_plugin_get_next(NULL) != NULL ||
      strcmp(zentak_plugin_range_literal(NULL, NULL, " "), "") != 0 ||
      zentak_plugin_concept_add_attribute(NULL, "k", "v")) {
    fprintf(stderr, "client: the plugin C API did not answer null with its neutral values\n");
    return 1;
  }
  printf("client: ok\n");
  return 0;
}
