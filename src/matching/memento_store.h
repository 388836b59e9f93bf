// Mementos: values that rules record under a key at a text position and
// that stay in force for the rest of the document, until a later record of
// the same key. Rule conditions ("_condition" attributes) and the memento
// rule functions ask which values are in force at a position.

#ifndef ZENTAK_MATCHING_MEMENTO_STORE_H_
#define ZENTAK_MATCHING_MEMENTO_STORE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor {

struct MementoData {
  // The byte offset at which the memento was recorded.
  std::uint32_t location;
  std::string value;
};

// The order of records: by location.
bool sort_function(MementoData const& a, MementoData const& b);

// The mementos of one document, by key. Each key's records are ordered by
// location; records that share a location stand newest first. Keys are
// never removed.
class MementoStore {
 public:
  // Records `value` under `key` at `location`. A record equal to the first
  // one already at that location is not stored again.
  void add(std::string const& key, std::string const& value, unsigned int const& location);

  // True when `value` is in force for `key` at `location`: it is the value
  // of the last record before the location or of a record at exactly the
  // location. False for a key without records.
  bool has(std::string const& key, std::string const& value, unsigned int const& location) const;

  // Keys in byte order, each with its records in order.
  std::map<std::string, std::vector<MementoData>> const& records() const { return records_; }

 private:
  std::map<std::string, std::vector<MementoData>> records_;
};

// Debug dump to standard output: "key:<key>" for each key, then
// "location:<offset> value:<value>" for each of its records, a line each.
void print_memento_info(MementoStore const& store);

}  // namespace qor

#endif  // ZENTAK_MATCHING_MEMENTO_STORE_H_
