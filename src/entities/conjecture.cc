/*
 * Learns entity texts while a document is processed and finds them again elsewhere in it.
 * Conjector wraps the blackboard's collector: each concept inserted through it is recorded under
 * its stripped text, along with variants from its _ending and _replace attributes, unless the
 * concept's uri starts with '$' or names a function. delete_conjecture() marks an entry as
 * deleted. apply_conjecture() compiles the remaining entries into a lexicon and matches it from
 * every token of the document. For each match whose end falls on a token boundary, it inserts a
 * concept that shares the learnt entry's attributes.
 */
#include "entities/conjecture.h"

#include <vector>

#include "afst/builder.h"
#include "afst/text_input.h"
#include "document/annotation_string.h"
#include "document/attributes.h"
#include "document/blackboard.h"
#include "document/stream_collection.h"
#include "foundation/logging.h"
#include "foundation/regex.h"
#include "foundation/split_join.h"
#include "language/lexicon_facade.h"
#include "matching/rule_functions.h"

namespace qor {
namespace conjecture {
namespace {

// Characters the builder's entry format gives a meaning ('+' also parts
// text and uri in the labels of the learnt lexicon).
std::string strip_special(std::string text) {
  // sizeof minus one leaves out the terminating null, so a '\0' in the text is kept; "a.b+c"
  // becomes "abc".
  static char const kSpecial[] = "(){}:.[]*+";
  std::string::size_type kept = 0;
  for (char c : text) {
    if (std::char_traits<char>::find(kSpecial, sizeof(kSpecial) - 1, c) == nullptr) {
      text[kept++] = c;
    }
  }
  text.resize(kept);
  return text;
}

template <typename Write>
void trace(Write&& write) {
  // Every trace line gets the "[CONJECTURE]:" prefix before the caller's text.
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
    out << "[CONJECTURE]:";
    write(out);
  });
}

}  // namespace

Conjector::Conjector(Blackboard* blackboard) : blackboard_(blackboard) {}

Conjector::~Conjector() = default;

Concept* Conjector::operator()(RawPtrIterator first, RawPtrIterator last, std::string const& uri,
                               std::string const& attributes, Concept* parent,
                               std::string const& rule_id) {
  return (*this)(first.get(), last.get(), uri, attributes, parent, rule_id);
}

Concept* Conjector::operator()(Annotation const* first, Annotation const* last,
                               std::string const& uri, std::string const& attributes,
                               Concept* parent, std::string const& rule_id) {
  // The span's text is taken before the insertion, from first up to last.
  std::string const text =
      get_annotation_string(RawPtrIterator(const_cast<Annotation*>(first)),
                            RawPtrIterator(const_cast<Annotation*>(last)));
  Concept* concept =
      (*blackboard_->collector)(first, last, uri, attributes, parent, rule_id);
  // Null results, '$' uris and function uris are returned without learning anything.
  if (concept == nullptr || (!uri.empty() && uri[0] == '$') || is_function(uri)) return concept;
  std::string const learnt = strip_special(text);
  // When the base text cannot be added, no variants are tried either.
  if (!add_entry(concept, uri, learnt)) return concept;
  // Keys beginning with "_" stay in the concept's own list after sharing.
  Attributes const own = concept->attributes.attributes;
  for (auto const& [key, value] : own) {
    // Each _ending value adds the learnt text with that value appended: learnt "walk" with _ending
    // "ed" adds "walked". All endings are added before any replacement.
    if (key == "_ending") add_entry(concept, uri, learnt + to_string(value));
  }
  for (auto const& [key, value] : own) {
    if (key != "_replace") continue;
    std::vector<std::string> parts;
    string::split_vector(parts, to_string(value), '/');
    // Only values that split into exactly four pieces at '/' are used: piece 1 is the pattern and
    // piece 2 the replacement applied to the learnt text. Other values are skipped without a
    // message.
    if (parts.size() != 4) continue;
    add_entry(concept, uri, RegexReplace(learnt, zek_regex(parts[1]), parts[2]));
  }
  return concept;
}

