/*
 * Walks a document's annotation tree once. Each token goes to the domain's token encoder, each
 * concept with a known name receives its domain id, and sentences collect those concept ids in
 * encoded_ids. DispatchVisitor records the current sentence as it descends, so tokens and concepts
 * found inside are tied to it.
 */
#include "matching/encode_stream.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "domain/domain_facade.h"
#include "format/label_kinds.h"
#include "matching/token_encoder.h"

namespace qor {
namespace {

// Hands each annotation of a document to the encoder of its kind.
class DispatchVisitor {
 public:
  // Either may be null: that kind is then left alone.
  DispatchVisitor(idstrm::TokenEncoder* tokens,
                  std::map<std::string, std::uint32_t> const* concepts)
      : tokens_(tokens), concepts_(concepts) {}

  void visit(zentak::common::RawPtrList<Annotation>& annotations) {
    for (Annotation& annotation : annotations) {
      switch (annotation.type) {
        case Annotation::kSentence: {
          auto& sentence = static_cast<Sentence&>(annotation);
          sentence_ = &sentence;
          visit(sentence.annotations);
          break;
        }
        case Annotation::kConcept:
          if (concepts_ != nullptr) encode(static_cast<Concept&>(annotation));
          break;
        case Annotation::kToken:
          if (tokens_ != nullptr) tokens_->encode(static_cast<Token&>(annotation), sentence_);
          break;
        default:
          break;
      }
    }
  }

 private:
  void encode(Concept& concept) {
    auto const found = concepts_->find(concept.uri);
    if (found == concepts_->end()) return;
    concept.push(found->second);
    // A concept found before any sentence gets its id but adds nothing to a sentence's ids.
    if (sentence_ == nullptr) return;
    sentence_->encoded_ids.insert(found->second | label::CNCPT);
    sentence_->changed = true;
  }

  idstrm::TokenEncoder* const tokens_;
  std::map<std::string, std::uint32_t> const* const concepts_;
  Sentence* sentence_ = nullptr;
};

}  // namespace

void encode_stream(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& domain) {
  if (domain == nullptr || blackboard.annotations == nullptr) return;
  std::optional<idstrm::TokenEncoder> tokens;
  // Token encoding runs only when the domain's encoder has a network; an empty name map likewise
  // switches concept encoding off.
  if (domain->encoder != nullptr && domain->encoder->network != nullptr) {
    tokens.emplace(domain->encoder->walk_network());
  }
  auto const* const concepts = domain->concept_names.empty() ? nullptr : &domain->concept_names;
  DispatchVisitor(tokens ? &*tokens : nullptr, concepts).visit(*blackboard.annotations);
}

void clear_encoded_stream(Blackboard& blackboard) {
  if (blackboard.annotations != nullptr) clear_encoded_stream(*blackboard.annotations);
}

}  // namespace qor
