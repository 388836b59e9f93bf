/*
 * Links concept mentions to shared instances. apply walks each sentence and offers unlinked
 * concepts first to the per-document short_term::Store, then to the plugin-backed
 * long_term::Store. The short-term store numbers instances from counter and maps normalised keys
 * to numbers in key_index and numbers to instances in instance_table; join sets a concept's lid
 * and shares the instance's attributes with it. Person mentions that cannot be linked yet wait in
 * pending_family or pending_given until a matching instance is created or close() runs. The
 * long-term store sets a concept's did from the plugin, and get_instance later fetches and caches
 * the instance for that key.
 */
#include "entities/instances.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <nlohmann/json.hpp>

#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/annotation_string.h"
#include "document/blackboard.h"
#include "document/context.h"
#include "document/plugin_calls.h"
#include "entities/instance.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/normalize.h"
#include "foundation/options.h"

namespace qor {
namespace instances {
namespace {

constexpr char kPerson[] = "Person";
constexpr char kGivenName[] = "GivenName";
constexpr char kPersonGiv[] = "PersonGiv";
constexpr char kPersonFam[] = "PersonFam";
constexpr char kFamilyName[] = "FamilyName";

IStore* long_term_of(Blackboard const& blackboard) {
  return blackboard.analyzer != nullptr ? blackboard.analyzer->long_term_store().get() : nullptr;
}

// The live concepts of `uri` among the parts of `concept`: from the run of
// annotations with its exact span just before it, up to its end marker.
std::vector<Concept*> parts(Concept const* concept, char const* uri) {
  Annotation const* start = concept;
  // Stepping back over annotations with the concept's exact span lets a part spanning the whole
  // concept be found even when it precedes the concept in the list.
  while (start->prev != nullptr && start->prev->begin_offset == concept->begin_offset &&
         start->prev->end_offset == concept->end_offset) {
    start = start->prev;
  }
  std::vector<Concept*> found;
  for (Annotation* a = const_cast<Annotation*>(start); a != nullptr && a != concept->end_annotation;
       a = a->next) {
    if (a->type != Annotation::kConcept) continue;
    auto* part = static_cast<Concept*>(a);
    if (!part->state.test(Concept::deleted) && part->uri == uri) found.push_back(part);
  }
  return found;
}

// Code points of a UTF-8 text; a malformed sequence reads as U+FFFD.
std::u32string code_points(std::string const& text) {
  std::u32string out;
  std::int32_t i = 0;
  auto const length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    out.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
  }
  return out;
}

bool is_separator(char32_t c) { return c == '.' || c == '-'; }

}  // namespace

bool NoGender(std::string const& key) { return key != "gender"; }

IStore::~IStore() = default;

void IStore::close() {}

std::string get_normalized_index_string(Concept const* concept) {
  return string::normalize_word(get_person_canonical(concept));
}

bool compare_abbreviation_name(std::string const& name_text, std::string const& abbreviation_text) {
  std::u32string const name = code_points(name_text);
  std::u32string const abbreviation = code_points(abbreviation_text);
  if (abbreviation.empty()) return name.empty();
  std::size_t n = 0;
  std::size_t a = 0;
  // Each round matches one abbreviation segment against one name word: the segment's first letter
  // must equal the word's first letter, then its lower-case letters must continue the word letter
  // by letter. For "K.T." against "Karel Tomis", 'K' matches, '.' ends the segment, n jumps to 6,
  // 'T' matches name[6], and both texts end together, so the result is true.
  while (true) {
    if (n == name.size()) return true;
    if (abbreviation[a] != name[n]) return false;
    for (++a; a < abbreviation.size(); ++a) {
      char32_t const c = abbreviation[a];
      // An upper-case letter or a separator starts the next segment; characters that are neither
      // lower- nor upper-case are passed over without consuming the name.
      if (is_separator(c) || u_isupper(static_cast<UChar32>(c))) break;
      if (u_islower(static_cast<UChar32>(c))) {
        ++n;
        if (n == name.size() || name[n] != c) return false;
      }
    }
    if (a < abbreviation.size() && is_separator(abbreviation[a])) ++a;
    std::size_t const space = name.find(U' ', n);
    n = space == std::u32string::npos ? name.size() : space + 1;
    // An abbreviation that is used up fits only if no name word is left: "K." against "Karel
    // Tomis" stops with n at 6 of 11, so the result is false.
    if (a == abbreviation.size()) return n == name.size();
  }
}

std::shared_ptr<Instance> convert_string_to_instance(std::string const& text) {
  auto instance = std::make_shared<Instance>();
  if (text.empty()) return instance;
  nlohmann::json const value = nlohmann::json::parse(text);
  if (!value.is_object()) return instance;
  for (auto const& [key, member] : value.items()) {
    instance->add(key, member.is_string() ? member.get<std::string>() : member.dump(), kOwnList);
  }
  return instance;
}

void apply(Blackboard* blackboard) {
  IStore* const short_term = blackboard->short_term_store.get();
  IStore* const long_term = long_term_of(*blackboard);
  if (short_term == nullptr && long_term == nullptr) return;
  for (Annotation* node = blackboard->annotations->head; node != nullptr; node = node->next) {
    Annotation* a = static_cast<Sentence*>(node)->annotations.head;
    while (a != nullptr) {
      // After a store has handled the concept, the walk continues past its end marker, so the
      // concepts nested in it are not offered; otherwise it moves to the next annotation.
      Annotation* resume = a;
      auto* concept = a->type == Annotation::kConcept ? static_cast<Concept*>(a) : nullptr;
      if (concept != nullptr && !concept->state.test(Concept::deleted) && !concept->did) {
        if (short_term != nullptr && short_term->is_instance(concept)) {
          short_term->check_concept(*blackboard, concept);
          resume = concept->end_annotation;
        }
        // The short-term store may already have set did through its own long-term hand-off;
        // testing did again keeps the long-term plugin from being asked twice for the same
        // concept.
        if (!concept->did && long_term != nullptr && long_term->is_instance(concept)) {
          long_term->check_concept(*blackboard, concept);
          resume = concept->end_annotation;
        }
      }
      a = resume->next;
    }
  }
  // close() runs once, after every sentence, so given-name mentions can be joined to keys indexed
  // later in the document.
  if (short_term != nullptr) short_term->close();
}

namespace short_term {

Store::Store(std::shared_ptr<IStore> long_term) : long_term(std::move(long_term)) {}

Store::~Store() = default;

bool Store::is_instance(Concept* concept) { return instance_concepts.count(concept->uri) != 0; }

void Store::check_concept(Blackboard& blackboard, Concept* concept) {
  if (!concept->did && is_instance(concept)) {
    if (concept->uri == kPerson) {
      check_person(blackboard, concept);
    } else if (concept->uri == kGivenName) {
      std::string const key = get_normalized_index_string(concept);
      auto const found = key_index.find(key);
      if (found != key_index.end()) {
        // A given name joins the newest instance indexed under its key; otherwise it waits in
        // pending_family and is joined, gender excepted, when check_person creates a new instance
        // whose family key equals that key.
        join(concept, found->second.back(), &ConceptAttributes::CAFT_None);
      } else {
        pending_family.emplace(key, concept);
      }
    } else {
      check_any(blackboard, concept);
    }
  }
  if (long_term != nullptr) long_term->check_concept(blackboard, concept);
}

void Store::join(Concept* concept, std::int64_t number, bool (*filter)(std::string const&)) {
  concept->lid = number;
  // operator[] leaves a null entry for a number not yet in the table; the concept still gets the
  // number as lid, but no attributes are shared.
  std::shared_ptr<Instance>& instance = instance_table[number];
  if (instance != nullptr) instance->share_from_this(concept->attributes, filter);
}

std::shared_ptr<Instance> Store::add_2_index(std::string const& key, long number) {
  std::vector<std::int64_t>& numbers = key_index[key];
  // Only the last number is compared: under [3, 5], adding 3 gives [3, 5, 3], while adding 5 again
  // changes nothing.
  if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
  auto const found = instance_table.find(number);
  return found != instance_table.end() ? found->second : nullptr;
}

void Store::check_any(Blackboard&, Concept* concept) {
  std::string const key = get_normalized_index_string(concept);
  auto const found = key_index.find(key);
  // A known key links the mention to the newest instance under it, which is the vector's back.
  if (found != key_index.end()) {
    join(concept, found->second.back(), &ConceptAttributes::CAFT_None);
    return;
  }
  ++counter;
  std::string const canon = concept->get_attribute("canonical");
  auto instance = std::make_shared<Instance>();
  instance->add("text", get_canonical(concept), kSharedIfAny);
  instance_table[counter] = instance;
  join(concept, counter, &ConceptAttributes::CAFT_None);
  // The new number is indexed under the raw canonical attribute and under the normalised key when
  // it differs. With both empty nothing is indexed, so the next mention with an empty key gets a
  // new instance too.
  if (!canon.empty()) {
    add_2_index(canon, counter);
    if (!key.empty() && key != canon) add_2_index(key, counter);
  } else if (!key.empty()) {
    add_2_index(key, counter);
  }
}

void Store::check_person(Blackboard& blackboard, Concept* concept) {
  std::vector<Concept*> const givens = parts(concept, kPersonGiv);
  std::vector<Concept*> const families = parts(concept, kPersonFam);
  // Without exactly one given part, a single family part links by its key to the oldest instance
  // under it (front, not back) or waits in pending_family. Otherwise the whole person's key is
  // looked up, and a miss leaves the concept unlinked.
  if (givens.size() != 1) {
    if (families.size() == 1) {
      std::string const key = get_normalized_index_string(families.front());
      auto const found = key_index.find(key);
      if (found != key_index.end()) {
        join(concept, found->second.front(), &ConceptAttributes::CAFT_None);
      } else {
        pending_family.emplace(key, concept);
      }
    } else {
      auto const found = key_index.find(get_normalized_index_string(concept));
      if (found != key_index.end()) {
        join(concept, found->second.back(), &ConceptAttributes::CAFT_None);
      }
    }
    return;
  }
  Concept* given = givens.front();
  // A given part alone links to the newest instance of its key, or waits in pending_given until
  // close().
  if (families.empty()) {
    std::string const key = get_normalized_index_string(given);
    auto const found = key_index.find(key);
    if (found != key_index.end()) {
      join(concept, found->second.back(), &ConceptAttributes::CAFT_None);
    } else {
      pending_given.emplace_back(key, concept);
    }
    return;
  }
  Concept* family = families.front();
  std::string family_key;
  std::string given_key;
  std::string given_canonical;
  std::string full_key;
  if (given->begin_offset == family->begin_offset && family->end_offset > given->end_offset) {
    // The given part is the start of a family name: the name is a family
    // name alone.
    given = nullptr;
    family_key = get_normalized_index_string(family);
    full_key = family_key;
  } else {
    // When the given and family parts cover the same span and a second family part exists, that
    // second part serves as the family name.
    if (given->begin_offset == family->begin_offset && given->end_offset == family->end_offset &&
        families.size() == 2) {
      family = families[1];
    }
    family_key = get_normalized_index_string(family);
    given_key = get_normalized_index_string(given);
    given_canonical = get_person_canonical(given);
    full_key = given_key + " " + family_key;
  }
  // With a non-empty genitive on the blackboard, each family or given key is also indexed with the
  // genitive appended, pointing at the same number.
  std::string const& gen = blackboard.genitive;

  // 0 stands for no instance found; counter is raised before use, so the numbers given out start
  // at 1.
  std::int64_t number = 0;
  auto const full = key_index.find(full_key);
  if (full != key_index.end()) {
    number = full->second.back();
  } else {
    // Without a full-name match, each FamilyName part's key offers candidates, oldest first. An
    // instance with no given name adopts this mention's given key. An instance whose given name
    // equals or is abbreviated by this mention's ("John" against "J.") is chosen.
    std::vector<Concept*> const family_names = parts(family, kFamilyName);
    for (Concept const* family_name : family_names) {
      auto const found = key_index.find(get_normalized_index_string(family_name));
      if (found == key_index.end()) continue;
      // add_2_index below may grow this very vector: walk a copy.
      std::vector<std::int64_t> const candidates = found->second;
      for (std::int64_t candidate : candidates) {
        std::shared_ptr<Instance> const& instance = instance_table[candidate];
        if (instance == nullptr) continue;
        std::string const given_there = instance->get_attribute("given");
        if (given_there.empty()) {
          add_2_index(given_key, candidate);
          instance->add("given", given_key, kSharedIfAny);
          number = candidate;
        } else if (given_there == given_canonical ||
                   compare_abbreviation_name(given_there, given_canonical)) {
          number = candidate;
        }
        if (number != 0) break;
      }
      if (number != 0) break;
    }
  }
  if (number != 0) {
    // Joining an existing instance also indexes this mention's family key, and its genitive form,
    // under that number, so later family-only mentions find it.
    add_2_index(family_key, number);
    if (!gen.empty()) add_2_index(family_key + gen, number);
    join(concept, number, &ConceptAttributes::CAFT_None);
    return;
  }

  // A new instance is indexed under its family, full and given keys, their genitive forms, and
  // every FamilyName part key that differs from the family key.
  ++counter;
  auto instance = std::make_shared<Instance>();
  instance_table[counter] = instance;
  add_2_index(family_key, counter);
  if (!gen.empty()) add_2_index(family_key + gen, counter);
  add_2_index(full_key, counter);
  if (given != nullptr) {
    add_2_index(given_key, counter);
    if (!gen.empty()) add_2_index(given_key + gen, counter);
  }
  for (Concept const* family_name : parts(family, kFamilyName)) {
    std::string const key = get_normalized_index_string(family_name);
    if (key != family_key) add_2_index(key, counter);
  }
  std::string const family_value = get_person_canonical(family);
  instance->add("family", family_value, kSharedIfAny);
  if (given != nullptr) {
    instance->add("given", given_canonical, kSharedIfAny);
    instance->add("canonical", given_canonical + " " + family_value, kSharedIfAny);
  }
  join(concept, counter, &ConceptAttributes::CAFT_None);
  // Mentions waiting for this family key are joined without gender and then dropped; they are
  // resolved only when a new instance is created, not on the join paths above.
  auto const [first, last] = pending_family.equal_range(family_key);
  for (auto it = first; it != last; ++it) join(it->second, counter, &NoGender);
  pending_family.erase(first, last);
}

void Store::close() {
  for (auto it = pending_given.begin(); it != pending_given.end();) {
    auto const found = key_index.find(it->first);
    if (found == key_index.end()) {
      ++it;
      continue;
    }
    join(it->second, found->second.back(), &ConceptAttributes::CAFT_None);
    it = pending_given.erase(it);
  }
}

std::shared_ptr<Instance> Store::get_instance(Blackboard& blackboard, Concept const* concept) {
  // A short-term number takes precedence over a long-term key; operator[] yields null for a number
  // with no instance.
  if (concept->lid) return instance_table[*concept->lid];
  if (long_term != nullptr && concept->did) return long_term->get_instance(blackboard, concept);
  return nullptr;
}

std::shared_ptr<IStore> create_store(Blackboard& blackboard) {
  std::shared_ptr<IStore> long_term;
  if (blackboard.analyzer != nullptr) long_term = blackboard.analyzer->long_term_store();
  auto store = std::make_shared<Store>(std::move(long_term));
  std::set<std::string> uris;
  args::parse_option_collection(uris, blackboard.options, "instances", kPerson);
  for (std::string const& uri : uris) {
    if (uri.empty() || uri.front() != '$') store->instance_concepts.insert(uri);
  }
  if (store->instance_concepts.count(kPerson) != 0) store->instance_concepts.insert(kGivenName);
  if (store->instance_concepts.empty()) return nullptr;
  return store;
}

}  // namespace short_term

namespace long_term {

// module is declared before get_uri and check_uri, so it is initialised first and both function
// names can be built from it; reordering those members would read module before it is built.
Store::Store(EngineInterface const* engine, std::shared_ptr<IOptions> const& options)
    : module(options != nullptr ? options->get("instance_module", "") : std::string()),
      get_uri(module + "::get_instance"),
      check_uri(module + "::check_instance") {
  if (module.empty()) return;
  std::string const text = plugins::call(*engine, module + "::get_instances");
  wlog::log(wlog::kRuntime, wlog::kTrace,
            [&](std::ostream& out) { out << "[INSTANCE]:" << text; });
  // The non-array throw is caught below as well, so a wrong shape and a parse error both reach the
  // caller prefixed with "Invalid json option.".
  try {
    nlohmann::json const value = nlohmann::json::parse(text);
    if (!value.is_array()) {
      throw Exception(" get_instances need to return a json string array.");
    }
    for (nlohmann::json const& element : value) {
      if (element.is_string()) concepts.insert(element.get<std::string>());
    }
  } catch (std::exception const& error) {
    throw Exception(std::string("Invalid json option.") + error.what());
  }
}

Store::~Store() = default;

bool Store::is_instance(Concept* concept) { return concepts.count(concept->uri) != 0; }

void Store::check_concept(Blackboard& blackboard, Concept* concept) {
  if (concept->did || !is_instance(concept)) return;
  // The plugin runs with this blackboard and this concept as its match context.
  plugins::set_match_context(runtime::Context(&blackboard, concept));
  std::string const canonical = get_canonical(concept);
  std::string key = plugins::trigger(blackboard, check_uri, {{1, canonical.c_str()}});
  // An empty answer (a document that allows no plugins) is no key either:
  // an empty key would send the results writer to the plugin.
  if (key != "false" && !key.empty()) concept->did = std::move(key);
}

std::shared_ptr<Instance> Store::get_instance(Blackboard& blackboard, Concept const* concept) {
  if (!concept->did) return nullptr;
  std::string const& key = *concept->did;
  // Instances are cached on the blackboard per key, so the plugin is called at most once per key
  // and document. An empty or non-object answer is cached as an empty instance, while a JSON parse
  // error propagates and caches nothing.
  auto const cached = blackboard.long_term_instances.find(key);
  if (cached != blackboard.long_term_instances.end()) return cached->second;
  wlog::log(wlog::kRuntime, wlog::kTrace,
            [&](std::ostream& out) { out << "[INSTANCE]:[" << get_uri << "]"; });
  std::string const text = plugins::call(*blackboard.engine(), get_uri, {{1, key.c_str()}});
  std::shared_ptr<Instance> instance = convert_string_to_instance(text);
  return blackboard.long_term_instances.emplace(key, std::move(instance)).first->second;
}

std::shared_ptr<IStore> create_store(std::shared_ptr<EngineInterface> const& engine,
                                     std::shared_ptr<IOptions> const& options) {
  auto store = std::make_shared<Store>(engine.get(), options);
  if (store->concepts.empty()) return nullptr;
  return store;
}

}  // namespace long_term
}  // namespace instances
}  // namespace qor
