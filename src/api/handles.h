// The objects behind the handles that the C API gives its clients. Each
// shares ownership of the runtime object it stands for, so the object lives
// on while documents, domains or results still use it.

#ifndef ZENTAK_API_HANDLES_H_
#define ZENTAK_API_HANDLES_H_

#include <memory>

namespace qor {

class Analyzer;
class EngineInterface;
class IOptions;
class LanguageModule;

namespace api {

// The base through which a result handle owns its document.
class BlackboardInterface {
 public:
  virtual ~BlackboardInterface();
};

// The base of the analyzer behind an analyzer handle.
class AnalyzerInterface {
 public:
  virtual ~AnalyzerInterface();
};

// An analyzer handle: makes the analyzer of an engine, a language module
// and analyzer options, and shares it.
class Analyzer {
 public:
  Analyzer(std::shared_ptr<EngineInterface> engine,
           std::shared_ptr<LanguageModule> language_module,
           std::shared_ptr<IOptions> options);
  virtual ~Analyzer();

  qor::Analyzer* get() const { return analyzer_.get(); }

 private:
  std::shared_ptr<qor::Analyzer> analyzer_;
};

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_API_HANDLES_H_
