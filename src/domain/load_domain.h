// Loading a domain file into a facade.
//
// This loader locates the domain and reads its information and time stamp;
// rules, lexicons and tables are not read yet.

#ifndef ZENTAK_DOMAIN_LOAD_DOMAIN_H_
#define ZENTAK_DOMAIN_LOAD_DOMAIN_H_

#include <string>
#include <vector>

namespace qor {

class DomainFacade;

// Loads the domain `name` into `facade`. The domain is, in this order of
// tests: a folder holding "domain.dom" (and "domain.dom_info"); an existing
// ".dom" file; or "<folder>/<name>.dom" or "<folder>/<name>.dom_info" (a
// trailing ".dom" of the name dropped) in the first of `folders` that holds
// either.
//
// Sets the facade's domain file, its information document
// ({"dom": {"dom_filename", "dom_info_filename" when there is an information
// file}, "dom_info": the file's JSON or null}) and, when the domain file
// exists, its build time. Returns false, after a trace line, when the domain
// file does not exist; true otherwise, and at once for an empty name.
//
// Throws qor::Exception "Cannot load domain (or dependency) <name>" when the
// domain cannot be located, and "Invalid dom_info file.<file>, invalid
// json:<reason>" for an information file that is not JSON; file-system
// errors of the search propagate.
bool load_domain(DomainFacade& facade, std::vector<std::string> const& folders,
                 std::string const& name);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_LOAD_DOMAIN_H_
