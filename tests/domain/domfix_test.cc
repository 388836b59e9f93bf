// The domain-file fixtures write what the compiler writes; other tests
// rely on that.

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "format/table_rows.h"
#include "language/lexicon_facade.h"
#include "support/domfix/doc_builder.h"
#include "support/domfix/domain_layout.h"
#include "support/domfix/encoder.h"
#include "support/domfix/net_text.h"
#include "support/network_paths.h"
#include "support/temp_dir.h"

namespace {

namespace store = qor::afst::serialization;
using ::testing::ElementsAre;

// "input-label:symbol-text" of each arc, in state and arc order.
std::vector<std::string> arcs(fst::StdVectorFst const& net) {
  // Labels are printed in hex, and the symbol text is looked up by the low 24 bits.
  std::vector<std::string> out;
  for (int s = 0; s < net.NumStates(); ++s) {
    for (fst::ArcIterator<fst::StdVectorFst> arc(net, s); !arc.Done(); arc.Next()) {
      std::ostringstream text;
      auto const label = static_cast<std::uint32_t>(arc.Value().ilabel);
      text << std::hex << label << ":";
      // Numeric labels leave their text under a key of their own.
      if (label < 0x1000000 || (label >> 28) == 5 || (label >> 28) == 0xA) {
        text << net.InputSymbols()->Find(label & 0xFFFFFF);
      }
      // Any nonzero output label is marked, so tests see output labels without printing them.
      if (arc.Value().olabel != 0) text << "!out";
      out.push_back(text.str());
    }
  }
  return out;
}

domfix::RuleLayout new_york() {
  domfix::RuleLayout rule;
  rule.namespaces = {"grammar"};
  rule.file = "geo.zek";
  rule.line = 1;
  rule.identity = "rule:City{lNewllYorkl}";
  // Each line is "source target label", and "final N" marks the final state. The rule captures 4
  // around tokens 1 and 2.
  rule.network = "0 1 cap:4\n1 2 tk:1\n2 3 tk:2\n3 4 capend:4\nfinal 4";
  rule.bitset = "0 1 tk:1\n1 2 tk:2\nfinal 2";
  rule.rt = 2;
  return rule;
}

TEST(NetTextTest, LabelsAndSymbols) {
  // Comment lines and blank lines are skipped, as the blank line before "final" shows.
  auto const net = domfix::network(
      "# comment\n"
      "0 1 tk:5\n1 2 cn:3\n2 3 cb:3\n3 4 ce:3\n4 5 capend:12\n5 6 short\n6 7 any\n"
      "7 8 neg\n8 9 negstart\n9 10 negcont\n10 11 negend\n11 12 0x80000000\n"
      "12 13 att:@kind=\"city\"\n13 14 prop:nf\n14 15 sym:@match=\"shortest\"\n15 16 tk:5\n\n"
      "final 16");
  EXPECT_THAT(arcs(*net),
              ElementsAre("10000005:", "20000003:", "30000003:", "40000003:", "7000000c:",
                          "80000000:", "90000000:", "c0000000:", "c1000000:", "c2000000:",
                          "c3000000:", "80000000:", "5000000d:0x50000000@kind=\"city\"",
                          "a000000e:0xa0000000+nf", "f:@match=\"shortest\"", "10000005:"));
  auto const* symbols = net->InputSymbols();
  EXPECT_EQ(symbols->Find(int64_t{0}), "eps");
  // Symbol ids go in first-seen order after eps = 0 and EPS = 1: tk:5 gets 2, cn:3 gets 3, cb:3
  // gets 4, ce:3 gets 5 and capend:12 gets 6.
  EXPECT_EQ(symbols->Find(1), "EPS");
  EXPECT_EQ(symbols->Find(2), "0x10000005");
  EXPECT_EQ(symbols->Find(6), "0x7000000c");
  // 16 arcs give 14 distinct labels because two of them repeat, and with eps and EPS that makes 16
  // symbols.
  EXPECT_EQ(symbols->NumSymbols(), 16u);  // 0x80000000 and tk:5 once each
  EXPECT_EQ(net->OutputSymbols()->Find(int64_t{0}), "eps");
  EXPECT_EQ(net->Start(), 0);
  EXPECT_EQ(net->Final(16), fst::TropicalWeight::One());

  // Each case breaks the line grammar once: an empty or non-numeric number, an unknown word, a
  // missing or extra label, a bare "final", a negative state, a bad hex digit.
  for (char const* bad : {"0 1 tk:", "0 1 tk:x", "0 1 nothing", "0 1", "0 1 any more", "final",
                          "-1 0 any", "0 1 0x1g"}) {
    EXPECT_THROW(domfix::network(bad), std::invalid_argument) << bad;
  }
  // Empty text gives a network with no start state instead of an error.
  EXPECT_EQ(domfix::network("")->Start(), fst::kNoStateId);
}

TEST(DomainLayoutTest, RuleRowsAsTheCompilerWritesThem) {
  domfix::RuleLayout const rule = new_york();
  // The key joins namespaces, "$VOZ:" with the file index (0 by default) and the file name, "__l"
  // with the line padded to three digits, then the identity.
  EXPECT_EQ(rule.rule_key(), "rule_grammar_$VOZ:0_geo.zek__l001_rule:City{lNewllYorkl}");
  EXPECT_EQ(rule.bitset_key(), "bitset_grammar_$VOZ:0_geo.zek__l001_rule:City{lNewllYorkl}");
  // Captures come from the cap labels and groups from the group labels, each listed in ascending
  // order. debug_info pairs the file with the line.
  EXPECT_EQ(rule.attributes(), "captures=4;groups=;;debug_info=geo.zek:1;rt=2");
  // 268435457 is 0x10000001, the label of tk:1, the first arc of the bitset network.
  EXPECT_EQ(rule.bitset_attributes(), R"({"tlb":[268435457]})");

  domfix::RuleLayout grouped = rule;
  grouped.namespaces = {"geo", "inner"};
  grouped.file_index = 10;
  grouped.file = "a/b/c/d.zek";
  grouped.line = 1234;
  grouped.group = "0f8fad5b-d9cb-469f-a165-70867728950e";
  grouped.group_counter = 3;
  grouped.network =
      "0 1 cap:4\n1 2 cb:9\n2 3 cn:2\n3 4 ce:9\n4 5 cap:6\n5 6 capend:6\n"
      "6 7 capend:4\nfinal 7";
  grouped.bitset = "";
  EXPECT_EQ(grouped.id(),
            "geo_inner_$VOZ:a_d.zek__l1234_$GRUUID:0f8fad5b-d9cb-469f-a165-70867728950e-3_"
            "rule:City{lNewllYorkl}");
  // cap:4 and cap:6 give captures 4,6. cb:9 and cn:2 give groups 2,9, sorted. debug_info keeps
  // b/c/d.zek from a/b/c/d.zek.
  EXPECT_EQ(grouped.attributes(), "captures=4,6;groups=2,9;;debug_info=b/c/d.zek:1234;rt=2");
  EXPECT_EQ(grouped.bitset_attributes(), R"({"tlb":[]})");
  grouped.tlb = std::vector<std::uint32_t>{domfix::kAnyToken};
  // An explicit tlb replaces the one derived from the bitset. kAnyToken is 0x90000000, the same
  // label "any" produced above.
  EXPECT_EQ(grouped.bitset_attributes(), R"({"tlb":[2415919104]})");
}

TEST(DomainLayoutTest, WritesTheDomainFile) {
  zentak_test::TempDir dir;
  domfix::DomainLayout layout;
  layout.concepts = qor::compiler::Id2Info{{"City", {4}}};
  layout.rules = {new_york()};
  layout.dom_info = R"({"concepts":["City"]})";
  auto const path = dir.file("geo.dom");
  domfix::write_domain(layout, path);

  auto const db = store::open_file(path);
  std::vector<std::tuple<std::string, std::string>> rules;
  // The pattern uses "%" wildcards to select the rule rows of the grammar namespace.
  store::foreach_rule(
      db,
      [&rules](std::tuple<std::string, std::string> const& row) {
        rules.push_back(row);
        return true;
      },
      "rule_grammar_%rule:%");
  EXPECT_THAT(rules, ElementsAre(std::make_tuple(new_york().rule_key(),
                                                 "captures=4;groups=;;debug_info=geo.zek:1;rt=2")));
  auto const rule = store::get_fsm_attr(db, new_york().rule_key());
  ASSERT_NE(rule.second, nullptr);
  // cap:4 and capend:4 are stored as 0x60000004 and 0x70000004. No text is printed because none of
  // these labels meets the lookup rule in arcs.
  EXPECT_THAT(arcs(*rule.second), ElementsAre("60000004:", "10000001:", "10000002:", "70000004:"));
  auto const bitset = store::get_fsm_attr(db, new_york().bitset_key());
  EXPECT_EQ(bitset.first, R"({"tlb":[268435457]})");
  ASSERT_NE(bitset.second, nullptr);
  EXPECT_THAT(arcs(*bitset.second), ElementsAre("10000001:", "10000002:"));
  // The layout sets no version, yet the stored bytes are "3.1.2" with no terminator.
  EXPECT_EQ(store::get_binary_data(db.get(), "sdk_version").second,
            std::vector<char>({'3', '.', '1', '.', '2'}));
  EXPECT_EQ(store::get_object<qor::compiler::Id2Info>(db.get(), "uniq_concept_map"),
            *layout.concepts);
  // The tables every build writes, empty when the layout sets none.
  EXPECT_EQ(store::get_binary_data(db.get(), "uniq_capture_map").second,
            std::vector<char>({'{', '}'}));
  for (char const* absent : {"token_encoder", "lexicon_info"}) {
    EXPECT_FALSE(store::has_binary_data(db.get(), absent)) << absent;
  }

  // The side file maps both "0_geo.zek" and "geo.zek" to the file name.
  auto const side = store::open_file(dir.file("geo.dom_inc"));
  EXPECT_EQ(store::get_object<qor::compiler::StringStringMap>(side.get(), "uniq_id_2_filename_map"),
            (qor::compiler::StringStringMap{{"0_geo.zek", "geo.zek"}, {"geo.zek", "geo.zek"}}));
  std::ifstream info(dir.file("geo.dom_info"));
  // The info file holds dom_info exactly as given.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(info), {}), *layout.dom_info);
}

TEST(DomainLayoutTest, EncoderPathsInTheirOrder) {
  domfix::EncoderPath house;
  house.literal = "h\xC3\xA4us";
  house.properties = {"nf", "cap"};
  house.id = 12;
  // Each character is its own symbol, and a multi-byte UTF-8 character stays whole. The properties
  // given as nf, cap come out sorted, and the id comes last.
  EXPECT_THAT(domfix::symbols(house),
              ElementsAre("\xEE\xBC\x81", "h", "\xC3\xA4", "u", "s", "\xEE\xBC\x87",
                          "\xEE\xBC\x84"
                          "cap",
                          "\xEE\xBC\x84"
                          "nf",
                          "\xEE\xBC\x80"
                          "12"));

  domfix::EncoderPath all;
  all.min_length = 2;
  all.max_length = 5;
  all.stem = "go";
  all.pos_class = 0x21;
  all.pos = "ignored";
  all.h_value = "h";
  all.c_values = {"y", "x"};
  all.id = 3;
  // The lengths 2 and 5 are appended as raw bytes to the first symbol. pos_class is written as its
  // raw byte after its marker, and pos is then left out. The c_values given as y, x come out
  // sorted.
  EXPECT_THAT(domfix::symbols(all),
              ElementsAre("\xEE\xBC\x89\x02\x05", "\xEE\xBC\x82", "g", "o", "\xEE\xBC\x87",
                          "\xEE\xBC\x88!", "\xEE\xBC\x86", "h", "\xEE\xBC\x87", "\xEE\xBC\x85", "x",
                          "\xEE\xBC\x87", "\xEE\xBC\x85", "y", "\xEE\xBC\x87",
                          "\xEE\xBC\x80"
                          "3"));
  domfix::EncoderPath text_pos;
  text_pos.pos = "Xy";
  text_pos.id = 4;
  EXPECT_THAT(domfix::symbols(text_pos), ElementsAre("\xEE\xBC\x83", "X", "y", "\xEE\xBC\x87",
                                                     "\xEE\xBC\x80"
                                                     "4"));
  domfix::EncoderPath raw;
  raw.raw = {"\xEE\xBC\x81", ":digit", "??", "\xEE\xBC\x87",
             "\xEE\xBC\x80"
             "9"};
  // Raw symbols pass through unchanged, marker-like or not.
  EXPECT_EQ(domfix::symbols(raw), raw.raw);

  auto const net = domfix::encoder_network({house, text_pos, raw});
  // Three paths give exactly three accepted inputs, each joined with spaces.
  EXPECT_EQ(zentak_test::accepted_inputs(*net, " ").size(), 3u);
  EXPECT_THAT(zentak_test::accepted_inputs(*net, " "),
              ::testing::Contains("\xEE\xBC\x83 X y \xEE\xBC\x87 \xEE\xBC\x80"
                                  "4"));
}

TEST(DomainLayoutTest, LexiconsReadByTheDomainLexicon) {
  zentak_test::TempDir dir;
  domfix::DomainLayout layout;
  // The first entry answers "NYC+City" plus its attributes; the second, with an empty third field,
  // answers only "Word".
  layout.lexicons["literal"] = {{"new york", "City", "NYC", {{"kind", "city"}, {"level", "2"}}},
                              {"new", "Word", "", {}}};
  layout.lexicons["lemma"] = {{"go", "Verb", "", {}}};
  layout.lexicons["stem"] = {};
  auto const path = dir.file("lex.dom");
  domfix::write_domain(layout, path);
  auto const db = store::open_file(path);

  qor::core::LexiconFacade literal(db, "entities_literal");
  EXPECT_EQ(literal.input(), qor::text_stream_type::literal);
  EXPECT_THAT(literal.up("new york"), ElementsAre("NYC+City@kind=city;level=2"));
  std::string const text = "new york is";
  // The range form returns end offsets: "new" ends at 3 and "new york" at 8.
  EXPECT_THAT(literal.up(text.data(), text.data() + text.size()),
              ::testing::UnorderedElementsAre(
                  std::make_pair(3, std::string("Word")),
                  std::make_pair(8, std::string("NYC+City@kind=city;level=2"))));
  EXPECT_EQ(qor::core::LexiconFacade(db, "entities_lemma").input(), qor::text_stream_type::stem);
  auto const info = store::get_binary_data(db.get(), "lexicon_info").second;
  // entries counts all three rows. The stem lexicon, which has none, is absent from the counts.
  EXPECT_EQ(std::string(info.begin(), info.end()), R"({"entries":3,"lemma":1,"literal":2})");
}

TEST(DocBuilderTest, SentencesTokensAndConcepts) {
  // A newline splits the sentences, and spaces split six tokens. "It" starts at offset 16, the
  // length of "New York is big\n".
  domfix::DocBuilder doc("New York is big\nIt rains");
  // Calls chain. Each reading "stem+pos+features" is added to token 0's readings in order.
  // token_id gives tokens 0 and 1 their ids.
  doc.reading(0, "new+Prop").reading(0, "new+Adj+pos").property(1, "nf").token_id(0, 1);
  doc.token_id(1, 2);
  // City covers tokens 0 to 1 with id 4, so sentence 0's ids end with 0x20000004. Rain gets no id,
  // so sentence 1 has no encoded ids.
  qor::Concept* city = doc.concept("City", 0, 1, 4);
  qor::Concept* rain = doc.concept("Rain", 4, 5);

  EXPECT_EQ(doc.token_count(), 6u);
  EXPECT_EQ(doc.token(4)->literal, "It");
  EXPECT_EQ(doc.token(4)->begin_offset, 16u);
  EXPECT_THAT(doc.sentence(0)->encoded_ids, ElementsAre(0x10000001u, 0x10000002u, 0x20000004u));
  EXPECT_TRUE(doc.sentence(1)->encoded_ids.empty());
  EXPECT_EQ(city->encoded_id, 4u);
  EXPECT_EQ(city->next, doc.token(0));
  // The end annotation is the node after City's last token, token 1.
  EXPECT_EQ(city->end_annotation, doc.token(1)->next);
  EXPECT_EQ(rain->end_annotation->concepts.size(), 2u);  // with the sentence's own concept
  auto const& readings = doc.token(0)->morph_data;
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings.back().stem, "new");
  EXPECT_EQ(readings.back().pos, "Adj");
  EXPECT_THAT(readings.back().features, ElementsAre("pos"));
  EXPECT_THAT(doc.token(1)->properties, ElementsAre("nf"));
  EXPECT_EQ(doc.blackboard().sentences.size(), 2u);
}

}  // namespace
