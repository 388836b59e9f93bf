/*
 * Defines what the grammars skip between tokens: the bytes tab to carriage return, space, the
 * single bytes 0x85 and 0xA0, block comments and line comments.
 */
#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

Skipper::Skipper() : Skipper::base_type(skip_) {
  using qi::char_;
  using qi::eol;
  using qi::lit;
  skip_ = char_('\x09', '\x0D') | lit(' ') | lit('\x85') | lit('\xA0') |
          (lit("/*") >> *(char_ - lit("*/")) >> lit("*/")) |
          (lit("//") >> *(char_ - eol) >> eol);
}

}  // namespace compiler
}  // namespace qor
