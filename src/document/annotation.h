// The elements of an analysed document. A document is a list of sentences
// (AnnotationCollection); each sentence is a list of its members in text
// order: tokens, concepts, the end markers that close concepts, and one
// final end-of-stream node. See docs/document-model.md for a picture.
//
// Ownership: the collection owns its sentences and a sentence owns every
// node of its member list. Every other pointer between nodes (a concept's
// end marker and parents, an end marker's concepts) is a plain reference to
// a node of the same collection.
//
// Offsets are byte offsets into the document's UTF-8 text, half-open.
// Code dispatches on `type`, never on the dynamic type.

#ifndef ZENTAK_DOCUMENT_ANNOTATION_H_
#define ZENTAK_DOCUMENT_ANNOTATION_H_

#include <bitset>
#include <cstdint>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "document/concept_attributes.h"
#include "document/morph_data.h"
#include "zentak/raw_ptr_list.h"

namespace qor {

// How the rule matcher tests a node against the labels of a rule transducer:
// a node records the encoded ids of its labels and answers whether it
// carries one. The defaults record nothing and carry nothing.
class IIsEncodable {
 public:
  virtual ~IIsEncodable();
  virtual void push(unsigned const& id);
  virtual bool has(unsigned const& id) const;
  // No node requires a match; the interface keeps the slots for the matcher.
  virtual bool requires_match() const;
  virtual bool requires_match(bool const& value);
};

class Annotation : public zentak::common::BaseHook<Annotation>, public IIsEncodable {
 public:
  // The values of `type`.
  enum Type : std::uint32_t {
    kSentence = 1,
    kConcept = 2,
    kToken = 3,
    kEndAnnotation = 4,
    kEndOfStream = 5,
  };

  // Nodes live in one list at a time and are never copied.
  Annotation(Annotation const&) = delete;
  Annotation& operator=(Annotation const&) = delete;
  ~Annotation() override;

  std::uint32_t type;
  std::uint32_t begin_offset;
  std::uint32_t end_offset;

 protected:
  Annotation(Type type, std::uint32_t begin_offset, std::uint32_t end_offset);
};

class EndAnnotation;

// A sentence owns its member list and deletes the members with itself.
class Sentence : public Annotation {
 public:
  Sentence(std::uint32_t begin_offset, std::uint32_t end_offset);
  ~Sentence() override;

  // True when the rule matcher must match the sentence again: on creation
  // and after every addition to `encoded_ids`; the matcher clears it after
  // each pass.
  bool changed = true;
  zentak::common::RawPtrList<Annotation> annotations;
  // The encoded labels present in the sentence (token ids with top four
  // bits 1, concept ids with top four bits 2), by which the rule matcher
  // rejects whole rules without walking the sentence.
  std::set<std::uint32_t> encoded_ids;
  // Emptied together with `encoded_ids`.
  std::set<std::uint32_t> extra_encoded_ids;
  // Set by language processing.
  std::uint64_t flags = 0;
};

class Token : public Annotation {
 public:
  // Bits of `flags`.
  // Set by morphological import when the token's properties hold "tag": the
  // components of its first reading are its pieces in the stem streams.
  static constexpr std::uint64_t kTagFlag = 0x10;

  Token(std::string literal, std::uint32_t begin_offset, std::uint32_t end_offset);
  ~Token() override;

  // Keeps `encoded_ids` ascending; an id pushed twice is stored twice.
  void push(unsigned const& id) override;
  // A binary search of `encoded_ids`.
  bool has(unsigned const& id) const override;

  // The token's text as it stands in the document.
  std::string literal;
  // The readings in the order language processing gave them; empty for an
  // unanalysed token.
  std::list<MorphData> morph_data;
  std::set<std::string> properties;
  std::vector<std::uint32_t> encoded_ids;
  // Set by language processing, read by renderings and matchers.
  std::uint64_t flags = 0;
};

class Concept : public Annotation {
 public:
  // Positions in `state`, named as debug output prints them.
  enum StateBit : std::size_t {
    deleted = 0,        // no longer counts: skipped by the matchers, has() is false
    shorted_match = 1,  // inserted with match=shortest
    import = 2,         // belongs to the output
    filtered = 3,       // removed by a filter or delete rule function (with deleted)
    to_resolve = 4,
    to_delete = 5,      // intermediate, removed once its domain has run
  };

