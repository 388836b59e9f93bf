/*
 * Keeps diagnostic messages by rule name and checks that a name is not registered twice with
 * different texts. Each name or message passed in goes through checked, which throws
 * std::logic_error on null.
 */
#include "compiler/frontend/parser_messages.h"

#include <iostream>
#include <stdexcept>

namespace qor {
namespace compiler {
namespace {

std::string checked(char const* text) {
  if (text == nullptr) throw std::logic_error("parser messages: null text");
  return text;
}

}  // namespace

void Diagnostics::add(char const* name, char const* message) {
  // emplace leaves an existing name untouched, so the first message registered stays.
  messages_.emplace(checked(name), checked(message));
}

char const* Diagnostics::operator[](char const* name) const {
  auto const found = messages_.find(checked(name));
  return found == messages_.end() ? nullptr : found->second.c_str();
}

bool check_entry(Diagnostics const& messages, char const* name, char const* message) {
  char const* const registered = messages[name];
  // The texts are compared by content; an unregistered name passes.
  if (registered == nullptr || checked(message) == registered) return true;
  std::cerr << "grammar error: [" << name << "] already in the error messages with another message: ["
            << message << "] and [" << registered << "]";
  return false;
}

}  // namespace compiler
}  // namespace qor
