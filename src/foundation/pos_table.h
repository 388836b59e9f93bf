// The part-of-speech inventory: 190 tags such as "Nn-Std" or "V-Pres-3-Sg",
// each with a fixed 32-bit number. The upper bits of a number name the tag's
// class (its root, a single bit such as 0x200000 for "Nn"), the lower 16 bits
// its position within the class. Readings store the numbers and compiled
// rules test the root bits, so the numbers never change. Names are
// case-sensitive. The tables are read-only: every operation is safe from any
// thread.

#ifndef ZENTAK_FOUNDATION_POS_TABLE_H_
#define ZENTAK_FOUNDATION_POS_TABLE_H_

#include <cstdint>
#include <string>
#include <unordered_map>

namespace qor {
namespace language {
namespace pos_table {

// The number of a tag; 0 for a name that is no tag.
uint32_t id(std::string const& name);

// The tag of a number; "" for a number that no tag has.
std::string const& str(uint32_t const& id);

bool has(char const* name);

// The number of a root class named exactly ("Nn" -> 0x200000, "Others" ->
// 0x20000000); 0 for anything else, longer tags ("Nn-Std") included.
uint32_t get_root_pos_id(std::string const& root);

// Every tag with its number.
std::unordered_map<std::string, uint32_t> const& data();

}  // namespace pos_table
}  // namespace language
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_POS_TABLE_H_
