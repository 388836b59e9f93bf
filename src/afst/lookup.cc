/*
 * Out-of-line parts of the lookup interface: the default print_results, which writes the readings
 * of up(word) to standard output, and the lowercasing converter with its factory.
 */
#include "afst/lookup.h"

#include <iostream>

#include "foundation/normalize.h"

namespace qor {
namespace afst {

LookupInterface::~LookupInterface() = default;

void LookupInterface::print_results(const std::string& word) {
  std::cout << "up [" << word << "]" << std::endl;
  for (std::string const& reading : up(word)) std::cout << "  -- " << reading << std::endl;
}

ILookupConverter::~ILookupConverter() = default;

std::string LookupConverterLowercase::operator()(const std::string& word) {
  return qor::string::to_lower(word);
}

std::shared_ptr<ILookupConverter> get_lowercase_converter() {
  // Each call makes a new converter, so callers do not share one object.
  return std::make_shared<LookupConverterLowercase>();
}

}  // namespace afst
}  // namespace qor
