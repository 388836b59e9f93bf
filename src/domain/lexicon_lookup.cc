/*
 * Runs every domain's lexicons over the document's text streams and inserts each hit as a concept.
 * all_domains_lexicon_lookup picks a logging or a silent instantiation. all_lexicon_lookup_logger
 * releases the stream table, builds each domain's streams through create_lookup_stream, then walks
 * each sentence's tokens through lookup_token per domain. lookup_token maps a token's begin offset
 * into each stream, asks the lexicon, and maps each hit's end back to a token before calling the
 * collector. lexicon_lookup is a separate direct query on a token's text.
 */
#include "domain/lexicon_lookup.h"

#include <iostream>
#include <type_traits>

#include "document/blackboard.h"
#include "document/stream_collection.h"
#include "domain/concept_collector.h"
#include "domain/domain_facade.h"
#include "domain/lexicon_logger.h"
#include "foundation/normalize.h"
#include "foundation/profiler_interface.h"
#include "language/lexicon_facade.h"
#include "matching/rule_functions.h"

namespace qor {
namespace {

using log::inline_logger::CodeNotThere;

// This property marks a token at which no lexicon answered; lookup_token adds or removes it at its
// end.
char const kNotFoundLexicon[] = "nf-lex";

bool has_lexicons(Blackboard const& blackboard) {
  for (auto const& entry : blackboard.domain_files) {
    if (entry.second != nullptr && !entry.second->lexicons.empty()) return true;
  }
  return false;
}

// The first token of the sentence from `from` on that ends at or after
// `end`; null when the sentence ends first.
Token* token_ending_at_or_after(Annotation* from, std::uint64_t end) {
  for (Annotation* at = from; at != nullptr; at = at->next) {
    if (at->type == Annotation::kToken && at->end_offset >= end) return static_cast<Token*>(at);
  }
  return nullptr;
}

template <class Logger>
void lookup_token(Blackboard& blackboard, DomainFacade const& domain, std::string const& origin,
                  stream_collection_type const& streams, Token* token) {
  // Under the CodeNotThere policy every logging block is discarded at compile time, so the silent
  // path builds no records.
  constexpr bool kLogging = !std::is_same<Logger, CodeNotThere>::value;
  bool found = false;
  for (auto const& [type, lexicon] : domain.lexicons) {
    // A lexicon whose input is no_stream or beyond has no slot in the stream table and is skipped.
    if (type >= no_stream) continue;
    annotation_stream_info const& stream = streams[type];
    char const* const text = stream.text.data();
    char const* const text_end = text + stream.text.size();
    // begin_map is a multimap from document offsets to stream positions, so one token start can
    // yield several positions, and each one is looked up.
    auto const positions = stream.begin_map.equal_range(static_cast<std::int32_t>(token->begin_offset));
    for (auto position = positions.first; position != positions.second; ++position) {
      std::uint64_t const p = position->second;
      if constexpr (kLogging) {
        Logger record;
        record.variables["action"] = std::string("lookup");
        record.variables["word"] = stream.text.substr(p);
        record.variables["input"] = get_stream_name(type);
      }
      // The lexicon matches from position p up to the end of the stream text and returns each
      // hit's length and label.
      auto const results = lexicon->up(text + p, text_end);
      // A lexicon answer counts as found even when none of its hits maps onto tokens.
      if (!results.empty()) found = true;
      for (auto const& [length, label] : results) {
        if constexpr (kLogging) {
          Logger record;
          record.variables["action"] = std::string("result");
          record.variables["end_match_offset"] = static_cast<int>(length);
          record.variables["uri"] = label;
          record.variables["total"] = static_cast<unsigned long>(p + length);
        }
        // A hit is kept only when p + length is a recorded end: with p 10 and length 5, end_map
        // needs key 15, otherwise the hit is skipped.
        auto const end = stream.end_map.find(p + static_cast<std::uint64_t>(length));
        if (end == stream.end_map.end()) continue;
        Token const* last = token_ending_at_or_after(token, end->second);
        // The hit must end exactly on a token's end within the sentence, and that token needs a
        // following annotation, which is passed to the collector as the second bound.
        if (last == nullptr || last->end_offset != end->second || last->next == nullptr) continue;
        // The label splits at its first '@', keeping the '@' in the attributes: "city@x=1" gives
        // uri "city" and attributes "@x=1".
        std::size_t const at = label.find('@');
        std::string const uri = at == std::string::npos ? label : label.substr(0, at);
        std::string const attributes = at == std::string::npos ? std::string() : label.substr(at);
        (*blackboard.collector)(token, last->next, uri, attributes, nullptr, origin);
        // Queued rule functions run after each insertion, before the next hit is handled.
        apply_delayed_functions(blackboard);
      }
    }
  }
  // found covers only this domain's lexicons, so a later domain's call can add or remove the
  // property again.
  if (found) {
    token->properties.erase(kNotFoundLexicon);
  } else if (token->properties.count("nf") != 0) {
    token->properties.insert(kNotFoundLexicon);
  }
}

template <class Logger>
bool all_lexicon_lookup_logger(Blackboard& blackboard) {
  // The header record prints even when no domain has a lexicon.
  if constexpr (!std::is_same<Logger, CodeNotThere>::value) {
    Logger record;
    record.variables["msg"] = std::string("[Stream Lookup]");
    record.variables["endl"] = true;
  }
  if (!has_lexicons(blackboard)) return false;
  stream_collection_type& streams = get_stream_collection(blackboard);
  // Every stream is released first, so create_lookup_stream, which skips streams whose begin_map
  // is filled, rebuilds them from the current annotations.
  for (annotation_stream_info& stream : streams) release_stream(stream);
  // The loops iterate over a copy, so changes to blackboard.domain_files during the loop do not
  // affect them.
  auto const domains = blackboard.domain_files;
  // The streams of all domains are built before any concept is inserted.
  for (auto const& entry : domains) {
    blackboard.set_current_domain(entry.second);
    create_lookup_stream(blackboard, entry.second);
  }
  for (auto const& [name, domain] : domains) {
    blackboard.set_current_domain(domain);
    std::string const origin = "lexicon:" + domain->get_sqlite_filename();
    if (blackboard.profiler) blackboard.profiler->start(origin);
    // The profiler span opens and closes even when can_run_lexicon refuses or there are no
    // annotations.
    if (blackboard.can_run_lexicon(name) && blackboard.annotations != nullptr) {
      for (Annotation& sentence : *blackboard.annotations) {
        if (sentence.type != Annotation::kSentence) continue;
        for (Annotation* at = static_cast<Sentence&>(sentence).annotations.head; at != nullptr;
             at = at->next) {
          if (at->type != Annotation::kToken) continue;
          lookup_token<Logger>(blackboard, *domain, origin, streams, static_cast<Token*>(at));
        }
      }
    }
    if (blackboard.profiler) blackboard.profiler->stop(origin);
  }
  return true;
}

}  // namespace

bool all_domains_lexicon_lookup(Blackboard& blackboard) {
  // The debug flag only chooses the instantiation; both run the same lookup.
  if (blackboard.dbg["stream_lookup"]) return all_lexicon_lookup_logger<LexiconLogger>(blackboard);
  return all_lexicon_lookup_logger<CodeNotThere>(blackboard);
}

void create_lookup_stream(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& domain) {
  bool const display = blackboard.dbg["streams"] || blackboard.dbg["stream_lookup"];
  if (display) std::cout << "Display Lexicon Streams" << std::endl;
  stream_collection_type& streams = get_stream_collection(blackboard);
  // When there is no domain or no annotations, the function returns after the heading has already
  // been printed.
  if (domain == nullptr || blackboard.annotations == nullptr) return;
  for (auto const& entry : domain->lexicons) {
    text_stream_type const own = entry.second->input();
    // A stream that is already built, by this domain or an earlier one, is kept, so domains
    // sharing an input read one buffer.
    if (own >= no_stream || !streams[own].begin_map.empty()) continue;
    streams[own] = get_annotation_buffer(*blackboard.annotations, own);
    streams[own].stream_type = static_cast<std::int32_t>(own);
    if (display) {
      std::cout << "input= " << get_stream_name(own) << std::endl
                << "[" << streams[own].text << "]" << std::endl;
    }
  }
}

// The first non-empty answer wins, and domains with a null facade are skipped.
std::vector<std::string> lexicon_lookup(Blackboard& blackboard, Token* token) {
  for (auto const& entry : blackboard.domain_files) {
    if (entry.second == nullptr) continue;
    for (auto const& lexicon : entry.second->lexicons) {
      // Lexicons are tried in map order, each with all three keys before the next lexicon is
      // asked.
      auto found = lexicon.second->up(token->literal);
      if (!found.empty()) return found;
      found = lexicon.second->up(string::normalize_word(token->literal));
      if (!found.empty()) return found;
      for (MorphData const& reading : token->morph_data) {
        found = lexicon.second->up(reading.stem);
        if (!found.empty()) return found;
      }
    }
  }
  return {};
}

}  // namespace qor
