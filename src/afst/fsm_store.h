// Transducer rows of the network store (store.h): a row's DATA holds the
// OpenFst serialised form of a vector transducer over the standard arc, with
// its header and both symbol tables.

#ifndef ZENTAK_AFST_FSM_STORE_H_
#define ZENTAK_AFST_FSM_STORE_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afst/fst_fwd.h"
#include "afst/store.h"

namespace qor {
namespace afst {

class Builder;

namespace serialization {

// Finishes the builder's current network (Builder::write(std::ostream&):
// built and minimised, with the builder's tables) and stores those bytes as
// row `uri`. The builder's failures are passed on before anything is stored.
void store_fsm(std::shared_ptr<qor::afst::Builder> builder, std::shared_ptr<sqlite3> db,
               const std::string& uri, const std::string& attributes);
// The same with the attributes written as "key=value;key=value".
void store_fsm(std::shared_ptr<qor::afst::Builder> builder, std::shared_ptr<sqlite3> db,
               const std::string& uri,
               const std::vector<std::pair<std::string, std::string>>& attributes);
// Stores a ready transducer with OpenFst's default write options.
void store_fsm(const fst::StdVectorFst& network, std::shared_ptr<sqlite3> db,
               const std::string& uri, const std::string& attributes);

// Row `key`'s attributes and transducer. A missing row, or one with an empty
// payload, gives its attributes (empty for a missing row) with an empty
// pointer; a payload that is not a vector transducer over the standard arc
// throws FileFormatException.
std::pair<std::string, std::shared_ptr<fst::StdVectorFst>> get_fsm_attr(
    std::shared_ptr<sqlite3> db, const std::string& key);
// The same without the attributes.
std::shared_ptr<fst::StdVectorFst> get_fsm(std::shared_ptr<sqlite3> db, const std::string& key);

}  // namespace serialization
}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_FSM_STORE_H_
