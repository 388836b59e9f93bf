/*
 * Checks the attributes of captures whose target is a built-in rule function, in a pass that
 * ast::Visitor drives. The visitor enters each Rule first, and that call stores the rule's line
 * and column. Entering each capture then dispatches on the target's uri to the anaphora, filter or
 * push_att check, or files an error for the deprecated qor:: prefix. Every error is filed at the
 * stored rule position. Only the anaphora check can answer false, which stops the walk below that
 * capture.
 */
#include "compiler/frontend/check_function_attributes.h"

#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "compiler/frontend/diagnostics.h"
#include "foundation/regex.h"
#include "foundation/split_join.h"

namespace qor {
namespace compiler {
namespace detail {
namespace {

std::string const kAnaphora = "zek::anaphora";
std::string const kFilter = "zek::filter";
std::string const kPushAtt = "zek::push_att";
std::string const kDeprecatedPrefix = "qor::";

// Code 0 and an empty context, so compiler_error never masks these records and files them under
// the blackboard's current source.
void file_error(std::string const& message, int line, int column) {
  compiler_error(message, line, column, "", 0);
}

// The value without its first and last byte (its delimiters), split at ':'
// with a run of colons counting as one.
std::vector<std::string> colon_pieces(std::string const& value) {
  std::vector<std::string> pieces;
  std::string_view inner;
  if (value.size() >= 2) inner = std::string_view(value).substr(1, value.size() - 2);
  string::split_vector(pieces, inner, ':');
  return pieces;
}

}  // namespace

// This must run before the rule's captures are entered, because the capture checks read line_ and
// column_. True lets the walk go on into the rule.
bool CheckCaptureGroups::enter(ast::node::Rule const& rule) {
  line_ = rule.line;
  column_ = rule.column;
  return true;
}

bool CheckCaptureGroups::enter(ast::node::RuleCapture const& capture) const {
  std::string const& uri = capture.target.uri();
  AttributeList const& attributes = capture.target.attributes();
  // The anaphora check's answer decides whether the capture's elements are walked. The other
  // branches always answer true.
  if (uri == kAnaphora) return check_anaphora(attributes);
  if (uri == kFilter) {
    check_filter(uri, attributes);
  } else if (uri == kPushAtt) {
    check_push_att(uri, attributes);
  } else if (uri.compare(0, kDeprecatedPrefix.size(), kDeprecatedPrefix) == 0) {
    file_error("qor:: is deprecated use zek:: instead " + uri + "' function.", line_, column_);
  }
  return true;
}

bool CheckCaptureGroups::check_anaphora(AttributeList const& attributes) const {
  bool has_concept = false;
  for (auto const& [key, value] : attributes) {
    if (key == "concept") {
      has_concept = true;
    } else if (key == "scope") {
      // The value still has its delimiters. A quoted 1:2 is 5 bytes, the shortest text that can
      // hold two numbers, a colon and both delimiters.
      if (value.size() < 5) {
        file_error("Anaphora attribute scope is not valid. scope=\"-2:0\"", line_, column_);
        return false;
      }
      // For a quoted -2:0 the pieces are -2 and 0, which gives begin -2 and end 0.
      std::vector<std::string> const pieces = colon_pieces(value);
      int begin = 0;
      int end = 0;
      try {
        // Throwing here sends a wrong piece count down the same path as the invalid_argument and
        // out_of_range that std::stoi throws.
        if (pieces.size() != 2) throw std::invalid_argument("scope");
        begin = std::stoi(pieces[0]);
        end = std::stoi(pieces[1]);
      } catch (std::exception const&) {
        file_error("Anaphora attribute scope is not valid. ex: scope=\"-2:0\"", line_, column_);
        return false;
      }
      if (end < begin) {
        file_error("Anaphora beginning scope is bigger then the end scope. ( begin=" +
                       std::to_string(begin) + " > end=" + std::to_string(end) + " )",
                   line_, column_);
      }
    } else if (key == "inherit") {
      // Accepted as it stands.
    } else if (key == "relevancy") {
      // Needs three pieces, as in gender:male:0.7. A run of colons counts as one, so a::b:c also
      // passes.
      if (colon_pieces(value).size() != 3) {
        file_error(
            "Anaphora attribute relevancy is not valid. Format: 'key:value:relevancy', Ex: "
            "relevancy=\"gender:male:0.7\"",
            line_, column_);
        return false;
      }
    } else if (key == "required") {
      if (colon_pieces(value).size() != 2) {
        file_error(
            "Anaphora attribute required is not valid. Format: 'key:value', Ex: "
            "relevancy=\"country:USA\"",
            line_, column_);
        return false;
      }
    } else {
      // Code 0, so the mask never drops this warning. An unknown key does not end the loop.
      compiler_warning("Unknown anaphora attribute '" + key + "'", line_, column_, 0);
    }
  }
  // Reached only when no attribute returned false, so an early return leaves a missing concept
  // unreported. The answer stays true either way.
  if (!has_concept) {
    file_error("Anaphora requires a concept attribute. ( concept=\"uri2look4\" )", line_, column_);
  }
  return true;
}

void CheckCaptureGroups::check_filter(std::string const& uri,
                                      AttributeList const& attributes) const {
  bool has_concept = false;
  for (auto const& [key, value] : attributes) {
    if (key == "concept") {
      has_concept = true;
      check_pattern(line_, column_, value);
    } else if (key == "attributes") {
      check_pattern(line_, column_, value);
    }
  }
  // Filter needs concept. The attributes key is optional, and other keys are passed over without a
  // warning.
  if (!has_concept) file_error("Missing 'concept' attribute on the '" + uri + "' function.", line_, column_);
}

void CheckCaptureGroups::check_push_att(std::string const& uri,
                                        AttributeList const& attributes) const {
  bool has_from = false;
  bool has_to = false;
  for (auto const& [key, value] : attributes) {
    if (key == "from") {
      has_from = true;
      check_pattern(line_, column_, value);
    } else if (key == "to") {
      has_to = true;
      check_pattern(line_, column_, value);
    } else if (key == "attributes") {
      check_pattern(line_, column_, value);
    }
  }
  if (!has_from) file_error("Missing 'from' attribute on the '" + uri + "' function.", line_, column_);
  if (!has_to) file_error("Missing 'to' attribute on the '" + uri + "' function.", line_, column_);
}

void check_pattern(int line, int column, std::string const& value) {
  try {
    zek_regex(value);
  } catch (std::exception const& error) {
    // Any std::exception from the compile becomes one error, with its what() text appended to the
    // message.
    file_error("The rule on the given line has a invalid regex expression in the attribute "
               "expression '" +
                   value + "':" + error.what(),
               line, column);
  }
}

}  // namespace detail

// The pass holds the rule position between enter calls, so one pass object serves the whole walk
// of root.
void check_function_attributes(ast::node::Root& root) {
  detail::CheckCaptureGroups pass;
  ast::Visitor<detail::CheckCaptureGroups> const visitor(pass);
  visitor.walk(root);
}

}  // namespace compiler
}  // namespace qor