  Concept(std::string uri, std::uint32_t begin_offset, std::uint32_t end_offset);
  ~Concept() override;

  // A concept carries one id: push overwrites it.
  void push(unsigned const& id) override;
  // False for a deleted concept.
  bool has(unsigned const& id) const override;

  // Own attributes first, then the shared ones.
  bool has_attribute(std::string const& key) const;
  std::string const& get_attribute(std::string const& key) const;
  // From the own list and the shared list (for every mention sharing it);
  // see removal_test() for how `value` selects the pairs.
  void remove_attribute(std::string const& key, std::string const& value);
  // These two touch the own list only.
  void remove_attributes(std::string const& key);
  void clear_attributes();
  bool add(Attributes::value_type const& pair, ConceptAttributeStoreType store);
  bool add(std::string const& key, std::string const& value, ConceptAttributeStoreType store);
  unsigned add(Attributes const& list, ConceptAttributeStoreType store);

  // Whether the concept satisfies one attribute condition of a rule. The
  // condition's value text begins with a marker: a double quote followed by
  // a literal that a value of the key must equal, or any other character
  // followed by a regular expression (Perl syntax, from the process-wide
  // cache) that must match a whole value of the key. Values and literals
  // count up to their first zero byte. Own values are tried first, then
  // shared ones. An invalid expression is reported on standard output and
  // matches nothing.
  bool match(std::pair<std::string, boost::any> const& condition) const;

  // The concept's id in the current domain's encoder, meaningful after push.
  // First so that it fills the padding at the end of Annotation.
  std::uint32_t encoded_id = 0;
  // The concept's name, "Sentence", "Person", ...
  std::string uri;
  // The end marker that closes the concept.
  EndAnnotation* end_annotation = nullptr;
  // The concepts inside whose capture this one was created; absent until
  // the first is added.
  std::optional<std::vector<Concept*>> parents;
  // The key of the long-term (cross-document) instance.
  std::optional<std::string> did;
  // The number of the short-term (in-document) instance.
  std::optional<std::int64_t> lid;
  std::bitset<6> state;
  ConceptAttributes attributes;
};

// Closes the concepts that end just before it; both offsets are their end.
class EndAnnotation : public Annotation {
 public:
  explicit EndAnnotation(std::uint32_t offset);
  ~EndAnnotation() override;

  // Inserts `c` before the first entry that begins at or before it, so the
  // entries stay in decreasing order of begin offset and, among equal ones,
  // the last added comes first.
  void add(Concept* c);

  // Every entry is a concept.
  std::vector<Annotation*> concepts;
};

// The last member of every sentence; both offsets are the sentence's end.
class EndOfStream : public Annotation {
 public:
  explicit EndOfStream(std::uint32_t offset);
  ~EndOfStream() override;
};

// The sentences of a document, which it owns.
class AnnotationCollection : public zentak::common::RawPtrList<Annotation> {
 public:
  AnnotationCollection() = default;
  ~AnnotationCollection();
};

// Forgets every encoded id of the document, before a domain encodes it again
// with its own encoder: both id sets of each sentence, the ids of each token,
// and each concept's id, which goes back to 0.
void clear_encoded_stream(AnnotationCollection& document);

// A position in a member list; the null position is the end.
using RawPtrIterator = zentak::common::RawPtrList<Annotation>::RawPtrIterator;

// A view of one sentence and its member list.
struct SentenceInfo {
  explicit SentenceInfo(Sentence* s) : sentence(s), annotations(&s->annotations) {}

  Sentence* sentence;
  zentak::common::RawPtrList<Annotation>* annotations;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_ANNOTATION_H_
