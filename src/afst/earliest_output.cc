#include "afst/earliest_output.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace qor {
namespace afst {

namespace {

constexpr std::uint32_t kUnbounded = std::numeric_limits<std::uint32_t>::max();

// The label determinisation puts on the arcs that write what a final state
// still owes (Builder: "EPS", key 1).
constexpr std::uint32_t kSubsequentialLabel = 1;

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
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == 0) continue;
    outputs_.push_back(output[i]);
    output_arcs_.push_back(static_cast<std::uint32_t>(i));
  }
  path.output_end = static_cast<std::uint32_t>(outputs_.size());
  starts_.push_back(path);
}

bool EarliestOutputPaths::build(MinimalAcyclic* out) {
  auto const in_begin = [&](Path const& p) { return inputs_.begin() + p.input_begin; };
  auto const in_end = [&](Path const& p) { return inputs_.begin() + p.input_end; };
  auto const out_begin = [&](Path const& p) { return outputs_.begin() + p.output_begin; };
  auto const out_end = [&](Path const& p) { return outputs_.begin() + p.output_end; };
  auto const arcs_begin = [&](Path const& p) { return output_arcs_.begin() + p.output_begin; };
  auto const arcs_end = [&](Path const& p) { return output_arcs_.begin() + p.output_end; };

  std::sort(starts_.begin(), starts_.end(), [&](Path const& a, Path const& b) {
    if (std::lexicographical_compare(in_begin(a), in_end(a), in_begin(b), in_end(b))) return true;
    if (std::lexicographical_compare(in_begin(b), in_end(b), in_begin(a), in_end(a))) return false;
    if (std::lexicographical_compare(out_begin(a), out_end(a), out_begin(b), out_end(b))) {
      return true;
    }
    if (std::lexicographical_compare(out_begin(b), out_end(b), out_begin(a), out_end(a))) {
      return false;
    }
    return std::lexicographical_compare(arcs_begin(a), arcs_end(a), arcs_begin(b), arcs_end(b));
  });
  // Equal paths are one path of the union. Two that write the same output
  // on other arcs would both take part in what determinisation holds back.
  bool placed_apart = false;
  starts_.erase(std::unique(starts_.begin(), starts_.end(),
                            [&](Path const& a, Path const& b) {
                              bool const same =
                                  std::equal(in_begin(a), in_end(a), in_begin(b), in_end(b)) &&
                                  std::equal(out_begin(a), out_end(a), out_begin(b), out_end(b));
                              if (same && !std::equal(arcs_begin(a), arcs_end(a), arcs_begin(b),
                                                      arcs_end(b))) {
                                placed_apart = true;
                              }
                              return same;
                            }),
                starts_.end());
  if (placed_apart) return false;
  std::size_t const count = starts_.size();
  for (Path const& path : starts_) {
    // The subsequential label, to which determinisation gives a meaning of its own.
    if (std::find(in_begin(path), in_end(path), kSubsequentialLabel) != in_end(path)) return false;
  }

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
    output_shared[i] = common_prefix(out_begin(a), out_end(a), out_begin(b), out_end(b));
  }
  // The number of output labels path i writes on its first k arcs.
  auto const read = [&](std::size_t i, std::uint32_t k) {
    Path const& path = starts_[i];
    return static_cast<std::uint32_t>(std::lower_bound(arcs_begin(path), arcs_end(path), k) -
                                      arcs_begin(path));
  };

  // For the run after path i and each prefix length k <= input_shared[i]:
  // the least output_shared from i on while the run lasts, and the least
  // number of labels its paths write on their first k arcs (backward pass,
  // kept).
  std::vector<std::uint32_t> after_begin(count + 1, 0);
  for (std::size_t i = 0; i < count; ++i) after_begin[i + 1] = after_begin[i] + input_shared[i] + 1;
  std::vector<std::uint32_t> after(after_begin[count], kUnbounded);
  std::vector<std::uint32_t> after_read(after_begin[count], kUnbounded);
  for (std::size_t i = count < 2 ? 0 : count - 1; i-- > 0;) {
    for (std::uint32_t k = 0; k <= input_shared[i]; ++k) {
      std::uint32_t next = kUnbounded;
      std::uint32_t next_read = kUnbounded;
      if (i + 2 < count && k <= input_shared[i + 1]) {
        next = after[after_begin[i + 1] + k];
        next_read = after_read[after_begin[i + 1] + k];
      }
      after[after_begin[i] + k] = std::min(output_shared[i], next);
      after_read[after_begin[i] + k] = std::min(read(i + 1, k), next_read);
    }
  }

  MinimalAcyclicBuilder builder;
  std::vector<std::uint32_t> before;  // the same for the run before the path
  std::vector<std::uint32_t> before_read;
  std::vector<std::uint64_t> word;
  for (std::size_t i = 0; i < count; ++i) {
    Path const& path = starts_[i];
    std::uint32_t const before_length = i == 0 ? 0 : input_shared[i - 1] + 1;
    std::uint32_t const previous_length = i <= 1 ? 0 : input_shared[i - 2] + 1;
    before.resize(std::max<std::size_t>(before.size(), before_length), kUnbounded);
    before_read.resize(before.size(), kUnbounded);
    for (std::uint32_t k = 0; k < before_length; ++k) {
      bool const run_goes_on = k < previous_length;
      before[k] = std::min(output_shared[i - 1], run_goes_on ? before[k] : kUnbounded);
      before_read[k] = std::min(read(i - 1, k), run_goes_on ? before_read[k] : kUnbounded);
    }
    std::uint32_t const output_length = path.output_end - path.output_begin;
    std::uint32_t const input_length = path.input_end - path.input_begin;
    std::uint32_t const after_length = i + 1 < count ? input_shared[i] + 1 : 0;
    // The common output prefix of the run at depth k, and how much of it
    // every path of the run has read.
    auto const decided = [&](std::uint32_t k) {
      std::uint32_t common = output_length;
      if (k < before_length) common = std::min(common, before[k]);
      if (k < after_length) common = std::min(common, after[after_begin[i] + k]);
      return common;
    };
    auto const read_by_run = [&](std::uint32_t k) {
      std::uint32_t least = read(i, k);
      if (k < before_length) least = std::min(least, before_read[k]);
      if (k < after_length) least = std::min(least, after_read[after_begin[i] + k]);
      return least;
    };

    // Determinisation writes on each arc the first label of what the run
    // has in common and has read; what it holds back at the end of the path
    // goes on subsequential arcs, one label each, which the path then reads.
    std::uint32_t held_back = output_length;
    for (std::uint32_t k = 1, written = 0; k <= input_length; ++k) {
      if (std::min(decided(k), read_by_run(k)) > written) ++written;
      held_back = output_length - written;
    }
    if (held_back > 0 && after_length > input_length) return false;  // the path ends inside another

    word.clear();
    std::uint32_t written = 0;
    for (std::uint32_t k = 1; k <= input_length + held_back; ++k) {
      std::uint32_t label = 0;
      if (std::min(decided(k), output_length) > written) {
        label = outputs_[path.output_begin + written++];
      }
      std::uint32_t const input =
          k <= input_length ? inputs_[path.input_begin + k - 1] : kSubsequentialLabel;
      word.push_back(pair_label(input, label));
    }
    if (written != output_length) return false;  // not reached: every label has its arc
    builder.add(word, 1);
  }
  std::vector<std::uint32_t>().swap(after);
  std::vector<std::uint32_t>().swap(after_read);
  starts_.clear();
  starts_.shrink_to_fit();
  inputs_.clear();
  inputs_.shrink_to_fit();
  outputs_.clear();
  outputs_.shrink_to_fit();
  output_arcs_.clear();
  output_arcs_.shrink_to_fit();
  *out = std::move(builder).finish();
  return true;
}

}  // namespace afst
}  // namespace qor
