// A domain lexicon: one lexicon transducer, matched against whole strings or
// against the prefixes of running text (how entries of several words are
// found), together with the text stream of a document it is meant for.
//
//   qor::core::LexiconFacade lexicon(db, "entities_literal");
//   lexicon.up(text, text + size);  // {(3, "new+Adj"), (8, "new york+Prop")}
//   lexicon.up("new york");         // {"new york+Prop"}
//
// A facade never changes after construction. Domains cached by the engine
// share their facades between documents on any threads, so both forms of
// `up` may be called concurrently on one facade.

#ifndef ZENTAK_LANGUAGE_LEXICON_FACADE_H_
#define ZENTAK_LANGUAGE_LEXICON_FACADE_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "afst/fst_fwd.h"
#include "foundation/attribute_string.h"
#include "foundation/text_stream_type.h"

struct sqlite3;

namespace qor {

namespace afst {
class WordLookup;
}  // namespace afst

namespace core {

class LexiconFacade {
 public:
  // Shares `network`. `attributes` is "key=value;..." text; its first
  // "input" names the stream (literal without one, no_stream for a name that
  // is no stream). `name` is not used. Throws as afst::WordLookup does for a
  // network it cannot walk.
  LexiconFacade(std::shared_ptr<fst::StdVectorFst> network, std::string const& name,
                std::string const& attributes);
  // Reads the network and attribute text of the store row `name` (a domain
  // file's "entities_<stream>"). Throws qor::Exception "Could not read data
  // from stream." when the row is missing or holds no readable network;
  // errors of the store propagate.
  LexiconFacade(std::shared_ptr<sqlite3> const& db, std::string const& name);
  ~LexiconFacade();

  LexiconFacade(LexiconFacade const&) = delete;
  LexiconFacade& operator=(LexiconFacade const&) = delete;

  // Every entry that matches a prefix of [begin, end) ending at `end` or
  // before a space, as (length in bytes, label), shorter matches first.
  std::vector<std::pair<std::int32_t, std::string>> up(char const* begin, char const* end) const;
  // The labels of the entry spelt exactly `text`, in ascending byte order.
  std::vector<std::string> up(std::string const& text) const;

  std::shared_ptr<fst::StdVectorFst> const& network() const { return network_; }
  AttributeList const& attributes() const { return attributes_; }
  text_stream_type input() const { return input_; }

 private:
  // A network read from a store row, with the row's attribute text.
  using StoredNetwork = std::pair<std::shared_ptr<fst::StdVectorFst>, std::string>;
  static StoredNetwork read_stored_network(std::shared_ptr<sqlite3> const& db,
                                           std::string const& name);
  LexiconFacade(StoredNetwork stored, std::string const& name);

  std::shared_ptr<fst::StdVectorFst> network_;
  std::shared_ptr<afst::WordLookup> word_lookup_;
  AttributeList attributes_;
  text_stream_type input_;
  // The whole-string walk reuses the word lookup's working storage.
  mutable std::mutex word_lookup_mutex_;
};

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LEXICON_FACADE_H_
