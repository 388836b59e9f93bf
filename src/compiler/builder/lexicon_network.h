// A lexicon table's network built directly from its entries: the paths that
// add_entry_to_builder gives each entry (lexicon_build.h), laid out as one
// bucket union holds them, go to the incremental minimal construction of
// afst/earliest_output.h. The stored network is the one the bucket build
// gives a table of a single bucket (united, determinised, minimised and
// epsilon-free) up to state numbering, without determinising anything.
//
//   LexiconNetwork network;
//   for (each entry) if (!network.add(entry)) { /* use the bucket build */ }
//   std::shared_ptr<fst::StdVectorFst> result = network.finish();  // null: bucket build
//
// A literal entry's paths are written out directly; a pattern is built by
// the builder as before and its paths are listed, as long as it has no
// repeating closure and no more than kMaxPatternPaths of them.

#ifndef ZENTAK_COMPILER_BUILDER_LEXICON_NETWORK_H_
#define ZENTAK_COMPILER_BUILDER_LEXICON_NETWORK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "afst/earliest_output.h"
#include "afst/fst_fwd.h"
#include "format/entry_info.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {

class LexiconNetwork {
 public:
  // The most paths one pattern may add; a pattern with more (such as
  // "(a|b|c){1,12}") leaves its table to the bucket build.
  static constexpr std::size_t kMaxPatternPaths = 4096;

  LexiconNetwork();
  ~LexiconNetwork();
  LexiconNetwork(LexiconNetwork const&) = delete;
  LexiconNetwork& operator=(LexiconNetwork const&) = delete;

  // Adds the paths of `entry` (its text with any end marker). False when they
  // cannot be listed (see above). Errors of the formatted string pass
  // through as add_entry_to_builder throws them.
  bool add(EntryInfo const& entry);

  // The network of the entries added, sorted by input label and with the
  // "lower" and "upper" symbol tables; null when their paths do not make a
  // function of the input (earliest_output.h), which only the bucket build
  // can report as it always did. The entries' paths are released.
  std::shared_ptr<fst::StdVectorFst> finish();

 private:
  std::uint32_t input_key(std::string const& symbol);
  std::uint32_t output_key(std::string const& symbol);
  bool add_pattern(EntryInfo const& entry);

  std::unique_ptr<afst::Builder> builder_;  // the tables, and patterns' networks
  afst::EarliestOutputPaths paths_;
  std::vector<std::string> symbols_;
  std::vector<std::uint32_t> input_;
  std::vector<std::uint32_t> output_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_LEXICON_NETWORK_H_
