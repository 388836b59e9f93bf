// Lexicon input normalisation: the entries of a lexicon are brought into the
// form of the text stream its "input" attribute names, so that they meet the
// document's text as the runtime renders that stream.
//
//   input stream                           entry becomes           warning
//   normalized_literal, normalized_stem,   cleanup_normalized_     when spaced dashes
//   normalized_lemma                       entry of it             were removed (code 128)
//   component, head                        lowercase_word of it    never
//   anything else, or no "input"           left as written         never
//
// Raw entries ("""...""") are always left as written. The pass runs in two
// halves around the stem analytics, which look at both texts of an entry:
//
//   input_stream::visit(blackboard, root);   // fills entry.normalized
//   ...                                      // stem analytics
//   input_stream::apply(blackboard, root);   // entry.text = *entry.normalized
//
// Warnings go to the blackboard bound to the calling thread, under its
// current source.

#ifndef ZENTAK_COMPILER_PASSES_INPUT_STREAM_H_
#define ZENTAK_COMPILER_PASSES_INPUT_STREAM_H_

#include <cstdint>
#include <string>

#include <boost/variant/static_visitor.hpp>

#include "compiler/frontend/ast.h"
#include "foundation/text_stream_type.h"

namespace qor {
namespace compiler {

class Blackboard;

namespace input_stream {

// The streams whose entries are normalised (2, 3) and lower-cased (4, 5).
bool to_normalize_casing(text_stream_type type);
bool to_lower_casing(text_stream_type type);

// The stream named by the first "input" attribute of `lexicon`; no_stream
// when it has none or names no stream.
text_stream_type lexicon_stream_type(ast::node::Lexicon const& lexicon);

// Files the warning "lexicon entry '<entry>' has been normalized to
// '<normalized>'" at `line` and `column`, code 128.
void compiler_warning_different_normalization(std::string const& entry,
                                              std::string const& normalized, std::int32_t line,
                                              std::int32_t column);

// Computes and stores the normalised text of every entry that is not raw,
// in the lexicons of the normalised and the lower-cased streams, replacing
// one stored before, and files the normalisation warnings.
// `blackboard` is the one bound to the calling thread.
void visit(Blackboard& blackboard, ast::node::Root& root);

// Replaces the text of every entry that holds a normalised text by it, in
// the lexicons of the same streams.
void apply(Blackboard& blackboard, ast::node::Root& root);

// The statement walk of `visit`: lexicons at any depth of namespaces and
// chains; every other statement is passed over. The two fields describe the
// lexicon being visited. Diagnostics go to the blackboard bound to the
// thread, so neither walk holds one.
class InputStreamVistor : public boost::static_visitor<void> {
 public:

  void operator()(ast::node::Lexicon& lexicon);
  void operator()(ast::node::Namespace& name_space);
  void operator()(ast::node::PriorityGroup& group);
  template <typename Other>
  void operator()(Other& /*statement*/) {}

  void walk(ast::node::Statements& statements);

 private:
  bool normalized_ = false;
  text_stream_type input_stream_type_ = no_stream;
};

// The statement walk of `apply`.
class ApplyNormalization : public boost::static_visitor<void> {
 public:

  void operator()(ast::node::Lexicon& lexicon);
  void operator()(ast::node::Namespace& name_space);
  void operator()(ast::node::PriorityGroup& group);
  template <typename Other>
  void operator()(Other& /*statement*/) {}

  void walk(ast::node::Statements& statements);

};

}  // namespace input_stream
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_INPUT_STREAM_H_
