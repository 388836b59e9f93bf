// The id tables of a build as the result store numbers them, for tests of
// the id passes and of transducer generation: per table (tokens by identity
// string, concepts by uri, captures by target uri) a new key gets the
// number of keys held plus `first` (1 in a build), a known key its number,
// and a capture's id is the concept id of its uri. Tables may be filled
// beforehand, as a build loads the tables of the one before.
//
//   zentak_test::RuleIdDouble ids;
//   qor::compiler::collect_ids(ids, r);
//   qor::compiler::assign_ids(ids, r);

#ifndef ZENTAK_TESTS_SUPPORT_RULE_ID_DOUBLE_H_
#define ZENTAK_TESTS_SUPPORT_RULE_ID_DOUBLE_H_

#include <cstdint>
#include <map>
#include <string>

#include "compiler/builder/rule_ids.h"
#include "compiler/frontend/rule_print.h"

namespace zentak_test {

class RuleIdDouble : public qor::compiler::RuleIdStore {
 public:
  using Table = std::map<std::string, std::uint64_t>;

  explicit RuleIdDouble(std::uint64_t first = 1) : first_(first) {}

  std::uint64_t add_token(qor::compiler::ast::node::RuleToken const& token) override {
    return add(tokens, qor::compiler::make_id(token));
  }
  std::uint64_t add_concept(qor::compiler::ast::node::RuleConcept const& concept_ref) override {
    return add(concepts, concept_ref.uri);
  }
  std::uint64_t add_capture(qor::compiler::ast::node::RuleCapture const& capture) override {
    add(captures, capture.target.uri());
    return add(concepts, capture.target.uri());
  }

  // std::out_of_range for a key never registered.
  std::uint64_t get_id(qor::compiler::ast::node::RuleToken const& token) const override {
    return tokens.at(qor::compiler::make_id(token));
  }
  std::uint64_t get_id(qor::compiler::ast::node::RuleConcept const& concept_ref) const override {
    return concepts.at(concept_ref.uri);
  }
  std::uint64_t get_id(qor::compiler::ast::node::RuleCapture const& capture) const override {
    return concepts.at(capture.target.uri());
  }

  Table tokens;
  Table concepts;
  Table captures;

 private:
  std::uint64_t add(Table& table, std::string const& key) {
    return table.emplace(key, table.size() + first_).first->second;
  }

  std::uint64_t first_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_RULE_ID_DOUBLE_H_
