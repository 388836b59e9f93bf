#include "afst/earliest_output.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace qor {
namespace afst {

namespace {

constexpr std::uint32_t kUnbounded = std::numeric_limits<std::uint32_t>::max();

template <class Iterator>
std::uint32_t common_prefix(Iterator a, Iterator a_end, Iterator b, Iterator b_end) {
  std::uint32_t length = 0;
  while (a != a_end && b != b_end && *a == *b) ++a, ++b, ++length;
  return length;
}

}  // namespace

void EarliestOutputPaths::add(std::vector<std::uint32_t> const& input,
                              std::vector<std::uint32_t> const& output) {
  Path path;
  path.input_begin = static_cast<std::uint32_t>(inputs_.size());
  inputs_.insert(inputs_.end(), input.begin(), input.end());
  path.input_end = static_cast<std::uint32_t>(inputs_.size());
  path.output_begin = static_cast<std::uint32_t>(outputs_.size());
  path.first_output = static_cast<std::uint32_t>(input.size());
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == 0) continue;
    if (path.first_output == input.size()) path.first_output = static_cast<std::uint32_t>(i);
    outputs_.push_back(output[i]);
  }
  path.output_end = static_cast<std::uint32_t>(outputs_.size());
  starts_.push_back(path);
}

bool EarliestOutputPaths::build(MinimalAcyclic* out) {
  auto const in_begin = [&](Path const& p) { return inputs_.begin() + p.input_begin; };
  auto const in_end = [&](Path const& p) { return inputs_.begin() + p.input_end; };
  auto const out_begin = [&](Path const& p) { return outputs_.begin() + p.output_begin; };
  auto const out_end = [&](Path const& p) { return outputs_.begin() + p.output_end; };

  std::sort(starts_.begin(), starts_.end(), [&](Path const& a, Path const& b) {
    if (std::lexicographical_compare(in_begin(a), in_end(a), in_begin(b), in_end(b))) return true;
    if (std::lexicographical_compare(in_begin(b), in_end(b), in_begin(a), in_end(a))) return false;
    return std::lexicographical_compare(out_begin(a), out_end(a), out_begin(b), out_end(b));
  });
  // Equal paths are one path of the union.
  starts_.erase(std::unique(starts_.begin(), starts_.end(),
                            [&](Path const& a, Path const& b) {
                              return std::equal(in_begin(a), in_end(a), in_begin(b), in_end(b)) &&
                                     std::equal(out_begin(a), out_end(a), out_begin(b),
                                                out_end(b));
                            }),
                starts_.end());
  std::size_t const count = starts_.size();

  // Between path i and i + 1: the common prefix of their inputs and of their
  // outputs. The paths continuing an input prefix of length k of path i are a
  // contiguous run around i, and the common prefix of their outputs is the
  // least output prefix between neighbours within the run.
  std::vector<std::uint32_t> input_shared(count, 0);
  std::vector<std::uint32_t> output_shared(count, 0);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    Path const& a = starts_[i];
    Path const& b = starts_[i + 1];
    input_shared[i] = common_prefix(in_begin(a), in_end(a), in_begin(b), in_end(b));
    if (input_shared[i] == a.input_end - a.input_begin &&
        input_shared[i] == b.input_end - b.input_begin) {
      return false;  // one input, two outputs
    }
    // Output written on an input prefix that another path shares.
    if (a.first_output < input_shared[i] || b.first_output < input_shared[i]) return false;
    output_shared[i] = common_prefix(out_begin(a), out_end(a), out_begin(b), out_end(b));
  }

  // The run after path i, for each prefix length k <= input_shared[i]: the
  // least output_shared from i on while the run lasts (backward pass, kept).
  std::vector<std::uint32_t> after_begin(count + 1, 0);
  for (std::size_t i = 0; i < count; ++i) after_begin[i + 1] = after_begin[i] + input_shared[i] + 1;
  std::vector<std::uint32_t> after(after_begin[count], kUnbounded);
  for (std::size_t i = count < 2 ? 0 : count - 1; i-- > 0;) {
    for (std::uint32_t k = 0; k <= input_shared[i]; ++k) {
      std::uint32_t next = kUnbounded;
      if (i + 2 < count && k <= input_shared[i + 1]) next = after[after_begin[i + 1] + k];
      after[after_begin[i] + k] = std::min(output_shared[i], next);
    }
  }

  MinimalAcyclicBuilder builder;
  std::vector<std::uint32_t> before;  // the same for the run before the path
  std::vector<std::uint64_t> word;
  for (std::size_t i = 0; i < count; ++i) {
    Path const& path = starts_[i];
    std::uint32_t const before_length = i == 0 ? 0 : input_shared[i - 1] + 1;
    std::uint32_t const previous_length = i <= 1 ? 0 : input_shared[i - 2] + 1;
    before.resize(std::max<std::size_t>(before.size(), before_length), kUnbounded);
    for (std::uint32_t k = 0; k < before_length; ++k) {
      std::uint32_t const earlier = k < previous_length ? before[k] : kUnbounded;
      before[k] = std::min(output_shared[i - 1], earlier);
    }
    std::uint32_t const output_length = path.output_end - path.output_begin;
    std::uint32_t const input_length = path.input_end - path.input_begin;
    std::uint32_t const after_length = i + 1 < count ? input_shared[i] + 1 : 0;
    word.clear();
    std::uint32_t written = 0;
    for (std::uint32_t k = 1; k <= input_length; ++k) {
      std::uint32_t decided = output_length;
      if (k < before_length) decided = std::min(decided, before[k]);
      if (k < after_length) decided = std::min(decided, after[after_begin[i] + k]);
      std::uint32_t label = 0;
      if (decided > written) label = outputs_[path.output_begin + written++];
      word.push_back(pair_label(inputs_[path.input_begin + k - 1], label));
    }
    if (written != output_length) return false;  // not reached when the paths keep to the layout
    builder.add(word, 1);
  }
  std::vector<std::uint32_t>().swap(after);
  starts_.clear();
  starts_.shrink_to_fit();
  inputs_.clear();
  inputs_.shrink_to_fit();
  outputs_.clear();
  outputs_.shrink_to_fit();
  *out = std::move(builder).finish();
  return true;
}

}  // namespace afst
}  // namespace qor
