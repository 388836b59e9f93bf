/*
 * Builds a domain lexicon from a given network or from a store row and answers lookups through one
 * shared afst::WordLookup. The store constructor reads the row into a StoredNetwork and delegates,
 * so that the network and the attribute text arrive together at the main constructor. That
 * constructor parses the attributes and derives the input stream from them. Prefix lookups run
 * without a lock, while whole-string lookups take the facade's mutex.
 */
#include "language/lexicon_facade.h"

#include <fst/vector-fst.h>

#include "afst/store.h"
#include "afst/vector_fst_format.h"
#include "afst/word_lookup.h"
#include "foundation/exception.h"

namespace qor {
namespace core {

namespace {

// Returns at the first "input" attribute, whether or not its value names a known stream; later
// "input" attributes are ignored.
text_stream_type input_stream(AttributeList const& attributes) {
  for (auto const& attribute : attributes) {
    if (attribute.first != "input") continue;
    auto const found = stream_types.find(attribute.second);
    return found != stream_types.end() ? found->second : no_stream;
  }
  return literal;
}

}  // namespace

// The members are declared in this order, so network_ is set before word_lookup_ reads it and
// attributes_ before input_ is derived; reordering the declarations would break this.
LexiconFacade::LexiconFacade(std::shared_ptr<fst::StdVectorFst> network, std::string const&,
                             std::string const& attributes)
    : network_(std::move(network)),
      word_lookup_(std::make_shared<afst::WordLookup>(network_, nullptr)),
      attributes_(string2attributes(attributes)),
      input_(input_stream(attributes_)) {}

LexiconFacade::LexiconFacade(std::shared_ptr<sqlite3> const& db, std::string const& name)
    : LexiconFacade(read_stored_network(db, name), name) {}

LexiconFacade::LexiconFacade(StoredNetwork stored, std::string const& name)
    : LexiconFacade(std::move(stored.first), name, stored.second) {}

LexiconFacade::~LexiconFacade() = default;

LexiconFacade::StoredNetwork LexiconFacade::read_stored_network(
    std::shared_ptr<sqlite3> const& db, std::string const& name) {
  StoredNetwork stored;
  // Parsed in place, without copying the row.
  afst::serialization::read_binary_data(
      db.get(), name, [&](std::string_view attributes, std::string_view data) {
        stored.second.assign(attributes);
        stored.first = afst::read_vector_fst(data, "string input");
      });
  // When the callback never ran (no such row), or produced no network, the pointer is still null.
  if (stored.first == nullptr) throw Exception("Could not read data from stream.");
  return stored;
}

std::vector<std::pair<std::int32_t, std::string>> LexiconFacade::up(char const* begin,
                                                                    char const* end) const {
  // Unlike the string form below, this form takes no lock.
  return word_lookup_->up(begin, end, afst::WordLookup::end_on_space{0});
}

std::vector<std::string> LexiconFacade::up(std::string const& text) const {
  std::lock_guard<std::mutex> lock(word_lookup_mutex_);
  return word_lookup_->up(text);
}

}  // namespace core
}  // namespace qor
