// Hidden-Markov tagging: per sentence, a first-order model (the language's
// hmm::Resource) chooses one part of speech per token among its readings,
// and the other readings go. Chains are cut at punctuation after 30 tokens
// and at 50 tokens; each chain is decoded on its own.
//
// Scores are kept as natural logarithms in doubles: products of
// probabilities in 32-bit floats vanish after a few tokens of a realistic
// chain, which would make every path tie. A probability of 0 is minus
// infinity; an entry a table lacks has probability Resource::floor. Every
// comparison keeps the outcome the exact products would give: ties go to
// the later predecessor, and the best end state is the first in ascending
// part-of-speech id.

#ifndef ZENTAK_LANGUAGE_HMM_TAGGER_H_
#define ZENTAK_LANGUAGE_HMM_TAGGER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/annotation.h"
#include "language/hmm_resource.h"

namespace qor {

class Blackboard;

namespace core {
namespace hmm {

// Tags the sentences of a document; the blackboard keeps one (get_store).
class EngineInterface {
 public:
  // Tags every sentence (kind 1) of `collection` with the language of
  // `blackboard`.
  virtual void execute(Blackboard& blackboard, AnnotationCollection& collection) = 0;
  // Tags one sentence.
  virtual void execute_sentence(Blackboard& blackboard, Sentence& sentence) = 0;
  virtual ~EngineInterface();
};

namespace detail {

struct PosData {
  // The best predecessor's POS id; 0 at a chain start.
  std::uint32_t previous = 0;
  // Natural logarithm of the path probability.
  double score = 0.0;
};

// One token of a chain with its candidate parts of speech, kept in
// ascending POS id order.
struct viterbi_element {
  Token* token = nullptr;
  std::vector<std::pair<std::uint32_t, PosData>> states;

  // The entry of `pos_id`, or null.
  PosData* find(std::uint32_t pos_id);
  // The entry of `pos_id`, added as {0, log 0} when missing.
  PosData& get(std::uint32_t pos_id);
  // Adds {previous, score}; the entry must be missing.
  void add(std::uint32_t pos_id, std::uint32_t previous, double score);
};

// The lattice of one chain. Its storage is kept between chains, so a
// document allocates only while its longest chain grows.
class CalculatePermutation {
 public:
  explicit CalculatePermutation(Resource const* resource) : resource_(resource) {}

  // The model of the tokens added from now on.
  void set_resource(Resource const* resource) { resource_ = resource; }

  // Appends `token` to the lattice: a chain start when the lattice is
  // empty, else after the last token. A token after the start without
  // readings, and a previous token without readings, get ("Nn-Std",
  // literal, 1.0).
  void add_token(Token* token);
  // Decodes the lattice into the tokens (readings of other parts of speech
  // removed, readings of one stem merged) and empties it.
  void apply_viterbi_algo();

  std::size_t size() const { return size_; }
  viterbi_element const& element(std::size_t i) const { return elements_[i]; }

 private:
  double emission(Token const& token, qor::MorphData const& reading);
  double start(std::uint32_t pos_id) const;
  double transition(std::uint32_t from, std::uint32_t to) const;
  double log_probability(float p) const;

  Resource const* resource_;
  std::vector<viterbi_element> elements_;
  std::size_t size_ = 0;
  // Working storage: the emission key, the emissions of the token being
  // added, the decoded states.
  std::string key_;
  std::vector<double> emissions_;
  std::vector<std::uint32_t> path_;
};

// Writes the lattice to standard output, for debugging.
void print(CalculatePermutation const& lattice);

// The engine the blackboard keeps; its lattice is reused for every chain.
class engine : public EngineInterface {
 public:
  void execute(Blackboard& blackboard, AnnotationCollection& collection) override;
  void execute_sentence(Blackboard& blackboard, Sentence& sentence) override;

 private:
  void tag(Resource const& resource, Sentence& sentence);

  CalculatePermutation lattice_{nullptr};
};

}  // namespace detail

namespace agent {
// A new engine.
std::shared_ptr<EngineInterface> create(Blackboard& blackboard);
}  // namespace agent

// The blackboard's engine, made on first use.
EngineInterface& get_store(Blackboard& blackboard);

// Whether the document's language has a model (a non-empty emission table).
bool can_execute(Blackboard const& blackboard);
// Tags every sentence of the document; returns true.
bool execute(Blackboard& blackboard);
// Tags one sentence of the document.
void sentence(Blackboard& blackboard, Sentence& sentence);

}  // namespace hmm
}  // namespace core
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_HMM_TAGGER_H_
