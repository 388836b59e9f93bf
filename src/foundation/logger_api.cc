// The logger functions of the C interface.

#include "zentak/api.h"

#include "foundation/logging.h"

extern "C" {

// A null callback or an unknown level name refuses the logger before it is registered. The id is
// not checked for duplicates, and set_level reaches only the first logger with an id.
bool qor_api_add_logger(unsigned short id, char const* level,
                        void (*callback)(unsigned short level, char const* message)) {
  unsigned short value = 0;
  if (callback == nullptr || !qor::wlog::to_value(level, value)) return false;
  return qor::wlog::add_logger({id, value, callback});
}

bool qor_api_set_logger(unsigned short id, char const* level) {
  return qor::wlog::set_level(id, level);
}

// A null pointer gives "" rather than being read.
char const* qor_api_level_name(unsigned short const* level) {
  return level == nullptr ? "" : qor::wlog::level_name(*level);
}

}  // extern "C"
