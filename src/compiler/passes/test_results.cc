/*
 * Judges one rule test once its sentence has been analysed. CollectConcepts gathers each found
 * concept with the token text it covers. set_default_uri fills blank expected URIs, and
 * collect_results and check_for_not_expected_results mark hits and store remarks on the items.
 * LOG_TEST_RESULTS then files the verdict and those remarks. The items carry found flags and
 * messages from one call to the next, so marking has to come before logging.
 */
#include "compiler/passes/test_results.h"

#include <cctype>

#include "compiler/frontend/diagnostics.h"
#include "foundation/string_utils.h"

namespace qor {
namespace compiler {
namespace {

using zentak::common::Annotation;
using zentak::common::Concept;
using zentak::common::Sentence;
using zentak::common::Token;

constexpr std::int64_t kPassedCode = 1024;
constexpr std::int64_t kFailedCode = 512;
constexpr char kFilter[] = "zek::filter";

bool is_trimmed_byte(char c) {
  auto const byte = static_cast<unsigned char>(c);
  return byte == 0x20 || byte <= 0x0D;
}

// Trims the covered text and drops every white-space character for the identifier: " New  York "
// gives text "New  York" and identifier "NewYork".
TokenData token_data(std::string text) {
  std::size_t end = text.size();
  while (end > 0 && is_trimmed_byte(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && is_trimmed_byte(text[begin])) ++begin;
  TokenData data{text.substr(begin, end - begin), {}};
  for (char c : data.text) {
    if (!std::isspace(static_cast<unsigned char>(c))) data.identifier.push_back(c);
  }
  return data;
}

// True when `value` names the rule at `location`: it ends with it, and the
// match starts at the value's start or after a "/", so that a file whose
// path merely ends like the tested one does not count.
bool names_rule(std::string const& value, std::string const& location) {
  if (!string::ends_with(value, location)) return false;
  // ends_with was checked first, so this cannot underflow. For location "a.qor:12", "lib/a.qor:12"
  // counts and "lib/ba.qor:12" does not.
  auto const start = value.size() - location.size();
  return start == 0 || value[start - 1] == '/';
}

bool uri_matches(std::string const& found, std::string const& expected) {
  return found == expected || (expected == kFilter && string::starts_with(found, kFilter));
}

std::string item_line(char const* keyword, ExpectedResult const& item) {
  return std::string("  @") + keyword + status_msg(item.found) + ": { " + item.text + " } = " +
         item.uri + ";";
}

}  // namespace

void CollectConcepts::visit_all(zentak::common::RawPtrList<Annotation> const& sentences) {
  for (Annotation const& annotation : sentences) {
    // Top-level annotations that are not sentences are skipped.
    if (auto const* sentence = dynamic_cast<Sentence const*>(&annotation)) {
      visit_sentence(*sentence);
    }
  }
}

void CollectConcepts::visit_sentence(Sentence const& sentence) {
  // Members are copied into a vector so the text scan can index forward from any concept.
  std::vector<Annotation const*> members;
  for (Annotation const& annotation : sentence.members) members.push_back(&annotation);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (auto const* nested = dynamic_cast<Sentence const*>(members[i])) {
      visit_sentence(*nested);
      continue;
    }
    auto const* found = dynamic_cast<Concept const*>(members[i]);
    // Members that are not concepts, and the "Sentence" concept itself, are skipped.
    if (found == nullptr || found->uri == "Sentence") continue;
    std::string text;
    // Joins with single spaces the literals of the tokens from the concept's position onward, and
    // stops at the first token whose end reaches the concept's end; if none reaches it, the text
    // runs to the end of the sentence.
    for (std::size_t j = i; j < members.size(); ++j) {
      auto const* token = dynamic_cast<Token const*>(members[j]);
      if (token == nullptr) continue;
      if (!text.empty()) text += ' ';
      text += token->literal;
      if (token->end >= found->end) break;
    }
    concepts_.emplace_back(*found, token_data(std::move(text)));
  }
}

void set_default_uri(std::vector<ExpectedResult>& items, std::string const& uri) {
  for (auto& item : items) {
    if (item.uri.empty()) item.uri = uri;
  }
}

bool check_for_not_expected_results(ast::node::Rule const& /*rule*/,
                                    std::vector<NotExpectedResult>& items,
                                    CollectConcepts const& found) {
  for (auto& item : items) {
    for (auto const& [concept_found, data] : found.concepts()) {
      // The return leaves both loops, so later items get no message even if they are also found.
      if (concept_found.uri != item.uri) continue;
      item.messages.push_back(std::string("  @not_expected") + status_msg(false) +
                              "found : " + concept_found.uri + ";");
      return true;
    }
  }
  return false;
}

void collect_results(ast::node::Rule const& /*rule*/, std::string const& location,
                     std::vector<ExpectedResult>& items, CollectConcepts const& found) {
  // With no concepts nothing is marked and no remark is added, so every item stays unfound.
  if (found.concepts().empty()) return;
  for (auto& item : items) {
    for (auto const& [candidate, data] : found.concepts()) {
      if (!uri_matches(candidate.uri, item.uri)) continue;
      // Same URI but a different covered text: the item gets a remark and the search goes on with
      // the next concept.
      if (data.identifier != item.identifier) {
        item.messages.push_back("  @match(warning): rule matches also '" + data.text + "' as '" +
                                item.uri + "'.");
        continue;
      }
      // Without a location or attributes, the concept settles the item with no check of its
      // producer.
      if (location.empty() || candidate.attributes.empty()) {
        item.found = true;
        break;
      }
      bool has_rule = false;
      // Every "_rule" attribute is examined, so one that names this rule marks the item while the
      // others still add overlap remarks.
      for (auto const& [key, value] : candidate.attributes) {
        if (key != "_rule") continue;
        has_rule = true;
        if (names_rule(value, location)) {
          item.found = true;
        } else {
          item.messages.push_back("    Found overlapping rule : " + value);
        }
      }
      // A concept that names no producing rule (a lexicon's) settles the
      // item like one without attributes does.
      if (!has_rule) item.found = true;
      // Reached only while the item is still unfound. It lists the "_rule" values, each followed
      // by a comma, e.g. "[x.qor:3,]".
      if (item.found) break;
      std::string producers = "    Rule matches but from rule : [";
      for (auto const& [key, value] : candidate.attributes) {
        if (key == "_rule") producers += value + ",";
      }
      item.messages.push_back(producers + "]");
    }
  }
}

bool check_for_errors(std::vector<ExpectedResult> const& items) {
  for (auto const& item : items) {
    // An empty list counts as no errors.
    if (!item.found) return true;
  }
  return false;
}

char const* status_msg(bool ok) { return ok ? "(ok)" : "(failed)"; }

void add_test_diagnostics(TestCase const& test, ExpectedResult const& item) {
  for (auto const& message : item.messages) {
    compiler_warning(message, test.line, test.column, kFailedCode);
  }
}

void LOG_TEST_RESULTS(Blackboard const& /*context*/, bool failed,
                      std::string const& /*location*/, TestCase const& test) {
  auto const file = [&](std::string const& message) {
    // One verdict sets the kind of every line: all errors when the test failed, all notes when it
    // passed.
    if (failed) {
      compiler_error(message, test.line, test.column, "", kFailedCode);
    } else {
      compiler_note(message, test.line, test.column, kPassedCode);
    }
  };
  file(std::string("@test") + status_msg(!failed) + ": " + test.sentence);
  for (auto const& item : test.dependencies) {
    file(item_line("dependency", item));
    // The item's remarks follow its line as warnings, whatever the verdict.
    add_test_diagnostics(test, item);
  }
  for (auto const& item : test.expected) {
    file(item_line("expected", item));
    add_test_diagnostics(test, item);
  }
  for (auto const& item : test.not_expected) {
    // A passed test reports each not-expected URI as filtered. A failed one files only the stored
    // messages, so not-expected items that never matched print nothing.
    if (!failed) {
      file(std::string("  @not_expected") + status_msg(true) + ": " + item.uri +
           "; has been filterd.");
    } else {
      for (auto const& message : item.messages) file(message);
    }
  }
}

}  // namespace compiler
}  // namespace qor
