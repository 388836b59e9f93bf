/*
 * Builds readings whose pos_id is looked up in the part-of-speech table whenever pos is set.
 */
#include "document/morph_data.h"

#include "foundation/pos_table.h"

namespace qor {

MorphData::MorphData(std::string const& pos, std::string const& stem, double weight)
    : pos(pos), stem(stem), weight(weight), pos_id(language::pos_table::id(pos)) {}

void MorphData::set_pos(std::string const& pos) {
  this->pos = pos;
  pos_id = language::pos_table::id(pos);
}

}  // namespace qor
