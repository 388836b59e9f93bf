// How the lexicon build spreads over threads: the thread count from the
// compile option "threads", the input types built one after another (below 3
// threads) or as parallel tasks, and the entries of one table cut into
// buckets that are built in sequence or on threads of their own (for the
// tables that the direct build, lexicon_network.h, cannot take). Every task
// is awaited before its starter returns or throws, so no thread outlives the
// lexicon build.

#ifndef ZENTAK_COMPILER_BUILDER_LEXICON_THREADS_H_
#define ZENTAK_COMPILER_BUILDER_LEXICON_THREADS_H_

#include <cstdint>
#include <vector>

#include "compiler/builder/lexicon_build.h"

namespace qor {
namespace compiler {

class Blackboard;

// The compile option "threads" (default "auto"): "auto" and anything that
// reads as 0 (no digits, "0") give the hardware thread count; otherwise the
// decimal value (leading blanks and a sign allowed, reading stops at the
// first other character) cut to 32 bits, so "-1" is 4294967295.
std::uint32_t get_concurrency_number(Blackboard const& blackboard);

// Parallel buckets of a table of `entries` entries with `threads` threads:
// min(threads, 1) below 500 entries, min(threads, 4) below 2500,
// min(threads, 8) below 10000, else min(threads, 16).
std::int32_t get_nrof_buckets(std::int32_t threads, std::int32_t entries);
// Sequential buckets: 1 below 5000 entries, else entries / 5000.
std::int32_t get_nrof_buckets_st(std::int32_t entries);

// `entries` cut into `count` contiguous buckets in order; each takes the
// remaining elements divided by the remaining buckets, so the last ones take
// the remainder (10 into 3 gives 3, 3, 4). A count of 0 gives no bucket.
std::vector<EntryRefs> generate_buckets(EntryRefs const& entries, std::uint32_t count);

// The bucket pass of one table: its entries in cache order, cut by the rules
// above and built into bucket files, whose paths go into `context.files`.
// Parallel buckets run as tasks; when one fails, the others are awaited (the
// files they wrote join `context.files`, which the context removes), the
// line "!!!! Internal Exception in : union_bucket_ptr" + input type is
// printed on standard error and the error thrown on.
void build_lexicon_buckets(BuildLexiconContext& context, std::int32_t threads);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_LEXICON_THREADS_H_
