/*
 * Stores mementos per key in a vector sorted by location, so that add and has both begin with a
 * binary search for the first record at or after a location.
 */
#include "matching/memento_store.h"

#include <algorithm>
#include <iostream>

namespace qor {
namespace {

// The first record at or after `location`.
template <typename Records>
auto first_at_or_after(Records& records, unsigned int location) {
  return std::lower_bound(records.begin(), records.end(), MementoData{location, std::string()},
                          sort_function);
}

}  // namespace

bool sort_function(MementoData const& a, MementoData const& b) { return a.location < b.location; }

void MementoStore::add(std::string const& key, std::string const& value,
                       unsigned int const& location) {
  std::vector<MementoData>& records = records_[key];
  auto const position = first_at_or_after(records, location);
  if (position != records.end() && position->location == location && position->value == value)
    return;
  records.insert(position, MementoData{location, value});
}

bool MementoStore::has(std::string const& key, std::string const& value,
                       unsigned int const& location) const {
  auto const found = records_.find(key);
  if (found == records_.end()) return false;
  std::vector<MementoData> const& records = found->second;
  auto record = first_at_or_after(records, location);
  // Stepping back one reaches the last record before the location, and the loop then also reads
  // every record at exactly that location. With records 10 "a" and 20 "b": at 15 only "a" is in
  // force, at 20 both are, and at 5 neither is, because there is no earlier record to step back
  // to.
  if (record != records.begin()) --record;
  for (; record != records.end() && record->location <= location; ++record) {
    if (record->value == value) return true;
  }
  return false;
}

void print_memento_info(MementoStore const& store) {
  for (auto const& [key, records] : store.records()) {
    std::cout << "key:" << key << std::endl;
    for (MementoData const& record : records) {
      std::cout << "location:" << record.location << " value:" << record.value << std::endl;
    }
  }
}

}  // namespace qor
