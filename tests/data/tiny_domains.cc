// tiny_domains: writes the domain files of the tiny installation (geo,
// people, firms, seen and the pipe_x, pipe_y and pipe_z of a shared dependency,
// support/domfix/domain_layout.h)
// with their side and information files into FOLDER.
//
//   tiny_domains FOLDER
//
// Exit status: 0 written, 1 an error, 2 usage.

#include <exception>
#include <filesystem>
#include <iostream>

#include "support/domfix/domain_layout.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tiny_domains FOLDER\n";
    return 2;
  }
  try {
    std::filesystem::path const folder = argv[1];
    std::filesystem::create_directories(folder);
    domfix::write_domain(domfix::geo_domain(), folder / "geo.dom");
    domfix::write_domain(domfix::people_domain(), folder / "people.dom");
    domfix::write_domain(domfix::firms_domain(), folder / "firms.dom");
    domfix::write_domain(domfix::seen_domain(), folder / "seen.dom");
    for (auto const& [stem, layout] : domfix::shared_dependency_domains()) {
      domfix::write_domain(layout, folder / (stem + ".dom"));
    }
  } catch (std::exception const& error) {
    std::cerr << "tiny_domains: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
