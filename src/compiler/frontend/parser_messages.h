// The parser's message map: the text reported when a named grammar rule (or
// another item the grammar library names) fails. Each thread's grammar
// context holds one, and the grammar constructors fill it.

#ifndef ZENTAK_COMPILER_FRONTEND_PARSER_MESSAGES_H_
#define ZENTAK_COMPILER_FRONTEND_PARSER_MESSAGES_H_

#include <map>
#include <string>

namespace qor {
namespace compiler {

class Diagnostics {
 public:
  // Registers `message` under `name` unless the name has an entry already:
  // the first registration wins, whatever the texts. A null pointer throws
  // std::logic_error.
  void add(char const* name, char const* message);

  // The message registered under `name`, or null when there is none. Valid
  // while the map lives. A null pointer throws std::logic_error.
  char const* operator[](char const* name) const;

 private:
  std::map<std::string, std::string> messages_;
};

// True when `messages` has no entry for `name` or has exactly `message`.
// Otherwise writes "grammar error: [name] already in the error messages with
// another message: [message] and [registered]" (no end of line) to standard
// error and answers false. Never changes the map.
bool check_entry(Diagnostics const& messages, char const* name, char const* message);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_PARSER_MESSAGES_H_
