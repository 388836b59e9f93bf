/*
 * Implements the rule functions that delete concepts or copy attributes between them. Each handler
 * turns a name argument into a filter through get_filter, uses algin_to_top_sibling to pick the
 * concept that the filter accepts among those sharing the call concept's span, and then walks the
 * annotation list from that concept up to its end_annotation. Deleting sets both the deleted and
 * the filtered flag. An EqualFilter skips concepts already marked deleted, so a concept deleted
 * once is not matched again.
 */
#include "matching/concept_editing.h"

#include <exception>
#include <iostream>
#include <utility>

#include "document/attributes.h"
#include "document/nested_deletion.h"
#include "entities/conjecture.h"
#include "foundation/attribute_string.h"
#include "foundation/logging.h"

namespace qor {
namespace {

bool is_concept(Annotation const* annotation) {
  return annotation != nullptr && annotation->type == Annotation::kConcept;
}

bool same_span(Annotation const* a, Annotation const* b) {
  return a->begin_offset == b->begin_offset && a->end_offset == b->end_offset;
}

void mark_deleted_and_filtered(Concept* concept) {
  concept->state.set(Concept::deleted);
  concept->state.set(Concept::filtered);
  mark_childeren_as_deleted(concept, Concept::deleted);
  mark_childeren_as_deleted(concept, Concept::filtered);
}

template <typename Accept>
void add_attributes(Attributes const& source, Concept* to, Accept const& accept) {
  for (auto const& pair : source) {
    if (accept(pair.first)) to->add(pair, kSharedIfAny);
  }
}

// A null filter accepts every key; otherwise the filter's string overload decides per key, so an
// EqualFilter copies only the key equal to its text. Own pairs are added first, then the shared
// list when there is one.
void copy_attributes(Concept const* from, Concept* to, BaseFilter const* filter) {
  auto const accept = [filter](std::string const& key) { return filter == nullptr || (*filter)(key); };
  // Copying a concept onto itself adds to the lists being read.
  ConceptAttributes const own_copy = from == to ? from->attributes : ConceptAttributes();
  ConceptAttributes const& source = from == to ? own_copy : from->attributes;
  add_attributes(source.attributes, to, accept);
  if (source.shared_attributes != nullptr) add_attributes(*source.shared_attributes, to, accept);
}

}  // namespace

EqualFilter::EqualFilter(std::string name) : BaseFilter(std::move(name)) {}

bool EqualFilter::check(Annotation const* annotation) const {
  return is_concept(annotation) && static_cast<Concept const*>(annotation)->uri == text();
}

bool EqualFilter::operator()(Annotation const* annotation) const {
  return check(annotation) && !static_cast<Concept const*>(annotation)->state.test(Concept::deleted);
}

bool EqualFilter::operator()(std::string const& text_to_test) const { return text_to_test == text(); }

std::shared_ptr<BaseFilter> get_filter(std::string const& pattern) {
  // Only a pattern of at least two characters that both starts and ends with '/' is a regular
  // expression, so "/" alone and "Pers/" are exact names.
  if (pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/') {
    try {
      return std::make_shared<RegexFilter>(pattern);
    } catch (std::exception const& error) {
      std::cerr << "Could not parse regular expression. " << error.what() << ":" << pattern
                << std::endl;
      return nullptr;
    }
  }
  return std::make_shared<EqualFilter>(pattern);
}

Concept* algin_to_top_sibling(std::shared_ptr<BaseFilter> const& filter, Concept* concept) {
  if (concept == nullptr) return nullptr;
  for (Annotation* c = concept; is_concept(c) && same_span(c, concept); c = c->next) {
    if ((*filter)(c)) return static_cast<Concept*>(c);
  }
  for (Annotation* c = concept; is_concept(c) && same_span(c, concept); c = c->prev) {
    if ((*filter)(c)) return static_cast<Concept*>(c);
  }
  // Both walks stop at the first non-concept or differently spanned annotation. With no accepted
  // sibling the caller gets the starting concept back and treats it as the target, whatever its
  // uri.
  return concept;
}

std::vector<Concept*> find_concepts(Concept* concept, std::string const& uri) {
  std::vector<Concept*> found;
  Annotation* const end = concept->end_annotation;
  if (end == nullptr) return found;
  Annotation* start = concept;
  // Backs up over earlier annotations of the same span so that siblings listed before `concept`
  // are searched too. If the walk reaches the list head without meeting a different span, the
  // search starts at `concept` itself.
  for (Annotation* a = concept->prev; a != nullptr; a = a->prev) {
    if (!same_span(a, concept)) {
      start = a->next;
      break;
    }
  }
  for (Annotation* a = start; a != nullptr && a != end; a = a->next) {
    if (!is_concept(a)) continue;
    auto* c = static_cast<Concept*>(a);
    if (c->uri == uri && !c->state.test(Concept::deleted)) found.push_back(c);
  }
  return found;
}

void delete_concept(std::shared_ptr<BaseFilter> const& filter, Annotation* begin, Annotation* end) {
  for (Annotation* a = begin; a != nullptr && a != end; a = a->next) {
    if ((*filter)(a)) mark_deleted_and_filtered(static_cast<Concept*>(a));
  }
}

void delete_concept_attributes(std::shared_ptr<BaseFilter> const& filter, Annotation* begin,
                               Annotation* end, ConceptAttributes const& attributes) {
  for (Annotation* a = begin; a != nullptr && a != end; a = a->next) {
    if (!(*filter)(a)) continue;
    auto* c = static_cast<Concept*>(a);
    for (auto const& [key, value] : attributes.attributes) {
      // Only the own list of `attributes` is read, so a call's "concept" key and any bookkeeping
      // keys in that list are also taken for removal. A key the concept lacks is skipped.
      if (c->has_attribute(key)) c->remove_attribute(key, to_string(value));
    }
  }
}

std::size_t count_valid_attributes(ConceptAttributes const& attributes) {
  std::size_t n = attributes.attributes.size() +
                  (attributes.shared_attributes != nullptr ? attributes.shared_attributes->size() : 0);
  // Bookkeeping keys are subtracted only when there is more than one attribute, and "_domain" is
  // not subtracted once "_rule" has brought the count to 1. So {concept, _rule, _domain} goes 3,
  // 2, 1; {_rule, _domain} gives 1; {_rule} alone gives 1.
  if (n <= 1) return n;
  if (attributes.has_attribute("_rule")) {
    --n;
    if (n == 1) return 1;
  }
  if (attributes.has_attribute("_domain")) --n;
  return n;
}

void inherit_attributes(Concept const* from, Concept* to, std::string const& pattern) {
  if (pattern.empty()) {
    copy_attributes(from, to, nullptr);
    return;
  }
  std::shared_ptr<BaseFilter> const filter = get_filter(pattern);
  if (filter != nullptr) copy_attributes(from, to, filter.get());
}

std::string FilterHandler::operator()(runtime::Context const& context) const {
  Concept* const call = context.concept;
  if (call == nullptr) return std::string();
  std::string const& pattern = call->get_attribute("concept");
  if (pattern.empty()) return std::string();
  std::shared_ptr<BaseFilter> const filter = get_filter(pattern);
  if (filter == nullptr) return std::string();
  Concept* const c = algin_to_top_sibling(filter, call);
  if (count_valid_attributes(call->attributes) == 1) {
    // The scan starts at c, so c is already marked when the filter accepts it. The explicit mark
    // below also covers the fallback where c is the call concept, which the filter rejected.
    delete_concept(filter, c, c->end_annotation);
    if (context.blackboard != nullptr) delete_conjecture(*context.blackboard, c, c->uri);
    mark_deleted_and_filtered(c);
    call->state.set(Concept::deleted);
  } else {
    // The call is marked first, so when it is itself the aligned concept an EqualFilter skips it
    // as deleted and leaves its arguments in place.
    call->state.set(Concept::deleted);
    delete_concept_attributes(filter, c, c->end_annotation, call->attributes);
  }
  return std::string();
}

std::string PushAttHandler::operator()(runtime::Context const& context) const {
  Concept* const call = context.concept;
  if (call == nullptr) return std::string();
  std::string to;
  std::string from;
  // When a concept definition supplies arguments, they replace the call's "to" and "from"
  // entirely.
  if (context.arguments) {
    to = get_attribute(*context.arguments, "to");
    from = get_attribute(*context.arguments, "from");
  } else {
    to = call->get_attribute("to");
    from = call->get_attribute("from");
  }
  if (to.empty() || from.empty()) {
    wlog::log_runtime(wlog::kError, [call](std::ostream& out) {
      out << "zek::push_att function requires a 'from' and 'to' attribute !" << call->attributes;
    });
    return std::string();
  }
  std::shared_ptr<BaseFilter> const source_filter = get_filter(from);
  if (source_filter == nullptr) return std::string();
  Concept const* const source = algin_to_top_sibling(source_filter, call);
  std::shared_ptr<BaseFilter> const target_filter = get_filter(to);
  if (target_filter == nullptr) return std::string();
  std::string const& pattern = call->get_attribute("attributes");
  Concept* const top = context.top_concept;
  // Without a top concept only one target is edited: the concept "to" names on the source's span,
  // or else the source itself. copy_attributes handles that self-copy by copying its own lists
  // first.
  if (top == nullptr) {
    inherit_attributes(source, algin_to_top_sibling(target_filter, const_cast<Concept*>(source)),
                       pattern);
    return std::string();
  }
  for (Annotation* a = top; a != nullptr && a != top->end_annotation; a = a->next) {
    if ((*target_filter)(a)) inherit_attributes(source, static_cast<Concept*>(a), pattern);
  }
  return std::string();
}

std::string InheritAttHandler::operator()(runtime::Context const& context) const {
  Concept* const call = context.concept;
  if (call == nullptr) return std::string();
  std::string const& to = call->get_attribute("to");
  std::string const& from = call->get_attribute("from");
  if (to.empty() || from.empty()) {
    wlog::log_runtime(wlog::kError, [](std::ostream& out) {
      out << "zek::inherit function requires a from and to attributes !";
    });
    return std::string();
  }
  // Targets are looked up first, so a missing target spares the source search. Only the first
  // match of each is used.
  std::vector<Concept*> const targets = find_concepts(call, to);
  if (targets.empty()) return std::string();
  std::vector<Concept*> const sources = find_concepts(call, from);
  if (sources.empty()) return std::string();
  inherit_attributes(sources.front(), targets.front(), call->get_attribute("attributes"));
  return std::string();
}

}  // namespace qor
