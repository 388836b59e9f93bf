// Lexicon tables built by a result store from entries put straight into its
// lexicon cache, and what the build stored:
//
//   zentak_test::LexiconTables tables(dir.file("d.dom"), R"({"threads":"1"})");
//   tables.add("literal", {"x", "City"});
//   tables.build();                                   // build_lexicons
//   tables.paths("literal")                           // {"x:City"}

#ifndef ZENTAK_TESTS_SUPPORT_LEXICON_TABLES_H_
#define ZENTAK_TESTS_SUPPORT_LEXICON_TABLES_H_

#include <fst/vector-fst.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "compiler/builder/domain_database.h"
#include "compiler/builder/result_store.h"
#include "format/assign_capture_group.h"
#include "support/network_paths.h"
#include "support/store_build.h"

namespace zentak_test {

struct LexiconEntrySpec {
  LexiconEntrySpec(std::string text, std::string uri, std::string canonical = "",
                   qor::AttributeList pairs = {}, std::int32_t line = 1, std::int32_t column = 1)
      : text(std::move(text)),
        uri(std::move(uri)),
        canonical(std::move(canonical)),
        pairs(std::move(pairs)),
        line(line),
        column(column) {}

  std::string text;
  std::string uri;
  std::string canonical;
  qor::AttributeList pairs;
  std::int32_t line;
  std::int32_t column;
};

// `count` distinct texts of letters from `alphabet` (its first letter, then
// the count written in base alphabet.size() with its letters), in the order
// of their numbers, which is also their byte order when the alphabet is
// sorted: texts of one alphabet share no character with those of another.
inline std::vector<std::string> generated_texts(std::string const& alphabet, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string digits;
    for (int n = i, k = 0; k < 4; ++k, n /= static_cast<int>(alphabet.size())) {
      digits.insert(digits.begin(), alphabet[n % alphabet.size()]);
    }
    texts.push_back(alphabet.substr(0, 1) + digits);
  }
  return texts;
}

class LexiconTables {
 public:
  // A store over the domain file `dom` (new files when `full`) with the
  // compile options `options`.
  explicit LexiconTables(std::string const& dom, char const* options = R"({"threads":"1"})",
                         bool full = true)
      : build_(dom, full, options) {}

  qor::compiler::ResultStore& store() { return build_.store(); }
  qor::compiler::Blackboard& blackboard() { return build_.blackboard(); }

  void add(std::string const& type, LexiconEntrySpec const& entry) {
    store().add_entity_to_cache(
        qor::compiler::make_lexicon_table_name(type), entry.text,
        qor::compiler::ast::node::AssignCaptureGroup(entry.uri, entry.pairs), entry.canonical,
        entry.line, entry.column);
  }
  void add(std::string const& type, std::vector<std::string> const& texts, std::string const& uri) {
    for (std::string const& text : texts) add(type, {text, uri});
  }

  void build() { store().build_lexicons(); }

  // Whether the domain file holds the row `key`.
  bool has_row(std::string const& key) {
    return qor::afst::serialization::has_binary_data(store().database()->db.get(), key);
  }
  // The DATA of row `key` as text.
  std::string row(std::string const& key) {
    auto const data =
        qor::afst::serialization::get_binary_data(store().database()->db.get(), key).second;
    return std::string(data.begin(), data.end());
  }
  // The stored table of `type`; null when there is none.
  std::shared_ptr<fst::StdVectorFst> network(std::string const& type) {
    return qor::afst::serialization::get_fsm(store().database()->db,
                                             qor::compiler::make_lexicon_table_name(type));
  }
  // "input:output" of every path of the stored table of `type`; empty when
  // there is no table.
  std::set<std::string> paths(std::string const& type, std::string const& separator = "") {
    auto const net = network(type);
    return net == nullptr ? std::set<std::string>() : transductions(*net, separator);
  }

 private:
  StoreBuild build_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_LEXICON_TABLES_H_
