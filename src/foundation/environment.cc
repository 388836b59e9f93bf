#include "foundation/environment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace qor {
namespace system {

std::string get_environment(std::string const& name, std::string default_value) {
  char const* value = std::getenv(name.c_str());
  return value != nullptr ? std::string(value) : default_value;
}

int get_environment_int(std::string const& name, int default_value) {
  char const* value = std::getenv(name.c_str());
  if (value == nullptr) return default_value;
  char* end = nullptr;
  errno = 0;
  long const number = std::strtol(value, &end, 10);
  // A value with no leading number is a configuration mistake; reading it as
  // 0 would silently turn a limit off, so the caller's default stands.
  if (end == value) return default_value;
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

}  // namespace system
}  // namespace qor
