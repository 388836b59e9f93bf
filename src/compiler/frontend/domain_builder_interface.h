// The consumer of parsed sources that a build pass drives: for each source
// in order open, collect, close, then finalize once after the last one.
//
//   std::shared_ptr<DomainBuilderInterface> builder = get_visitor_builder(blackboard, tables);
//   builder->open(path);
//   builder->collect(root);
//   builder->close(path);
//   builder->finalize();

#ifndef ZENTAK_COMPILER_FRONTEND_DOMAIN_BUILDER_INTERFACE_H_
#define ZENTAK_COMPILER_FRONTEND_DOMAIN_BUILDER_INTERFACE_H_

#include <string>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

// The slot order of the operations is fixed.
class DomainBuilderInterface {
 public:
  // A source begins; `path` is its canonical path.
  virtual void open(std::string const& path) = 0;
  // The syntax tree of the source opened last.
  virtual void collect(ast::node::Root const& root) = 0;
  // The source ends; the same path as open.
  virtual void close(std::string const& path) = 0;
  // Every source has been seen.
  virtual void finalize() = 0;
  virtual ~DomainBuilderInterface() = default;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_DOMAIN_BUILDER_INTERFACE_H_