bool Conjector::add_entry(Concept* concept, std::string const& uri, std::string const& text) {
  // Entries are keyed by text: a new text always succeeds and shares the concept's attributes into
  // a fresh ConceptData.
  auto const found = entries_.find(text);
  if (found == entries_.end()) {
    trace([&](std::ostream& out) {
      out << "      --  " << text << "=" << uri << "@" << print_verbose(concept->attributes);
    });
    auto entry = std::make_shared<ConceptData>();
    entry->uri = uri;
    entry->concept = concept;
    entry->attributes.share_from_this(concept->attributes, ConceptAttributes::CAFT_None);
    entries_.emplace(text, entry);
    trace([&](std::ostream& out) {
      out << "      -- store: " << print_verbose(entry->attributes);
    });
    trace([&](std::ostream& out) {
      out << "      -- concept:" << text << "=" << uri << "@"
          << print_verbose(concept->attributes);
    });
    return true;
  }
  ConceptData& entry = *found->second;
  // A deleted entry stays in the map and keeps blocking its text, so a later concept with that
  // text is not learnt.
  if (entry.deleted) return false;
  // The same concept with the same uri merges its attributes again. Any other concept for a known
  // text is refused, even when its uri is equal.
  if (entry.uri == uri && entry.concept == concept) {
    entry.attributes.add(concept->attributes.attributes, kSharedIfAny);
    trace([&](std::ostream& out) {
      out << "      -- store: " << print_verbose(entry.attributes);
    });
    return true;
  }
  trace([&](std::ostream& out) {
    out << " ! Cannot merge types  : " << text << " as " << entry.uri << " and " << uri;
  });
  return false;
}

void Conjector::mark_as_deleted(Concept const* concept, std::string const& uri) {
  auto* const begin = const_cast<Concept*>(concept);
  std::string const text =
      get_annotation_string(RawPtrIterator(begin), RawPtrIterator(concept->end_annotation));
  trace([&](std::ostream& out) { out << " remove:" << uri << ":" << text; });
  auto const found = entries_.find(text);
  // Marks the entry only when its recorded uri matches the given one; with a different uri the
  // entry stays live.
  if (found != entries_.end() && found->second->uri == uri) found->second->deleted = true;
}

}  // namespace conjecture

namespace {

conjecture::Conjector* collector_of(Blackboard& blackboard) {
  // Null when the blackboard has no conjecture collector or it is not a Conjector.
  return dynamic_cast<conjecture::Conjector*>(blackboard.conjecture_collector.get());
}

// The end of the span of a hit from `token` to the document offset `end`:
// the annotation after the first token ending at or after it. Null when the
// sentence ends first: a hit is never cut to fit its sentence.
Annotation* span_end(Token* token, std::uint64_t end) {
  // Example: with tokens [0,4) and [5,9) and an end of 9, the annotation after the second token is
  // returned. Reaching the end of the stream or of the list first gives null.
  for (Annotation* at = token; at != nullptr; at = at->next) {
    if (at->type == Annotation::kToken && at->end_offset >= end) return at->next;
    if (at->type == Annotation::kEndOfStream) return nullptr;
  }
  return nullptr;
}

void apply_at(Blackboard& blackboard, conjecture::Conjector const& collector,
              core::LexiconFacade const& lexicon, annotation_stream_info const& stream,
              Token* token) {
  // begin_map turns the token's document offset into a position in the stream text; a token
  // without one is skipped.
  auto const position = stream.begin_map.find(static_cast<std::int32_t>(token->begin_offset));
  if (position == stream.begin_map.end()) return;
  std::uint64_t const p = position->second;
  char const* const text = stream.text.data();
  // Every lexicon match starting at p is tried. end_map must map its end back to the document, so
  // matches ending where no mapped position lies are dropped.
  auto const results = lexicon.up(text + p, text + stream.text.size());
  for (auto const& [length, label] : results) {
    auto const end = stream.end_map.find(p + static_cast<std::uint64_t>(length));
    if (end == stream.end_map.end()) continue;
    // Labels are split at their first '+' into text and uri; the text must still name a learnt
    // entry.
    std::size_t const plus = label.find('+');
    if (plus == std::string::npos) continue;
    auto const entry = collector.entries().find(label.substr(0, plus));
    if (entry == collector.entries().end()) continue;
    Annotation* const last = span_end(token, end->second);
    if (last == nullptr) continue;
    Concept* concept = (*blackboard.collector)(token, last, label.substr(plus + 1), "", nullptr,
                                               "conjecture");
    if (concept == nullptr) continue;
    // The match's concept receives the learnt entry's attributes through sharing.
    entry->second->attributes.share_from_this_uniq(concept->attributes);
    wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
      out << "[CONJECTURE]: inplace: " << concept->uri << concept->begin_offset << ":"
          << print_verbose(concept->attributes);
    });
  }
}

}  // namespace

