/*
 * Implements the list and parent walks. Token searches step node by node through prev or next
 * links and count only tokens. Parent walks follow the first entry of each parents list.
 */
#include "document/navigation.h"

#include <algorithm>

namespace qor {
namespace {

// The n-th token met following `step` from the node after `node`.
template <typename Step>
Token* nth_token(Annotation* node, int n, Step step) {
  // n drops at each token, so n=2 returns the second token met; the start node itself is never
  // counted.
  if (node == nullptr || n < 1) return nullptr;
  for (Annotation* a = step(node); a != nullptr; a = step(a)) {
    if (a->type == Annotation::kToken && --n == 0) return static_cast<Token*>(a);
  }
  return nullptr;
}

}  // namespace

bool has_parent(Concept const* c, Concept const* p) {
  if (p == nullptr || !c->parents) return false;
  return std::find(c->parents->begin(), c->parents->end(), p) != c->parents->end();
}

void remove_parent(Concept* c, Concept* p) {
  if (!c->parents) return;
  auto found = std::find(c->parents->begin(), c->parents->end(), p);
  if (found != c->parents->end()) c->parents->erase(found);
}

Concept* get_top_level_capture_group(Concept* concept) {
  // The bound also ends a walk round a cycle of parents.
  constexpr int kMaxSteps = 5;
  // Stops after five steps, so a deeper chain returns an intermediate ancestor.
  for (int step = 0;
       step < kMaxSteps && concept != nullptr && concept->parents && !concept->parents->empty();
       ++step) {
    concept = concept->parents->front();
  }
  return concept;
}

Token* find_previous_token(RawPtrIterator it, int n) {
  return nth_token(it.get(), n, [](Annotation* a) { return a->prev; });
}

Token* find_next_token(RawPtrIterator it, int n) {
  return nth_token(it.get(), n, [](Annotation* a) { return a->next; });
}

}  // namespace qor
