// The empty bases through which the C API's handles own the runtime objects
// they stand for, defined low so that those objects can derive from them
// without knowing the handles.

#ifndef ZENTAK_FOUNDATION_HANDLE_BASES_H_
#define ZENTAK_FOUNDATION_HANDLE_BASES_H_

namespace qor {
namespace api {

// The base through which a result handle owns its document.
class BlackboardInterface {
 public:
  virtual ~BlackboardInterface();
};

// The base through which a domain handle owns its domain.
class DomainInterface {
 public:
  virtual ~DomainInterface();
};

// The base of the analyzer behind an analyzer handle.
class AnalyzerInterface {
 public:
  virtual ~AnalyzerInterface();
};

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_HANDLE_BASES_H_
