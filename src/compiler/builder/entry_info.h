// A lexicon entry prepared for building: one text of a lexicon statement
// with the concept it stands for. The result store collects entries and the
// lexicon build turns them into transducer paths. Its JSON form is in
// table_json.h.

#ifndef ZENTAK_COMPILER_BUILDER_ENTRY_INFO_H_
#define ZENTAK_COMPILER_BUILDER_ENTRY_INFO_H_

#include <string>

#include "compiler/frontend/assign_capture_group.h"

namespace qor {
namespace compiler {

struct EntryInfo {
  // The entry text as the lexicon pass left it.
  std::string text;
  // The lexicon's concept uri and attributes.
  ast::node::AssignCaptureGroup target;
  // Set once the entry has passed the build's uniqueness step.
  bool added = false;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_ENTRY_INFO_H_
