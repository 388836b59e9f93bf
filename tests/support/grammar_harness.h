// Runs one grammar rule over a text the way the statement grammar would: on
// a fresh compiler blackboard (source "a.zek") bound with reset, with the
// Skipper, inside a wrapper rule that has a fail handler of its own. An
// exception that leaves the parse passes through, the blackboard unbound.
// Grammar test units only (includes Boost.Spirit Qi).
//
//   auto const run = zentak_test::run_rule<std::string>(grammar.start, "abc");
//
// `configure`, when given, sets up the blackboard before the parse (strict
// mode, plugin calls).

#ifndef ZENTAK_TESTS_SUPPORT_GRAMMAR_HARNESS_H_
#define ZENTAK_TESTS_SUPPORT_GRAMMAR_HARNESS_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/grammar_support.h"

namespace zentak_test {

template <class Attribute>
struct GrammarRun {
  Attribute attribute{};
  bool matched = false;
  // Byte offset where the parse stopped.
  std::size_t stop = 0;
  std::vector<qor::compiler::DiagnosticsInfo> diagnostics;
};

// `Attribute` is the start rule's attribute, qi::unused_type for none.
template <class Attribute, class Start>
GrammarRun<Attribute> run_rule(
    Start const& start, std::string const& text,
    std::function<void(qor::compiler::Blackboard&)> const& configure = nullptr) {
  using qor::compiler::SourceIterator;
  namespace qi = qor::compiler::qi;
  auto const blackboard = std::make_shared<qor::compiler::Blackboard>();
  blackboard->set_source_filename("a.zek");
  if (configure) configure(*blackboard);
  SourceIterator first(text.begin());
  SourceIterator const last(text.end());
  qor::compiler::get_ctx().reset(first, blackboard.get(), nullptr);
  // Unbinds the blackboard also when an action's exception leaves the parse.
  struct Unbind {
    ~Unbind() { qor::compiler::get_ctx().set_blackboard(nullptr); }
  } const unbind;

  qi::rule<SourceIterator, Attribute(), qor::compiler::Skipper> wrapper;
  wrapper %= start;
  wrapper.name("grammar_harness");
  qor::compiler::attach_fail_handler(wrapper);
  qor::compiler::Skipper const skipper;

  GrammarRun<Attribute> run;
  if constexpr (std::is_same_v<Attribute, qi::unused_type>) {
    run.matched = qi::phrase_parse(first, last, wrapper, skipper);
  } else {
    run.matched = qi::phrase_parse(first, last, wrapper, skipper, run.attribute);
  }
  run.stop = static_cast<std::size_t>(first.base() - text.begin());
  auto const& sinks = blackboard->error_info->sinks;
  if (auto const found = sinks.find("a.zek"); found != sinks.end()) run.diagnostics = found->second;
  return run;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_GRAMMAR_HARNESS_H_
