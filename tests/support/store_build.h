// Build passes of the result store (compiler/builder/result_store.h) over
// hand-built syntax trees, for tests of what a build leaves in a domain
// file and its side file:
//
//   zentak_test::StoreBuild build(dir.file("geo.dom"));          // fresh files
//   build.source("geo.zek", root({rule(cap({tok("a")}, "A"), 1)}));
//   build.finish();   // finalize, then release the database ("_BUSY_" goes)
//
// Each build binds a compiler blackboard of its own to the calling thread
// and names the source being collected there, as the build pass does.

#ifndef ZENTAK_TESTS_SUPPORT_STORE_BUILD_H_
#define ZENTAK_TESTS_SUPPORT_STORE_BUILD_H_

#include <memory>
#include <optional>
#include <string>

#include "compiler/builder/domain_database.h"
#include "compiler/builder/result_store.h"
#include "compiler/frontend/ast.h"
#include "support/compiler_blackboard.h"

namespace zentak_test {

class StoreBuild {
 public:
  // Opens the database at `dom` (new files when `full`) and makes the store;
  // `options` is the compile options' JSON text.
  explicit StoreBuild(std::string const& dom, bool full = true, char const* options = nullptr)
      : bound_(options) {
    bound_->domain_database =
        std::make_shared<qor::compiler::DomainDatabase>(bound_.blackboard.get(), dom, -1, full);
    store_.emplace(*bound_.blackboard);
  }

  qor::compiler::ResultStore& store() { return *store_; }
  // The bound blackboard, for its code mask and its diagnostics.
  qor::compiler::Blackboard& blackboard() { return *bound_.blackboard; }

  // open, collect and close one source.
  void source(std::string const& path, qor::compiler::ast::node::Root const& tree) {
    bound_->set_source_filename(path);
    store_->open(path);
    store_->collect(tree);
    store_->close(path);
  }

  // finalize, then let the store and the database go.
  void finish() {
    store_->finalize();
    store_.reset();
    bound_->domain_database.reset();
  }

 private:
  BoundBlackboard bound_;
  std::optional<qor::compiler::ResultStore> store_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_STORE_BUILD_H_
