#include "document/text_stream.h"

#include <utility>
#include <vector>

#include <utf8cpp/utf8.h>

#include "document/visitor.h"
#include "foundation/char_traits.h"
#include "foundation/logging.h"
#include "foundation/utf8.h"

namespace qor {
namespace {

// U+FFFD REPLACEMENT CHARACTER.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the sequence that `lead` starts; only called for a sequence
// that decoded to an invalid code point, whose lead byte is well formed.
std::size_t sequence_length(unsigned char lead) {
  if ((lead >> 5) == 0x06) return 2;
  if ((lead >> 4) == 0x0E) return 3;
  return 4;
}

// Appends `piece` to `out` code point by code point through `Traits`.
template <typename Traits>
void append_through(std::string const& piece, std::string& out) {
  char const* position = piece.data();
  char const* const end = position + piece.size();
  while (position != end) {
    uint32_t code_point;
    try {
      code_point = string::unicode::next(position, end);
    } catch (utf8::invalid_code_point const&) {
      // The sequence itself is well formed: step over it and keep going, so
      // that one bad character does not cost the rest of the piece.
      wlog::log(wlog::kRuntime, wlog::kWarning,
                [](std::ostream& out) { out << "Warning utf8::invalid_code_point"; });
      out.append(kReplacement, sizeof kReplacement - 1);
      position += sequence_length(static_cast<unsigned char>(*position));
      continue;
    }
    Traits::append(code_point, out);
  }
}

// The end map holds 64-bit offsets; a 32-bit offset enters it sign-extended,
// as the begin map's signed keys do.
std::uint64_t end_key(std::uint32_t offset) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(offset)));
}

// Token filters of the literal and stem streams.
struct AllTokens {
  static bool accept(Token const&) { return true; }
};

// A lone hyphen or underscore carries nothing a normalised lexicon entry
// could match.
struct NormalizedStreamTokens {
  static bool accept(Token const& token) { return token.literal != "-" && token.literal != "_"; }
};

// Map nodes of streams that are gone, kept on their thread for the streams
// built there next: a stream holds a node in each map per piece, and the
// streams are built anew for every document. A thread keeps enough for the
// streams of a document of a few dozen kilobytes, about 2 MB.
constexpr std::size_t kMostSpareNodes = std::size_t{1} << 14;

template <typename Map>
std::vector<typename Map::node_type>& spare_nodes() {
  thread_local std::vector<typename Map::node_type> nodes;
  return nodes;
}

// Adds (key, value) as emplace_hint(map.end(), ...) does, in a spare node
// when there is one.
template <typename Map>
void append_entry(Map& map, typename Map::key_type key, typename Map::mapped_type value) {
  auto& spare = spare_nodes<Map>();
  if (spare.empty()) {
    map.emplace_hint(map.end(), key, value);
    return;
  }
  typename Map::node_type node = std::move(spare.back());
  spare.pop_back();
  node.key() = key;
  node.mapped() = value;
  map.insert(map.end(), std::move(node));
  // A key a unique map holds already leaves the node with us.
  if (!node.empty()) spare.push_back(std::move(node));
}

template <typename Map>
void release_nodes(Map& map) {
  auto& spare = spare_nodes<Map>();
  while (!map.empty() && spare.size() < kMostSpareNodes) spare.push_back(map.extract(map.begin()));
  map.clear();
}

// What every stream builder does with a piece.
template <typename Derived, typename Traits>
class StreamBuilder : public Visitor<Derived> {
 protected:
  StreamBuilder(annotation_stream_info& info, char const* separator)
      : info_(info), separator_(separator) {}

  // Pieces come in document order, so both maps grow at their end; the hint
  // saves the tree search. An entry out of order still lands where its key
  // belongs, after the entries of an equal key.
  void begin_piece(Annotation const* a) {
    append_entry(info_.begin_map, static_cast<std::int32_t>(a->begin_offset), info_.text.size());
  }
  void end_piece(Annotation const* a) {
    append_entry(info_.end_map, info_.text.size(), end_key(a->end_offset));
    info_.text += separator_;
  }
  void add_piece(Annotation const* a, std::string const& text) {
    begin_piece(a);
    append_through<Traits>(text, info_.text);
    end_piece(a);
  }
  // An unanalysed token in a stream of readings: its text keeps its
  // neighbours apart, but no match may start or end at it.
  void add_unmapped(Token const* token) {
    append_through<Traits>(token->literal, info_.text);
    info_.text += separator_;
  }