std::shared_ptr<conjecture::Conjector> create_conjecture_collector(Blackboard& blackboard) {
  return std::make_shared<conjecture::Conjector>(&blackboard);
}

void delete_conjecture(Blackboard& blackboard, Concept const* concept, std::string const& uri) {
  conjecture::Conjector* const collector = collector_of(blackboard);
  // Does nothing when no Conjector is present or it has learnt nothing.
  if (collector != nullptr && !collector->entries().empty()) {
    collector->mark_as_deleted(concept, uri);
  }
}

void apply_conjecture(Blackboard& blackboard) {
  conjecture::Conjector* const collector = collector_of(blackboard);
  if (collector == nullptr || collector->entries().empty()) return;
  afst::Builder builder;
  bool pushed = false;
  // The lambdas below name the bindings they capture: C++17 lets no lambda
  // capture a structured binding itself.
  for (auto const& [text, entry] : collector->entries()) {
    // Deleted entries are logged and left out of the lexicon.
    if (entry->deleted) {
      wlog::log(wlog::kRuntime, wlog::kTrace, [&text = text, &entry = entry](std::ostream& out) {
        out << "[CONJECTURE]: ignore: " << text << "=" << entry->uri << " "
            << print_verbose(entry->attributes);
      });
      continue;
    }
    builder.open_rule();
    // Stripped again because _ending and _replace variants are stored without stripping, and the
    // builder's format characters must not enter the entry line.
    std::string const stripped = conjecture::strip_special(text);
    wlog::log(wlog::kRuntime, wlog::kTrace, [&stripped, &entry = entry](std::ostream& out) {
      out << "[CONJECTURE]: adding: " << stripped << "=" << entry->uri << " "
          << print_verbose(entry->attributes);
    });
    // apply_at() later splits each label it gets at the first '+' into the text and the uri.
    afst::push_arcs_line(builder, stripped + ":" + stripped + "[+" + entry->uri + "]");
    builder.close_rule();
    pushed = true;
  }
  // No lexicon is built when every entry was deleted.
  if (!pushed) return;
  builder.applyUnion(0);
  builder.build(true);
  core::LexiconFacade const lexicon(builder.simple_copy(), "conjecture", "");
  stream_collection_type& streams = get_stream_collection(blackboard);
  annotation_stream_info& stream = streams[lexicon.input()];
  // The stream for the lexicon's input is built only when its begin_map is empty, and reused
  // otherwise.
  if (stream.begin_map.empty()) {
    stream = get_annotation_buffer(*blackboard.annotations, lexicon.input());
    stream.stream_type = static_cast<std::int32_t>(lexicon.input());
  }
  // Tokens directly in the document and tokens inside sentences are both scanned, each as a
  // possible start of a match.
  for (Annotation& top : *blackboard.annotations) {
    if (top.type == Annotation::kToken) {
      apply_at(blackboard, *collector, lexicon, stream, static_cast<Token*>(&top));
      continue;
    }
    if (top.type != Annotation::kSentence) continue;
    for (Annotation* at = static_cast<Sentence&>(top).annotations.head; at != nullptr;
         at = at->next) {
      if (at->type == Annotation::kToken) {
        apply_at(blackboard, *collector, lexicon, stream, static_cast<Token*>(at));
      }
    }
  }
}

std::ostream& add_to_stream(std::ostream& out, Attributes const& list) {
  // Writes key="value" pairs joined by ';' after '@': a=1 and b=x give @a="1";b="x".
  out << '@';
  bool first = true;
  for (auto const& [key, value] : list) {
    if (!first) out << ';';
    first = false;
    out << key << "=\"" << to_string(value) << '"';
  }
  return out;
}

}  // namespace qor
