// Entity instances: the mentions of one entity (John Smith, later Smith,
// J. Smith, Smith's) linked to one shared attribute set. A short-term store
// links the mentions within a document; a long-term store asks a plugin
// for entities it knows across documents.

#ifndef ZENTAK_ENTITIES_INSTANCES_H_
#define ZENTAK_ENTITIES_INSTANCES_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qor {

class Blackboard;
class Concept;
class EngineInterface;
class IOptions;

namespace instances {

class Instance;

// An attribute-key filter that takes every key but "gender": a mention
// joined after the fact keeps its own gender.
bool NoGender(std::string const& key);

// A store of instances, within one document or across documents.
class IStore {
 public:
  virtual ~IStore();

  // Whether the store handles concepts of this uri.
  virtual bool is_instance(Concept* concept) = 0;
  // Links `concept` to an instance (or records that it waits for one).
  virtual void check_concept(Blackboard& blackboard, Concept* concept) = 0;
  // The instance that `concept` mentions, or null when the store has none
  // for it.
  virtual std::shared_ptr<Instance> get_instance(Blackboard& blackboard,
                                                 Concept const* concept) = 0;
  // Finishes an instance pass; nothing by default.
  virtual void close();
};

// The instance pass that follows a domain's "instances" cluster: offers
// every live concept without an instance key, sentence by sentence, to the
// short-term and the long-term store. A concept a store handled hides the
// concepts nested in it. Errors of the long-term plugin propagate.
void apply(Blackboard* blackboard);

// The index key of a concept: the normalised (lower-case, accent-free)
// person canonical text.
std::string get_normalized_index_string(Concept const* concept);

// Whether an abbreviated given name fits a full one: "J." and "Jo" fit
// "John", "K.T." fits "Karel Tomis"; "K." does not fit "Karel Tomis" nor
// "Jn" "John". Letters are compared by code point, case-sensitively; the
// separators are '.' and '-'.
bool compare_abbreviation_name(std::string const& name, std::string const& abbreviation);

// An instance made from a plugin's JSON text: the members of an object
// become its own attributes (strings as they are, other values as compact
// JSON); an empty text or another value gives an empty instance. Text that
// is not JSON throws the JSON reader's parse error.
std::shared_ptr<Instance> convert_string_to_instance(std::string const& text);

namespace short_term {

// The instances within one document. Person concepts are linked by the
// name parts inside them ("PersonGiv", "PersonFam", "FamilyName"); every
// other handled concept by its key. Belongs to one document's thread.
class Store : public IStore {
 public:
  explicit Store(std::shared_ptr<IStore> long_term = nullptr);
  ~Store() override;

  bool is_instance(Concept* concept) override;
  // Links by the rules of the concept's uri, then hands the concept to the
  // long-term store when there is one.
  void check_concept(Blackboard& blackboard, Concept* concept) override;
  // By instance number; else the long-term store's instance of the
  // concept's key.
  std::shared_ptr<Instance> get_instance(Blackboard& blackboard, Concept const* concept) override;
  // Joins the given-name mentions whose key has been indexed since.
  void close() override;

  void check_person(Blackboard& blackboard, Concept* concept);
  void check_any(Blackboard& blackboard, Concept* concept);
  // Indexes number under key (not twice in a row) and returns its instance.
  std::shared_ptr<Instance> add_2_index(std::string const& key, long number);

  // The concept uris handled.
  std::set<std::string> instance_concepts;
  // The last instance number given.
  std::int64_t counter = 0;
  std::map<std::int64_t, std::shared_ptr<Instance>> instance_table;
  std::map<std::string, std::vector<std::int64_t>> key_index;
  // Mentions waiting for a full person name with this family key.
  std::multimap<std::string, Concept*> pending_family;
  // Given-name mentions waiting for close().
  std::vector<std::pair<std::string, Concept*>> pending_given;
  std::shared_ptr<IStore> long_term;

 private:
  void join(Concept* concept, std::int64_t number, bool (*filter)(std::string const&));
};

// A store for the document: the uris of its own option "instances"
// (default "Person"; "GivenName" is added with "Person"; uris of
// intermediate "$" concepts are left out, those are removed after every
// domain run). Null when no uri is left.
std::shared_ptr<IStore> create_store(Blackboard& blackboard);

}  // namespace short_term

namespace long_term {

// The instances that the plugin module of the analyzer option
// "instance_module" knows. Built once per analyzer, then only read, so
// documents on many threads use it at once; the plugin's functions must be
// thread-safe.
class Store : public IStore {
 public:
  // Asks "<module>::get_instances" for the handled uris. Throws
  // qor::Exception "Invalid json option." + the reason when the answer is
  // not a JSON array; plugin errors propagate.
  Store(EngineInterface const* engine, std::shared_ptr<IOptions> const& options);
  ~Store() override;

  bool is_instance(Concept* concept) override;
  // Asks "<module>::check_instance" for the concept's canonical text and
  // keeps the answer as the concept's key; "false" and "" leave no key.
  void check_concept(Blackboard& blackboard, Concept* concept) override;
  // The instance of the concept's key, fetched with "<module>::get_instance"
  // once per document and key.
  std::shared_ptr<Instance> get_instance(Blackboard& blackboard, Concept const* concept) override;

  std::string module;
  std::string get_uri;
  std::string check_uri;
  std::set<std::string> concepts;
};

// The store of an analyzer, or null without "instance_module" or when the
// plugin names no uri.
std::shared_ptr<IStore> create_store(std::shared_ptr<EngineInterface> const& engine,
                                     std::shared_ptr<IOptions> const& options);

}  // namespace long_term
}  // namespace instances
}  // namespace qor

#endif  // ZENTAK_ENTITIES_INSTANCES_H_
