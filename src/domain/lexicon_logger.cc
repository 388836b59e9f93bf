/*
 * Prints one debug record of named values to standard output when a LexiconLogger is destroyed.
 * print_variable formats the value types it supports, and text_of reads the action name. The
 * destructor picks a layout from the record's "msg" or "action" entry.
 */
#include "domain/lexicon_logger.h"

#include <iostream>

namespace qor {
namespace log {
namespace inline_logger {

BaseLogger::~BaseLogger() = default;

std::ostream& print_variable(std::ostream& out, boost::any const& value) {
  if (auto const* text = boost::any_cast<std::string>(&value)) {
    out << *text;
  } else if (auto const* pointer = boost::any_cast<char const*>(&value)) {
    // A null pointer sets the bad state, as streaming one does.
    if (*pointer == nullptr) {
      out.setstate(std::ios::badbit);
    } else {
      out << *pointer;
    }
  } else if (auto const* number = boost::any_cast<int>(&value)) {
    out << *number;
  } else if (auto const* number = boost::any_cast<unsigned long>(&value)) {
    out << *number;
  } else if (auto const* number = boost::any_cast<unsigned int>(&value)) {
    out << *number;
  }
  return out;
}

}  // namespace inline_logger
}  // namespace log

namespace {

using log::inline_logger::print_variable;

// The action as text, from a string or a character pointer; empty otherwise.
bool text_of(boost::any const& value, std::string& text) {
  // The action may be stored as either kind of string; any other type makes text_of return false,
  // and the destructor then prints nothing.
  if (auto const* string = boost::any_cast<std::string>(&value)) {
    text = *string;
    return true;
  }
  if (auto const* pointer = boost::any_cast<char const*>(&value)) {
    text = *pointer == nullptr ? "" : *pointer;
    return true;
  }
  return false;
}

}  // namespace

LexiconLogger::~LexiconLogger() {
  std::ostream& out = std::cout;
  auto const msg = variables.find("msg");
  // A "msg" held as any type other than std::string falls through to the action check.
  if (msg != variables.end() && boost::any_cast<std::string>(&msg->second) != nullptr) {
    out << boost::any_cast<std::string const&>(msg->second);
    // Only the presence of "endl" counts; its value is never read.
    if (variables.count("endl") != 0) out << std::endl;
    out.flush();
    return;
  }
  auto const action_entry = variables.find("action");
  std::string action;
  if (action_entry == variables.end() || !text_of(action_entry->second, action)) return;
  auto const value = [&](char const* name) -> boost::any const& {
    // A missing variable maps to one empty any shared by every lookup, and print_variable prints
    // nothing for it.
    static boost::any const none;
    auto const found = variables.find(name);
    return found == variables.end() ? none : found->second;
  };
  if (action == "lookup") {
    out << "[";
    print_variable(out, value("input")) << "]:";
    print_variable(out, value("word")) << std::endl;
  } else if (action == "result") {
    out << "[result]:" << std::endl << " - length    :";
    print_variable(out, value("end_match_offset")) << std::endl << " - uri       :";
    print_variable(out, value("uri")) << std::endl << " - total     :";
    print_variable(out, value("total")) << std::endl;
  } else {
    // Variables come out in the map's key order, including "action" itself.
    for (auto const& [name, variable] : variables) {
      out << " " << name << ":";
      print_variable(out, variable) << std::endl;
    }
  }
  // Clearing the state keeps a bad bit, set by a null character pointer, from lingering on
  // std::cout for later output.
  out.clear();
}

}  // namespace qor
