// Attribute lists of concepts: key and value pairs such as canonical=North
// Lake or gender=female, and internal keys beginning with "_". A key may hold
// several values. A value is a text, or a formatted value whose text is
// computed from an f-string pattern when the concept is made.

#ifndef ZENTAK_DOCUMENT_ATTRIBUTES_H_
#define ZENTAK_DOCUMENT_ATTRIBUTES_H_

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

namespace qor {

// A formatted value: the f-string as written in the rule and, once the
// concept has been made, its computed text.
struct AttributeFormatValue {
  std::string pattern;
  std::string resolved;
};

// Stands in for a formatted value whose resolution failed.
struct AttributeFormatInvalidValue {};

// The empty text that the value functions give for a value of any other type.
extern std::string const invalid_cast;

// The text of a value: the string itself; for a formatted value its resolved
// text, or its pattern while that is empty; `invalid_cast` for anything else
// (an empty value and AttributeFormatInvalidValue included).
std::string const& to_string(boost::any const& value);
// The text under which values are compared for duplicates; the same rule as
// to_string.
std::string const& raw_string(boost::any const& value);

// An ordered list of (key, value) pairs. The list is sorted by key (byte
// order), the values of one key stand together in the order added, and no
// key holds the same value text (raw_string) twice.
class Attributes {
 public:
  using value_type = std::pair<std::string, boost::any>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return pairs_.begin(); }
  iterator end() { return pairs_.end(); }
  const_iterator begin() const { return pairs_.begin(); }
  const_iterator end() const { return pairs_.end(); }
  std::size_t size() const { return pairs_.size(); }
  bool empty() const { return pairs_.empty(); }
  void clear() { pairs_.clear(); }

  // Binary searches.
  bool has_attribute(std::string const& key) const;
  // The text of the key's first value, or an empty text.
  std::string const& get_attribute(std::string const& key) const;
  // The pairs of `key`, an empty range when it has none.
  std::pair<const_iterator, const_iterator> values(std::string const& key) const;

  // Adds the pair after the pairs of its key; false, changing nothing, when
  // the key already holds a value with the same text.
  bool add(value_type const& pair);
  bool add(value_type&& pair);
  bool add(std::string const& key, std::string const& value);
  // Adds each pair of `list` in order; the number added.
  unsigned add(Attributes const& list);

  // Remove every pair of the key, keeping the order of the rest.
  void remove_attributes(std::string const& key);
  void remove_key(std::string const& key);
  // Removes the pairs of `key` whose value text passes removal_test(value).
  void remove_attribute(std::string const& key, std::string const& value);
  // Removes the pairs of `key` whose value text `test` accepts, keeping the
  // order of the rest.
  void remove_values(std::string const& key, std::function<bool(std::string const&)> const& test);
  // Removes one pair; the position of the pair after it.
  iterator erase(iterator position) { return pairs_.erase(position); }

 private:
  iterator lower_bound(std::string const& key);
  const_iterator lower_bound(std::string const& key) const;
  // Where add() puts `pair`, and false when its key holds its text already.
  std::pair<iterator, bool> insertion_point(value_type const& pair);

  std::vector<value_type> pairs_;
};

// Whether any pair has the key / the text of the first such pair. Linear
// searches, for lists that were not built by Attributes::add and so may not
// be sorted (argument lists of rule functions).
bool has(Attributes const& list, std::string const& key);
std::string const& get_value(Attributes const& list, std::string const& key);

// The test of a removal by value: a value between slashes is a rule-language
// pattern that must match the whole value text; any other value must equal
// it byte for byte. Throws for an invalid pattern (see rule_pattern.h).
std::function<bool(std::string const&)> removal_test(std::string const& value);

// Writes key=value; for each pair, with nothing between pairs.
std::ostream& operator<<(std::ostream& out, Attributes const& list);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_ATTRIBUTES_H_