  annotation_stream_info& info_;

 private:
  char const* separator_;
};

template <typename Traits, typename Filter>
class get_literal_stream : public StreamBuilder<get_literal_stream<Traits, Filter>, Traits> {
 public:
  explicit get_literal_stream(annotation_stream_info& info)
      : StreamBuilder<get_literal_stream, Traits>(info, " ") {}

  void on_token(Token const* token) {
    if (Filter::accept(*token)) this->add_piece(token, token->literal);
  }
};

template <typename Traits, typename Filter>
class get_stem_stream : public StreamBuilder<get_stem_stream<Traits, Filter>, Traits> {
 public:
  explicit get_stem_stream(annotation_stream_info& info)
      : StreamBuilder<get_stem_stream, Traits>(info, " ") {}

  void on_token(Token const* token) {
    if (!Filter::accept(*token)) return;
    if (token->morph_data.empty()) {
      this->add_unmapped(token);
      return;
    }
    MorphData const& reading = token->morph_data.front();
    this->begin_piece(token);
    if ((token->flags & Token::kTagFlag) == 0) {
      append_through<Traits>(reading.stem, this->info_.text);
      this->end_piece(token);
      return;
    }
    // A tag token stands for its components; its first begin entry names
    // the position where they start.
    for (MorphData const& component : reading.components) this->add_piece(token, component.stem);
  }
};

template <typename Traits>
class get_component_stream : public StreamBuilder<get_component_stream<Traits>, Traits> {
 public:
  explicit get_component_stream(annotation_stream_info& info)
      : StreamBuilder<get_component_stream, Traits>(info, " ") {}

  void on_token(Token const* token) {
    if (token->morph_data.empty()) {
      this->add_unmapped(token);
      return;
    }
    MorphData const& reading = token->morph_data.front();
    if (reading.components.empty()) {
      this->add_piece(token, reading.stem);
      return;
    }
    for (MorphData const& component : reading.components) this->add_piece(token, component.stem);
  }
};

template <typename Traits>
class get_head_stream : public StreamBuilder<get_head_stream<Traits>, Traits> {
 public:
  explicit get_head_stream(annotation_stream_info& info)
      : StreamBuilder<get_head_stream, Traits>(info, " ") {}

  void on_token(Token const* token) {
    if (token->morph_data.empty()) {
      this->add_unmapped(token);
      return;
    }
    MorphData const& reading = token->morph_data.front();
    this->add_piece(token,
                    reading.components.empty() ? reading.stem : reading.components.back().stem);
  }
};

template <typename Traits>
class get_canonical_stream : public StreamBuilder<get_canonical_stream<Traits>, Traits> {
 public:
  explicit get_canonical_stream(annotation_stream_info& info)
      : StreamBuilder<get_canonical_stream, Traits>(info, " ,") {}

  void on_concept(Concept const* c) {
    if (c->has_attribute("canonical")) this->add_piece(c, c->get_attribute("canonical"));
  }
};

template <typename Builder>
annotation_stream_info render(zentak::common::RawPtrList<Annotation> const& annotations) {
  annotation_stream_info info;
  Builder(info).visit(annotations);
  return info;
}

}  // namespace

void release_stream(annotation_stream_info& info) {
  release_nodes(info.begin_map);
  release_nodes(info.end_map);
  info.text.clear();
}

annotation_stream_info get_annotation_buffer(
    zentak::common::RawPtrList<Annotation> const& annotations, text_stream_type const& type) {
  using string::NormalizeToLowerCharTraits;
  using string::ToLowerCharTraits;
  switch (type) {
    case literal:
      return render<get_literal_stream<DefaultCharTraits, AllTokens>>(annotations);
    case stem:
      return render<get_stem_stream<DefaultCharTraits, AllTokens>>(annotations);
    case normalized_literal:
      return render<get_literal_stream<NormalizeToLowerCharTraits, NormalizedStreamTokens>>(
          annotations);
    case normalized_stem:
      return render<get_stem_stream<NormalizeToLowerCharTraits, NormalizedStreamTokens>>(
          annotations);
    case component:
      return render<get_component_stream<ToLowerCharTraits>>(annotations);
    case head:
      return render<get_head_stream<ToLowerCharTraits>>(annotations);
    case canonical:
      return render<get_canonical_stream<DefaultCharTraits>>(annotations);
    default:
      return annotation_stream_info();
  }
}

}  // namespace qor
