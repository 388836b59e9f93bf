// The objects behind the engine, analyzer and result handles of the C API.
// Each shares ownership of the runtime object it stands for, so that object
// lives on while analyzers, documents, domains or results still use it; a
// handle's destructor only gives up its share.

#ifndef ZENTAK_API_HANDLES_H_
#define ZENTAK_API_HANDLES_H_

#include <memory>

#include "api/object.h"
#include "foundation/handle_bases.h"

namespace qor {

class Analyzer;
class Blackboard;
class Domain;
class Engine;
class EngineInterface;
class IOptions;
struct LanguageModule;

namespace api {

// An engine handle: a new engine built from the engine options (null for
// empty ones), owned through a shared pointer whose shared-from-this link is
// set. The engine's construction errors propagate.
class Engine : public Object {
 public:
  static constexpr HandleKind kKind = HandleKind::engine;

  explicit Engine(std::shared_ptr<IOptions> const& options);
  ~Engine() override;

  std::shared_ptr<qor::Engine> const& get() const { return engine_; }

 private:
  std::shared_ptr<qor::Engine> engine_;
};

// An analyzer handle: makes the analyzer of an engine, a language module
// and analyzer options, and shares it.
class Analyzer : public Object, public AnalyzerInterface {
 public:
  static constexpr HandleKind kKind = HandleKind::analyzer;

  Analyzer(std::shared_ptr<EngineInterface> engine,
           std::shared_ptr<LanguageModule> language_module,
           std::shared_ptr<IOptions> options);
  ~Analyzer() override;

  qor::Analyzer* get() const { return analyzer_.get(); }

 private:
  std::shared_ptr<qor::Analyzer> analyzer_;
};

// A result handle: a new document made for the analyzer of `analyzer` with
// the document options, the text and its length in bytes (qor::Blackboard's
// constructor, whose errors propagate).
class Blackboard : public Object, public BlackboardInterface {
 public:
  static constexpr HandleKind kKind = HandleKind::result;

  Blackboard(Analyzer* analyzer, std::shared_ptr<IOptions> const& options, char const* text,
             unsigned long length);
  ~Blackboard() override;

  std::shared_ptr<qor::Blackboard> const& get() const { return blackboard_; }

 private:
  std::shared_ptr<qor::Blackboard> blackboard_;
};

// A domain handle: a new qor::Domain for the engine, the domain name and the
// domain options (its construction errors propagate), shared.
class Domain : public Object, public DomainInterface {
 public:
  static constexpr HandleKind kKind = HandleKind::domain;

  Domain(std::shared_ptr<EngineInterface> const& engine, char const* name,
         std::shared_ptr<IOptions> const& options);
  ~Domain() override;

  std::shared_ptr<qor::Domain> const& get() const { return domain_; }

 private:
  std::shared_ptr<qor::Domain> domain_;
};

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_API_HANDLES_H_
