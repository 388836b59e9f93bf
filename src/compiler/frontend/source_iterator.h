// A position in a rule source that knows its line: the grammars read sources
// through it, and the syntax tree keeps copies of it as source locations.

#ifndef ZENTAK_COMPILER_FRONTEND_SOURCE_ITERATOR_H_
#define ZENTAK_COMPILER_FRONTEND_SOURCE_ITERATOR_H_

#include <string>

#include <boost/spirit/home/support/iterators/line_pos_iterator.hpp>

namespace qor {
namespace compiler {

using SourceIterator = boost::spirit::line_pos_iterator<std::string::const_iterator>;

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_SOURCE_ITERATOR_H_
