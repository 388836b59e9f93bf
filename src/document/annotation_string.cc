#include "document/annotation_string.h"

#include "document/token_predicates.h"
#include "document/visitor.h"
#include "foundation/name_forms.h"
#include "foundation/pos_table.h"
#include "foundation/text_cleanup.h"

namespace qor {
namespace {

// Spacing policies: what goes before a token's contribution. `state` is the
// end offset of the previous token rendered, -1 before the first.
struct DefaultSpacingPolicy {
  static void apply(std::int64_t& state, Token const* token, std::string& out) {
    if (state != -1) out += ' ';
    state = token->end_offset;
  }
};

// One space where the document has anything between two rendered tokens.
struct RealSpacingPolicy {
  static void apply(std::int64_t& state, Token const* token, std::string& out) {
    if (state != -1 && state != token->begin_offset) out += ' ';
    state = token->end_offset;
  }
};

struct NoSpacingPolicy {
  static void apply(std::int64_t&, Token const*, std::string&) {}
};

// Renders the tokens of a range into one string; Derived::on_token decides
// what each token contributes and hands it to append().
template <typename Derived, typename Spacing>
class RangeStringBuilder : public Visitor<Derived> {
 public:
  std::string render(RawPtrIterator first, RawPtrIterator const& last) {
    for (; first != last; ++first) this->visit(first.get());
    return std::move(out_);
  }

 protected:
  void append(Token const* token, std::string const& text) {
    Spacing::apply(state_, token, out_);
    out_ += text;
  }

 private:
  std::string out_;
  std::int64_t state_ = -1;
};

class visit_literal_string : public RangeStringBuilder<visit_literal_string, DefaultSpacingPolicy> {
 public:
  void on_token(Token const* token) { append(token, token->literal); }
};

class visit_canonical_string
    : public RangeStringBuilder<visit_canonical_string, RealSpacingPolicy> {
 public:
  void on_token(Token const* token) {
    // A lone hyphen joins words ("New-York"); a token that only starts with
    // one ("-5") is a word of its own and stays.
    if (token->literal == "-") return;
    append(token, canonical_form(token));
  }

 private:
  static std::string const& canonical_form(Token const* token) {
    if (token->morph_data.empty() || has_property(*token, "guess")) return token->literal;
    static unsigned const kProperName = language::pos_table::get_root_pos_id("Prop");
    static std::string const kGenitiveName("Prop-Gen");
    bool const marked_name = has_pos(token, kProperName) &&
                             (has_property(*token, "gen") || has_property(*token, "giv") ||
                              has_property(*token, "fam"));
    if (marked_name || has_pos(token, kGenitiveName)) {
      return token->morph_data.front().stem;
    }
    return token->literal;
  }
};

class visit_pos_string : public RangeStringBuilder<visit_pos_string, NoSpacingPolicy> {
 public:
  void on_token(Token const* token) {
    if (token->morph_data.empty()) return;
    std::string const& pos = token->morph_data.front().pos;
    append(token, pos.substr(0, pos.find('-')));
  }
};

bool is_trimmed(char c) { return static_cast<unsigned char>(c) <= 0x0D || c == ' '; }

std::string trim(std::string text) {
  std::size_t end = text.size();
  while (end > 0 && is_trimmed(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && is_trimmed(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

// A concept's range: the concept up to its end marker. The iterators only
// read through the pointer they hold.
RawPtrIterator range_begin(Concept const* c) { return RawPtrIterator(const_cast<Concept*>(c)); }
RawPtrIterator range_end(Concept const* c) { return RawPtrIterator(c->end_annotation); }

}  // namespace

std::string get_annotation_string(RawPtrIterator const& first, RawPtrIterator const& last) {
  return trim(visit_literal_string().render(first, last));
}

std::string get_annotation_real_string(RawPtrIterator const& first, RawPtrIterator const& last) {
  return trim(visit_canonical_string().render(first, last));
}

std::string get_canonical(Concept const* c) {
  std::string const& canonical = c->get_attribute("canonical");
  if (!canonical.empty()) return canonical;
  return get_annotation_string(range_begin(c), range_end(c));
}

std::string get_person_canonical(Concept const* c) {
  std::string const& canonical = c->get_attribute("canonical");
  if (!canonical.empty()) return canonical;
  return string::camel_case_word(get_annotation_real_string(range_begin(c), range_end(c)), ' ');
}

std::string get_pos_sequence(Concept const* c) {
  return visit_pos_string().render(range_begin(c), range_end(c));
}

std::string cleanup_input(std::string const& text) { return string::cleanup_input(text); }

std::map<uint32_t, uint32_t> const& qor_input_converter = string::qor_input_converter;

}  // namespace qor
