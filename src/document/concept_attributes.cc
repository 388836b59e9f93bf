/*
 * Keeps a concept's attributes in two lists: its own list and an optional shared list held by
 * shared_ptr, which several concepts may point at. Reads consult the own list first and fall back
 * to the shared list. Additions of keys not starting with "_" go to the shared list unless
 * kOwnList is asked for. The share_from_this functions move whole keys from another list or
 * concept into this shared list and then make that concept point at it. Output merges both lists:
 * plain text prints them one after the other, and JSON writes each key as one member.
 */
#include "document/concept_attributes.h"

#include <set>

#include "foundation/quoted_string.h"

namespace qor {
namespace {

// Keys beginning with '_' are internal: add() keeps them in the own list, and the sharing
// functions never move them.
bool is_internal(std::string const& key) { return !key.empty() && key.front() == '_'; }

// The end of the run of pairs that share the key of `first`.
Attributes::const_iterator end_of_key(Attributes::const_iterator first,
                                      Attributes::const_iterator last) {
  // Relies on the list being sorted, so all pairs of one key are next to each other.
  Attributes::const_iterator next = first;
  while (next != last && next->first == first->first) ++next;
  return next;
}

bool holds_text(Attributes::const_iterator first, Attributes::const_iterator last,
                std::string const& text) {
  // Compares by to_string text, the same rule Attributes::add uses to spot duplicates.
  for (; first != last; ++first) {
    if (to_string(first->second) == text) return true;
  }
  return false;
}

}  // namespace

// A key filter that accepts every key.
bool ConceptAttributes::CAFT_None(std::string const&) { return true; }

bool ConceptAttributes::has_attribute(std::string const& key) const {
  return attributes.has_attribute(key) ||
         (shared_attributes && shared_attributes->has_attribute(key));
}

std::string const& ConceptAttributes::get_attribute(std::string const& key) const {
  // The own list wins whenever it has the key: own color=red with shared color=blue reads "red".
  if (shared_attributes && !attributes.has_attribute(key)) {
    return shared_attributes->get_attribute(key);
  }
  return attributes.get_attribute(key);
}

bool ConceptAttributes::add(Attributes::value_type const& pair, ConceptAttributeStoreType store) {
  // Internal keys and kOwnList go to the own list, and so does everything while there is no shared
  // list.
  if (store != kOwnList && shared_attributes && !is_internal(pair.first)) {
    return shared_attributes->add(pair);
  }
  return attributes.add(pair);
}

bool ConceptAttributes::add(std::string const& key, std::string const& value,
                            ConceptAttributeStoreType store) {
  return add(Attributes::value_type(key, value), store);
}

unsigned ConceptAttributes::add(Attributes const& list, ConceptAttributeStoreType store) {
  unsigned added = 0;
  for (auto const& pair : list) added += add(pair, store) ? 1 : 0;
  return added;
}

void ConceptAttributes::remove_attribute(std::string const& key, std::string const& value) {
  // The test is built once for both lists, so a slashed pattern compiles once and an invalid one
  // throws before either list changes.
  auto const test = removal_test(value);
  attributes.remove_values(key, test);
  if (shared_attributes) shared_attributes->remove_values(key, test);
}

void ConceptAttributes::share_from_this(Attributes& source) {
  if (!shared_attributes) shared_attributes = std::make_shared<Attributes>();
  std::set<std::string> moved;
  for (auto const& pair : source) {
    if (is_internal(pair.first)) continue;
    shared_attributes->add(pair);
    moved.insert(pair.first);
  }
  // Keys are removed after the walk, because erasing from source while iterating it would
  // invalidate the loop; each moved key leaves source with all its values.
  for (auto const& key : moved) source.remove_attributes(key);
}

// Visits other's shared pairs, then other's own pairs without "_";
// `take(shared, pair)` adds the pair to this shared list as it sees fit and
// says whether its key moves here. The keys that move leave other's own
// list, and other shares this list from then on.
template <typename Take>
void ConceptAttributes::absorb(ConceptAttributes& other, Take const& take) {
  if (!shared_attributes) shared_attributes = std::make_shared<Attributes>();
  Attributes& shared = *shared_attributes;
  std::set<std::string> moved;
  // When other already shares this list, every pair it offers is there
  // already, so no insertion can invalidate the walk.
  if (other.shared_attributes) {
    for (auto const& pair : *other.shared_attributes) {
      if (take(shared, pair)) moved.insert(pair.first);
    }
  }
  // Internal keys of other are skipped and stay in its own list.
  for (auto const& pair : other.attributes) {
    if (!is_internal(pair.first) && take(shared, pair)) moved.insert(pair.first);
  }
  for (auto const& key : moved) other.attributes.remove_attributes(key);
  // From here on both concepts read and write the same list, so later shared additions by either
  // are seen by both.
  other.shared_attributes = shared_attributes;
}

void ConceptAttributes::share_from_this(ConceptAttributes& other,
                                        AttributeKeyFilter const& filter) {
  absorb(other, [&filter](Attributes& shared, Attributes::value_type const& pair) {
    // A key the filter rejects is neither copied nor marked as moved, so it stays in other's own
    // list.
    if (!filter(pair.first)) return false;
    shared.add(pair);
    return true;
  });
}

void ConceptAttributes::share_from_this_uniq(ConceptAttributes& other) {
  absorb(other, [](Attributes& shared, Attributes::value_type const& pair) {
    // Only the first value of a key is kept: if shared holds name=A, other's name=B is dropped,
    // and if other has k=1 and k=2, only k=1 is added; either way the key leaves other's own list.
    if (!shared.has_attribute(pair.first)) shared.add(pair);
    return true;
  });
}

// Starts with an empty shared list, so add() without kOwnList goes to it from the start.
SharedAttributes::SharedAttributes() { shared_attributes = std::make_shared<Attributes>(); }

std::ostream& operator<<(std::ostream& out, ConceptAttributes const& store) {
  out << store.attributes;
  // Own pairs first, then shared ones; a key in both lists is printed in both places.
  if (store.shared_attributes) out << *store.shared_attributes;
  return out;
}

std::ostream& operator<<(std::ostream& out, print_verbose const& verbose) {
  for (auto const& pair : verbose.store.attributes) {
    // The l: and s: prefixes tell own pairs from shared ones.
    out << "l:" << pair.first << ':' << to_string(pair.second) << ';';
  }
  if (verbose.store.shared_attributes) {
    for (auto const& pair : *verbose.store.shared_attributes) {
      out << "s:" << pair.first << ':' << to_string(pair.second) << ';';
    }
  }
  return out;
}

void to_json(std::ostream& out, ConceptAttributes const& store, AttributeKeyFilter const& filter) {
  Attributes const& own = store.attributes;
  Attributes const* shared = store.shared_attributes.get();
  bool first_member = true;
  auto open_member = [&](std::string const& key) {
    out << (first_member ? "" : ",") << encoded_quoted_string(key) << ":[";
    first_member = false;
  };
  // A non-empty run of values, comma-separated.
  auto write_values = [&](Attributes::const_iterator first, Attributes::const_iterator last) {
    // Callers pass a run from end_of_key, which holds at least one pair, so first can be
    // dereferenced.
    out << encoded_quoted_string(to_string(first->second));
    while (++first != last) out << ',' << encoded_quoted_string(to_string(first->second));
  };

  out << '{';
  // A key in both lists is one member: JSON readers keep only one member of
  // a name, so writing it twice would lose values.
  for (auto group = own.begin(); group != own.end();) {
    auto const group_end = end_of_key(group, own.end());
    // The filter is applied per key, so a rejected key drops all its values from both lists.
    if (filter(group->first)) {
      open_member(group->first);
      write_values(group, group_end);
      if (shared) {
        auto const shared_values = shared->values(group->first);
        for (auto value = shared_values.first; value != shared_values.second; ++value) {
          std::string const& text = to_string(value->second);
          // Shared values whose text is already in the own run are skipped: own red plus shared
          // red and blue give red, blue.
          if (!holds_text(group, group_end, text)) out << ',' << encoded_quoted_string(text);
        }
      }
      out << ']';
    }
    group = group_end;
  }
  if (shared) {
    for (auto group = shared->begin(); group != shared->end();) {
      auto const group_end = end_of_key(group, shared->end());
      // Keys already written in the first pass are skipped, so members come out as own keys in
      // sorted order, then shared-only keys in sorted order.
      if (filter(group->first) && !own.has_attribute(group->first)) {
        open_member(group->first);
        write_values(group, group_end);
        out << ']';
      }
      group = group_end;
    }
  }
  out << '}';
}

}  // namespace qor
