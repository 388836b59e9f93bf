// The options a document is processed under: its own options in front of
// its analyzer's. A document option overrides the analyzer option of the
// same name; a document cannot change the analyzer's debug flags.

#ifndef ZENTAK_DOCUMENT_OPTION_VIEWS_H_
#define ZENTAK_DOCUMENT_OPTION_VIEWS_H_

#include <string>

#include "foundation/options.h"

namespace qor {

class Blackboard;

// Reads the live options of a blackboard; holds no copy of any. The
// analyzer options are those of the analyzer the document was made for.
class OptionAnywhere : public IOptions {
 public:
  explicit OptionAnywhere(Blackboard const& blackboard);

  // The document option when the document has the key, else the analyzer
  // option ("" or `default_value` when neither has it). A document option
  // that is present but empty gives the default, whatever the analyzer says.
  std::string get(char const* key) const override;
  std::string get(char const* key, std::string default_value) const override;
  bool get_bool(char const* key, bool default_value) const override;
  // The options of the document's current analyzer; "" without.
  std::string str() const override;
  bool has(char const* key) const override;
  // A view takes no additions (IOptions::add does nothing).

 private:
  // The options that answer for `key`, or null.
  IOptions const* source(char const* key) const;

  Blackboard const* blackboard_;
};

// The view with the switches read once per document and then tested as
// plain booleans. Later changes of the options do not reach them.
class BlackboardOptions : public OptionAnywhere {
 public:
  explicit BlackboardOptions(Blackboard const& blackboard);

  // Options "detect_headers" and "initial_lower_casing", default true.
  bool detect_headers;
  bool initial_lower_casing;
  // The analyzer's debug flags "rule_trigger", "rule_info" (also on with
  // "rule_info_short") and "rule_info_short".
  bool rule_trigger;
  bool rule_info;
  bool rule_info_short;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_OPTION_VIEWS_H_
