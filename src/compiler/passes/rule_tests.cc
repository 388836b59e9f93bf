/*
 * Runs the tests attached to rules against the domains under test, and checks that every concept a
 * rule refers to is available. StatementDecorators is built once from the blackboard: it loads the
 * test domains and gathers available concept names from their info JSON, recursing into
 * dependencies. For each source, open sets the debug id and collect walks the tree, handing rules
 * to test. test checks the rule's concepts, runs the pending tests in tests_ and clears them.
 * finalize reports the counters, and the analyzer is made lazily on the first run.
 */
#include "compiler/passes/rule_tests.h"

#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/rule_print.h"
#include "compiler/frontend/rule_row.h"
#include "compiler/passes/test_results.h"
#include "foundation/options.h"

namespace qor {
namespace compiler {
namespace {

// Codes for the unknown-concept error and for the error that carries the printed document of a
// failed test.
constexpr std::int64_t kUnknownConceptCode = 2048;
constexpr std::int64_t kDocumentCode = 512;

// Empty when the blackboard has no options, which leaves the analyzer with an empty language.
std::string compile_language(Blackboard const& context) {
  return context.options ? context.options->get("language") : std::string();
}

// Reads info["dom"]["dom_filename"]; a missing or mistyped level at any depth yields an empty
// string.
std::string domain_file_name(nlohmann::json const& info) {
  auto const dom = info.find("dom");
  if (dom == info.end() || !dom->is_object()) return {};
  auto const name = dom->find("dom_filename");
  return name != dom->end() && name->is_string() ? name->get<std::string>() : std::string();
}

// Adds the strings of `object`[`key`] to `out`.
void add_strings(nlohmann::json const& object, char const* key, std::set<std::string>& out) {
  // Non-objects, missing keys, non-arrays and non-string items are passed over rather than thrown
  // on.
  if (!object.is_object()) return;
  auto const list = object.find(key);
  if (list == object.end() || !list->is_array()) return;
  for (auto const& item : *list) {
    if (item.is_string()) out.insert(item.get<std::string>());
  }
}

std::string printed_document(Blackboard const& context,
                             zentak::analyzer::Results::Document const& document) {
  std::ostringstream out;
  // "tag_output" is false when absent; when true it chooses the rich annotation printer.
  if (context.options && context.options->get_bool("tag_output", false)) {
    zentak::common::AnnotationRichPrinter printer(out, true);
    printer.visit_all(document);
  } else {
    zentak::common::AnnotationPrinter printer(out, true);
    printer.visit_all(document);
  }
  return out.str();
}

}  // namespace

bool RuleConceptsVisitor::enter(ast::node::RuleConcept const& concept_ref) {
  concepts.emplace(concept_ref.uri, &concept_ref);
  return true;
}

zentak::analyzer::Analyzer make_analyzer(Blackboard const& context) {
  std::string language = compile_language(context);
  if (language == "generic") language = "english";
  zentak::engine::Engine const engine({{"language", "auto"}});
  return zentak::analyzer::Analyzer(engine, {{"language", language},
                                             {"dbg", "rule_info"},
                                             {"initial_lower_casing", "false"},
                                             {"annotation_filter", "__compiler__"}});
}

std::vector<zentak::domain::Domain> make_test_domain_collection(Blackboard& context) {
  // The domain file being built is appended last, after the test domains already on the
  // blackboard, and it is appended even when there is no engine.
  context.test_domains.push_back(context.domain_file);
  if (!context.engine) return {};
  return qor::make_domain_collection(*context.engine, context.test_domains,
                                     {{"annotation_filter", ".*"}});
}

void add_available(Blackboard const& context, zentak::domain::Domain const& domain,
                   std::set<std::string>& seen, std::set<std::string>& available) {
  qor_exception error = zentak::common::fresh_record();
  char const* const text = qor_api_domain_info(domain.handle(), &error);
  zentak::common::handle_exception(error);
  // Parsing without exceptions gives a discarded value on malformed JSON, which fails is_object
  // and adds nothing.
  auto const info = nlohmann::json::parse(text, nullptr, false);
  if (!info.is_object()) return;
  // A domain whose file name is already in seen is skipped, which ends dependency cycles. Domains
  // without a file name all share the empty name, so only the first of them is read.
  if (!seen.insert(domain_file_name(info)).second) return;
  if (auto const dom = info.find("dom"); dom != info.end()) add_strings(*dom, "concepts", available);
  auto const dom_info = info.find("dom_info");
  if (dom_info == info.end()) return;
  add_strings(*dom_info, "imports", available);
  auto const dependencies = dom_info->find("dependencies");
  if (!dom_info->is_object() || dependencies == dom_info->end() || !dependencies->is_array()) {
    return;
  }
  for (auto const& name : *dependencies) {
    // Each dependency is loaded by name with the blackboard's engine and read recursively, sharing
    // seen and available with its parent.
    if (!name.is_string() || !context.engine) continue;
    std::string const domain_name = name.get<std::string>();
    zentak::domain::Domain const dependency(
        zentak::domain::wrapper_qor_api_load_domain(*context.engine, domain_name, {}),
        {{"name", domain_name}}, *context.engine);
    add_available(context, dependency, seen, available);
  }
}

std::set<std::string> make_available_concept(Blackboard const& context,
                                             std::vector<zentak::domain::Domain> const& domains) {
  // "Sentence" is always available, whatever the domains declare.
  std::set<std::string> available{"Sentence"};
  std::set<std::string> seen;
  for (auto const& domain : domains) add_available(context, domain, seen, available);
  return available;
}

// Member order matters here: domains_ is declared before available_, so the domain collection
// exists when the concepts are gathered from it.
StatementDecorators::StatementDecorators(Blackboard& context)
    : context_(context),
      domains_(make_test_domain_collection(context)),
      available_(make_available_concept(context, domains_)) {}

void StatementDecorators::open(std::string const& path) { debug_id_ = get_debug_id(path); }

void StatementDecorators::collect(ast::node::Root const& root) {
  // tests_ is shared with the visitor, and the lambda routes rules to test, which runs and then
  // clears whatever tests_ holds at that point.
  StatementDecoratorsVisitor visitor(
      tests_, [this](ast::node::Rule const& rule) { test(rule); }, context_.language);
  visitor.walk(root);
}

void StatementDecorators::close(std::string const& /*path*/) {}

void StatementDecorators::finalize() {
  application_note("TestResult: " + std::to_string(counter("all")) + " rules, " +
                   std::to_string(counter("tested")) + " tests, " +
                   std::to_string(counter("failed")) + " failed");
}

// find is used instead of operator[], which keeps the method const and leaves counters_ unchanged
// for unknown keys.
std::int32_t StatementDecorators::counter(std::string const& key) const {
  auto const found = counters_.find(key);
  return found == counters_.end() ? 0 : found->second;
}

void StatementDecorators::check_concpet_dependencies(ast::node::Rule const& rule) {
  RuleConceptsVisitor references;
  ast::Visitor<RuleConceptsVisitor>{references}(rule);
  for (auto const& [uri, reference] : references.concepts) {
    if (available_.count(uri) != 0) continue;
    // The map holds one reference per URI, so each missing concept is reported once, at its first
    // reference, with the source position used as the line.
    compiler_error(" Concept '" + uri +
                       "' is not found in project or in the dependencies of the project or you "
                       "meant '" +
                       uri + "' to be a literal or a stem.",
                   static_cast<std::int32_t>(reference->location.position()), reference->column,
                   "", kUnknownConceptCode);
  }
}

void StatementDecorators::test(ast::node::Rule const& rule) {
  std::string const location = debug_id_ + ":" + std::to_string(rule.line);
  check_concpet_dependencies(rule);
  for (auto& test_case : tests_) {
    // A test is skipped only when both the test and the blackboard name a language and the two
    // differ; an empty language on either side lets it run.
    if (!test_case.language.empty() && !context_.language.empty() &&
        test_case.language != context_.language) {
      compiler_note("Skipping test for given language.", test_case.line, test_case.column, 0);
      continue;
    }
    if (run(rule, location, test_case)) ++counters_["failed"];
  }
  // Tests belong to the rule that follows them and never carry over to the next rule. Rules
  // without tests still count in "all".
  tests_.clear();
  ++counters_["all"];
}

bool StatementDecorators::run(ast::node::Rule const& rule, std::string const& location,
                              TestCase& test_case) {
  // The analyzer is made on first use, so a compile that never runs a test never builds one.
  if (!analyzer_) analyzer_.emplace(make_analyzer(context_));
  auto results = (*analyzer_)(test_case.sentence);
  // The sentence is analysed, then passed through each test domain in order, with the domain being
  // built applied last.
  for (auto const& domain : domains_) results = domain(results);
  auto const& document = *results.parse_results(true);
  CollectConcepts found;
  found.visit_all(document);

  std::string const& target = rule.body.target.uri();
  // A test with no expectations expects the whole sentence to match the rule's target.
  if (test_case.expected.empty()) test_case.expected.emplace_back(test_case.sentence, target);
  set_default_uri(test_case.expected, target);

  bool failed = check_for_not_expected_results(rule, test_case.not_expected, found);
  collect_results(rule, location, test_case.expected, found);
  collect_results(rule, "", test_case.dependencies, found);
  // A not-expected match or an error in the expectations fails the test, and dependency errors
  // fail it independently.
  if (!failed) failed = check_for_errors(test_case.expected);
  if (check_for_errors(test_case.dependencies)) failed = true;
  ++counters_["tested"];
  LOG_TEST_RESULTS(context_, failed, location, test_case);
  // A passing test files nothing; a failing one files the printed rule, then the annotated
  // document.
  if (!failed) return false;

  std::ostringstream display;
  ast_print(display, rule);
  compiler_error("  @match(failed): rule:" + display.str(), test_case.line, test_case.column, "",
                 0);
  compiler_error("\n  " + printed_document(context_, document), test_case.line,
                 test_case.column, "", kDocumentCode);
  return true;
}

std::shared_ptr<DomainBuilderInterface> get_visitor_statement_decorator(Blackboard& context) {
  return std::make_shared<StatementDecorators>(context);
}

}  // namespace compiler
}  // namespace qor
