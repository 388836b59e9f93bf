// What the variable pass returns when it substitutes define variables into a
// source text before the source is parsed. The front end only destroys it.

#ifndef ZENTAK_COMPILER_FRONTEND_RESOLVE_LOCATION_RESULT_H_
#define ZENTAK_COMPILER_FRONTEND_RESOLVE_LOCATION_RESULT_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/variant.hpp>

namespace qor {
namespace compiler {
namespace ast {
namespace node {

// A location of the resolved text: a variable's name, or the running
// difference in length between the references and their values. Boost's
// stream operator writes either as it is.
using LocationValue = boost::variant<std::int32_t, std::string>;

struct ResolveLocationResult {
  // Variable references found.
  std::int32_t count = 0;
  std::string text;
  std::vector<std::pair<std::uint64_t, LocationValue>> locations;
  bool complete = false;
};

}  // namespace node
}  // namespace ast
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_RESOLVE_LOCATION_RESULT_H_
