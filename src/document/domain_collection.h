// The list of domain files that one domain pipeline runs, as the engine
// gives it to the floors below.

#ifndef ZENTAK_DOCUMENT_DOMAIN_COLLECTION_H_
#define ZENTAK_DOCUMENT_DOMAIN_COLLECTION_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor {

class DomainFacade;

// The domain files of a pipeline in run order, the requested domain last;
// each with the name it was requested or resolved under.
using DomainCollection = std::vector<std::pair<std::string, std::shared_ptr<DomainFacade>>>;

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_DOMAIN_COLLECTION_H_
