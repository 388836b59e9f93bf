// Reading environment variables. Values are read at the moment of each call.

#ifndef ZENTAK_FOUNDATION_ENVIRONMENT_H_
#define ZENTAK_FOUNDATION_ENVIRONMENT_H_

#include <string>

namespace qor {
namespace system {

// The value of the variable `name` when it is set (an empty value included),
// otherwise `default_value`.
std::string get_environment(std::string const& name, std::string default_value);

// The value of `name` read as a base-10 integer the way strtol reads it
// (leading white space and a sign accepted, conversion stops at the first
// non-digit, so "12abc" gives 12). A variable that is not set, or whose value
// does not start with a number, gives `default_value`; a value out of the
// range of int is clamped.
int get_environment_int(std::string const& name, int default_value);

}  // namespace system
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_ENVIRONMENT_H_
