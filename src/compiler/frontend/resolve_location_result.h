// What the variable pass returns when it substitutes define variables into a
// source text before the source is parsed. The front end only destroys it.

#ifndef ZENTAK_COMPILER_FRONTEND_RESOLVE_LOCATION_RESULT_H_
#define ZENTAK_COMPILER_FRONTEND_RESOLVE_LOCATION_RESULT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/variant.hpp>

namespace qor {
namespace compiler {
namespace ast {
namespace node {

struct ResolveLocationResult {
  // Variable references found.
  std::int32_t count = 0;
  std::string text;
  std::vector<std::pair<std::size_t, boost::variant<std::size_t, std::string>>> locations;
  bool complete = false;
};

}  // namespace node
}  // namespace ast
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_RESOLVE_LOCATION_RESULT_H_
