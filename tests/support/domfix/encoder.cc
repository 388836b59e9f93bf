/*
 * Turns an EncoderPath into the symbol sequence of one token-encoder path, and joins many such
 * sequences into one network. symbols builds the marker symbols from marker and code_point, and
 * add_text wraps each text. encoder_network gives every symbol the output "eps" and passes the
 * paths to detail::trie, which shares equal beginnings.
 */
#include "support/domfix/encoder.h"

#include "format/encoder_markers.h"
#include "support/domfix/trie.h"

namespace domfix {
namespace {

// Writes opening marker n, one arc per UTF-8 character, then closing marker 7; an empty text
// yields just the two markers.
void add_text(std::vector<std::string>& out, int n, std::string const& text) {
  out.push_back(marker(n));
  for (auto& character : detail::characters(text)) out.push_back(std::move(character));
  out.push_back(marker(7));
}

}  // namespace

std::string code_point(std::uint32_t c) {
  std::string text;
  // Writes one, two or three bytes by range: 0xE9 gives C3 A9, and 0xEF07 gives EE BC 87.
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

std::string marker(int n) {
  return code_point(qor::encoder_marker::kFirst + static_cast<std::uint32_t>(n));
}

std::vector<std::string> symbols(EncoderPath const& path) {
  // A non-empty raw list replaces every other field, the id included.
  if (!path.raw.empty()) return path.raw;
  std::vector<std::string> out;
  // The length is a single arc holding the marker, the minimum and, if set, the maximum; a maximum
  // without a minimum is dropped.
  if (path.min_length) {
    out.push_back(marker(9) + code_point(*path.min_length) +
                  (path.max_length ? code_point(*path.max_length) : ""));
  }
  if (path.literal) add_text(out, 1, *path.literal);
  if (path.stem) add_text(out, 2, *path.stem);
  if (path.pos_class) {
    out.push_back(marker(8) + code_point(*path.pos_class));
  } else if (path.pos) {
    add_text(out, 3, *path.pos);
  }
  for (auto const& property : path.properties) out.push_back(marker(4) + property);
  if (path.h_value) add_text(out, 6, *path.h_value);
  for (auto const& value : path.c_values) add_text(out, 5, value);
  out.push_back(marker(0) + std::to_string(path.id));
  return out;
}

std::shared_ptr<fst::StdVectorFst> encoder_network(std::vector<EncoderPath> const& paths) {
  std::vector<detail::SymbolPath> arcs;
  for (auto const& path : paths) {
    arcs.emplace_back();
    for (auto& symbol : symbols(path)) arcs.back().emplace_back(std::move(symbol), "eps");
  }
  return detail::trie(arcs);
}

}  // namespace domfix
