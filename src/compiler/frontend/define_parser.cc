/*
 * The define-scan grammar. At each position the variable grammar is tried first, and a define it
 * reads is appended to the Root; otherwise one character is consumed.
 */
#include "compiler/frontend/define_parser.h"

#include "compiler/frontend/ast_adapted.h"

namespace qor {
namespace compiler {

namespace {

struct AppendDefine {
  template <class Context>
  void operator()(ast::node::Variable const& define, Context& context, bool& /*pass*/) const {
    boost::fusion::at_c<0>(context.attributes).statements.emplace_back(define);
  }
};

}  // namespace

DefineParser::DefineParser()
    : DefineParser::base_type(duriviroz_, "define_duriviroz"), variable_(true) {
  duriviroz_ = +(variable_[AppendDefine()] | qi::char_);
  duriviroz_.name("duriviroz");
}

}  // namespace compiler
}  // namespace qor
