// What every grammar unit of the rule language shares: the skipper, the fail
// handler that reports a failed expectation through the thread's error
// handler, and the success handlers that record source positions in the
// syntax tree. Includes Boost.Spirit Qi: grammar units only.
//
// A rule that reports errors is named, gets its message registered in the
// thread's message map (get_parser_diagnostics) by its grammar's
// constructor, and gets attach_fail_handler. A failed expectation inside it
// is then filed (error_handler.h) and the rule fails as if it had not
// matched, leaving the position where it began; parsing continues at the
// enclosing level. Other exceptions pass through.

#ifndef ZENTAK_COMPILER_FRONTEND_GRAMMAR_SUPPORT_H_
#define ZENTAK_COMPILER_FRONTEND_GRAMMAR_SUPPORT_H_

#include <cstdint>
#include <string>
#include <utility>

#include <boost/fusion/include/at_c.hpp>
#include <boost/spirit/include/qi.hpp>

#include "compiler/frontend/error_handler.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/parser_messages.h"
#include "compiler/frontend/source_iterator.h"
#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {

namespace qi = boost::spirit::qi;

// Passes over one white-space byte (0x09-0x0D, 0x20, 0x85, 0xA0, tested byte
// by byte, so a UTF-8 no-break space is not one), a block comment (no
// nesting; an unterminated one is not skipped) or a line comment with its
// line end (a last line without one is not skipped).
class Skipper : public qi::grammar<SourceIterator> {
 public:
  Skipper();

 private:
  qi::rule<SourceIterator> skip_;
};

// Run in place of a rule's parser when an expectation inside it fails.
class FailHandler {
 public:
  // Keeps a copy of the name: renaming the rule later does not change the
  // reports.
  FailHandler(parser::ErrorHandlerImpl const& handler, Diagnostics const& messages,
              std::string rule_name)
      : handler_(handler), messages_(messages), rule_name_(std::move(rule_name)) {}

  // `args` are the rule's start, the end of the text, the failure position
  // and the expected item.
  template <class Args, class Context>
  void operator()(Args const& args, Context& /*context*/,
                  qi::error_handler_result& /*result*/) const {
    handler_(messages_, rule_name_, boost::fusion::at_c<0>(args), boost::fusion::at_c<1>(args),
             boost::fusion::at_c<2>(args), boost::fusion::at_c<3>(args));
  }

 private:
  parser::ErrorHandlerImpl const& handler_;
  Diagnostics const& messages_;
  std::string rule_name_;
};

// Binds the calling thread's handler and message map to `rule` under its
// current name.
template <class Rule>
void attach_fail_handler(Rule& rule) {
  qi::on_error<qi::fail>(rule, FailHandler(get_error_handler(), get_parser_diagnostics(),
                                           rule.name()));
}

// Reads a bracketed construct: the literal text `open` (after the
// skipper's pre-skip), then `subject` (a rule), inside a NestingLevel opened
// at the bracket. Fails, consuming nothing, when either part fails. Use
// nested() to build it in a grammar expression.
template <class Subject>
class Nested : public qi::primitive_parser<Nested<Subject>> {
 public:
  template <class Context, class Iterator>
  struct attribute {
    using type = typename Subject::attr_type;
  };

  Nested(char const* open, Subject const& subject) : open_(open), subject_(&subject) {}

  template <class Iterator, class Context, class SkipperType, class Attribute>
  bool parse(Iterator& first, Iterator const& last, Context& context, SkipperType const& skipper,
             Attribute& attribute) const {
    qi::skip_over(first, last, skipper);
    Iterator position = first;
    for (char const* c = open_; *c != '\0'; ++c, ++position) {
      if (position == last || *position != *c) return false;
    }
    NestingLevel const level(first);
    if (!subject_->parse(position, last, context, skipper, attribute)) return false;
    first = position;
    return true;
  }

  template <class Context>
  boost::spirit::info what(Context& /*context*/) const {
    return boost::spirit::info("nested", std::string(open_));
  }

 private:
  char const* open_;
  Subject const* subject_;
};

// `open` must outlive the parser (a literal); `subject` too.
template <class Subject>
Nested<Subject> nested(char const* open, Subject const& subject) {
  return Nested<Subject>(open, subject);
}

// Success handlers (qi::on_success): after the rule matched, the grammar
// library has passed the skipper over its start, so the recorded position is
// the first character of the node's own text. AnnotationLocation sets the
// attribute's `location`, AnnotationOffset its `line`; both set its `column`.
struct AnnotationLocation {
  template <class Args, class Context>
  void operator()(Args const& args, Context& context) const {
    auto& node = boost::fusion::at_c<0>(context.attributes);
    node.location = boost::fusion::at_c<0>(args);
    node.column = source_column(node.location);
  }
};

struct AnnotationOffset {
  template <class Args, class Context>
  void operator()(Args const& args, Context& context) const {
    auto& node = boost::fusion::at_c<0>(context.attributes);
    node.line = static_cast<std::int32_t>(boost::fusion::at_c<0>(args).position());
    node.column = source_column(boost::fusion::at_c<0>(args));
  }
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_GRAMMAR_SUPPORT_H_
