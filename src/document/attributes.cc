/*
 * Keeps attribute pairs in a vector sorted by key, so the member lookups and add() use binary
 * search over runs of one key, while has and get_value walk a list linearly. add() asks
 * insertion_point for the end of its key's run, rejects a value whose text already sits in that
 * run, and inserts there, which keeps the values of one key in the order added. Removals use
 * erase-remove, so the pairs left keep both their order and the sorted layout. Every lookup,
 * duplicate check and output path takes value texts from to_string.
 */
#include "document/attributes.h"

#include <algorithm>
#include <utility>

#include "document/rule_pattern.h"

namespace qor {
namespace {

// Lookups of a missing key return a reference to this static, so the caller's reference stays
// valid after the call.
std::string const kAbsent;

// Comparator for std::lower_bound, which passes the element first and the searched key second.
bool key_less(Attributes::value_type const& pair, std::string const& key) {
  return pair.first < key;
}

}  // namespace

std::string const invalid_cast;

std::string const& to_string(boost::any const& value) {
  if (auto const* text = boost::any_cast<std::string>(&value)) return *text;
  if (auto const* formatted = boost::any_cast<AttributeFormatValue>(&value)) {
    // A formatted value that is not resolved yet reads as its pattern: pattern "{x}" with an empty
    // resolved text gives "{x}".
    return formatted->resolved.empty() ? formatted->pattern : formatted->resolved;
  }
  return invalid_cast;
}

std::string const& raw_string(boost::any const& value) { return to_string(value); }

Attributes::iterator Attributes::lower_bound(std::string const& key) {
  return std::lower_bound(pairs_.begin(), pairs_.end(), key, key_less);
}

Attributes::const_iterator Attributes::lower_bound(std::string const& key) const {
  return std::lower_bound(pairs_.begin(), pairs_.end(), key, key_less);
}

std::pair<Attributes::const_iterator, Attributes::const_iterator> Attributes::values(
    std::string const& key) const {
  const_iterator first = lower_bound(key);
  const_iterator last = first;
  while (last != pairs_.end() && last->first == key) ++last;
  return {first, last};
}

bool Attributes::has_attribute(std::string const& key) const {
  const_iterator found = lower_bound(key);
  return found != pairs_.end() && found->first == key;
}

std::string const& Attributes::get_attribute(std::string const& key) const {
  const_iterator found = lower_bound(key);
  return found != pairs_.end() && found->first == key ? to_string(found->second) : kAbsent;
}

std::pair<Attributes::iterator, bool> Attributes::insertion_point(value_type const& pair) {
  // lower_bound lands on the key's first pair, and the loop then walks to the end of its run, so a
  // new value goes after the key's existing ones.
  iterator position = lower_bound(pair.first);
  std::string const& text = raw_string(pair.second);
  for (; position != pairs_.end() && position->first == pair.first; ++position) {
    // Duplicates are judged by text alone, so a string and a formatted value resolved to the same
    // text count as one value.
    if (raw_string(position->second) == text) return {position, false};
  }
  return {position, true};
}

bool Attributes::add(value_type const& pair) {
  auto const point = insertion_point(pair);
  if (point.second) pairs_.insert(point.first, pair);
  return point.second;
}

bool Attributes::add(value_type&& pair) {
  // The insertion point is found before the pair is moved from, since the search still needs the
  // pair's key and value text.
  auto const point = insertion_point(pair);
  if (point.second) pairs_.insert(point.first, std::move(pair));
  return point.second;
}

bool Attributes::add(std::string const& key, std::string const& value) {
  return add(value_type(key, value));
}

unsigned Attributes::add(Attributes const& list) {
  // Every pair of the list itself is already there; walking it while
  // inserting into it would invalidate the walk.
  if (&list == this) return 0;
  unsigned added = 0;
  for (auto const& pair : list) added += add(pair) ? 1 : 0;
  return added;
}

void Attributes::remove_attributes(std::string const& key) {
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                              [&key](value_type const& pair) { return pair.first == key; }),
               pairs_.end());
}

void Attributes::remove_attribute(std::string const& key, std::string const& value) {
  remove_values(key, removal_test(value));
}

void Attributes::remove_values(std::string const& key,
                               std::function<bool(std::string const&)> const& test) {
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                              [&](value_type const& pair) {
                                // The test sees the text that to_string gives, so a formatted
                                // value is matched on its resolved text, or on its pattern while
                                // that is empty.
                                return pair.first == key && test(to_string(pair.second));
                              }),
               pairs_.end());
}

void Attributes::remove_key(std::string const& key) { remove_attributes(key); }

std::function<bool(std::string const&)> removal_test(std::string const& value) {
  if (is_slashed(value)) {
    // The pattern is compiled once here and copied into the lambda, so an invalid pattern throws
    // before any pair is removed.
    Regex const pattern = compile_rule_pattern(between_slashes(value));
    return [pattern](std::string const& text) { return pattern.regex_match(text); };
  }
  return [value](std::string const& text) { return text == value; };
}

bool has(Attributes const& list, std::string const& key) {
  // A linear scan, so it finds the key in an unsorted list too; get_value likewise returns the
  // first matching pair in list order.
  return std::any_of(list.begin(), list.end(),
                     [&key](Attributes::value_type const& pair) { return pair.first == key; });
}

std::string const& get_value(Attributes const& list, std::string const& key) {
  for (auto const& pair : list) {
    if (pair.first == key) return to_string(pair.second);
  }
  return kAbsent;
}

std::ostream& operator<<(std::ostream& out, Attributes const& list) {
  // Pairs a=1 and b=2 print as a=1;b=2; with no line break.
  for (auto const& pair : list) out << pair.first << '=' << to_string(pair.second) << ';';
  return out;
}

}  // namespace qor
