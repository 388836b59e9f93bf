// The record logger of the domain lexicon lookup's debug output: one record
// of named values is filled per event and printed, to standard output, when
// it is destroyed.

#ifndef ZENTAK_DOMAIN_LEXICON_LOGGER_H_
#define ZENTAK_DOMAIN_LEXICON_LOGGER_H_

#include <map>
#include <ostream>
#include <string>

#include <boost/any.hpp>

namespace qor {
namespace log {
namespace inline_logger {

// The values of one record, in key order.
class BaseLogger {
 public:
  virtual ~BaseLogger();

  std::map<std::string, boost::any> variables;
};

// The policy under which a logging template carries no logging code.
struct CodeNotThere {};

// Prints a string or a character pointer as text (a null pointer sets the
// stream's bad state), an int, unsigned long or unsigned int in decimal;
// any other value prints nothing.
std::ostream& print_variable(std::ostream& out, boost::any const& value);

}  // namespace inline_logger
}  // namespace log

// A record with "msg" prints that text (ending the line when it also has
// "endl"); one with "action" "lookup" prints "[input]:word", "result" the
// four lines of a result, any other action one " name:value" line per
// variable. A record with neither prints nothing.
class LexiconLogger : public log::inline_logger::BaseLogger {
 public:
  ~LexiconLogger() override;
};

}  // namespace qor

#endif  // ZENTAK_DOMAIN_LEXICON_LOGGER_H_
