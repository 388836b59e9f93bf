// The lexicon statement of DomainParser: its frame, its attribute block and
// its entry list.

#include <algorithm>
#include <string>

#include "compiler/frontend/ast_adapted.h"
#include "compiler/frontend/domain_parser.h"
#include "compiler/frontend/node_actions.h"
#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {

namespace {

using ast::node::Lexicon;
using ast::node::LexiconEntry;

struct ResetInput {
  template <class Context>
  void operator()(qi::unused_type, Context& /*context*/, bool& pass) const {
    pass = reset_lexicon_input_fn();
  }
};

// Where the value of the first attribute `key` is written in `block`, the
// attribute block as read; the block's start when the key has none there.
SourceRange value_of(SourceRange const& block, AttributeList const& attributes,
                     std::string const& key) {
  std::string const& value = get_attribute(attributes, key);
  auto const after_key = std::search(block.begin(), block.end(), key.begin(), key.end());
  if (value.empty() || after_key == block.end()) return block;
  auto const found = std::search(after_key, block.end(), value.begin(), value.end());
  return found == block.end() ? block : SourceRange(found, block.end());
}

// Keeps the block when its input type is known; an unknown one is reported
// at its value.
struct SetInputAttributes {
  template <class Parsed, class Context>
  void operator()(Parsed& parsed, Context& context, bool& pass) const {
    SourceRange const block(boost::fusion::at_c<0>(parsed).begin(),
                            boost::fusion::at_c<2>(parsed).begin());
    AttributeList& attributes = boost::fusion::at_c<1>(parsed);
    auto const [line, column] = get_location(value_of(block, attributes, "input"));
    pass = set_global_lexicon_input_stream_type(attributes, line, column);
    if (pass) node_of(context).attributes = std::move(attributes);
  }
};

// The list rule's own attribute is the list.
struct AppendEntry {
  template <class Context>
  void operator()(LexiconEntry& entry, Context& context, bool& /*pass*/) const {
    node_of(context).push_back(std::move(entry));
  }
};

}  // namespace

void DomainParser::define_lexicon() {
  using qi::lit;

  qr_lexicon_colon_ = lit(':');
  qr_lexicon_open_bracket_ = lit('{');
  qr_statement_end_ = lit(';');
  qr_valid_lexicon_entry_end_ = &(lit(',') | lit('}'));

  qr_lexicon_entry_ = (lexicon_literal_[SetField<&LexiconEntry::text>()] >>
                       -(lit(':') > lexicon_value_[SetField<&LexiconEntry::value>()])) >
                      qr_valid_lexicon_entry_end_;
  qr_lexicon_entries_ =
      -qr_lexicon_entry_[AppendEntry()] >> *(lit(',') >> -qr_lexicon_entry_[AppendEntry()]);

  qr_lexicon_statement_ =
      lit("lexicon") > qr_lexicon_colon_[ResetInput()] >
      -(lit('(') > (qi::raw[qi::eps] >> attributes_ >> qi::raw[qi::eps])[SetInputAttributes()] >
        qr_close_round_bracket_) >
      qr_lexicon_open_bracket_ > qr_lexicon_entries_[SetField<&Lexicon::entries>()] >
      qr_close_curly_bracket_ > lit('=') > assignment_[SetField<&Lexicon::target>()] >
      qr_statement_end_;

  qi::on_success(qr_lexicon_statement_, AnnotationOffset());
  qi::on_success(qr_lexicon_entry_, AnnotationLocation());
}

}  // namespace compiler
}  // namespace qor
