// A rule whose pre-filter asks for one label of the sentence and that has no
// matcher: enough to drive a rule cluster's working and candidate lists.

#ifndef ZENTAK_TESTS_SUPPORT_LABEL_RULE_H_
#define ZENTAK_TESTS_SUPPORT_LABEL_RULE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "document/annotation.h"
#include "matching/rule_cluster.h"

namespace zentak_test {

class LabelRule : public qor::RuleInterface {
 public:
  LabelRule(std::string id, std::uint32_t label) : id_(std::move(id)), label_(label) {}

  std::string const& id() const override { return id_; }
  std::string const& attribute(std::string const&) const override { return id_; }
  bool is_candidate(qor::Sentence const* sentence) const override {
    return sentence->encoded_ids.count(label_) != 0;
  }
  std::shared_ptr<qor::matcher::MatcherInterface> get_matcher() override { return nullptr; }
  std::shared_ptr<qor::afst::AFst> bitset_fsm() const override { return nullptr; }

 private:
  std::string id_;
  std::uint32_t label_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_LABEL_RULE_H_
