/*
 * Checks sentence splitting through TinyDocument, whose split() runs a text through a document and
 * whose sentences() returns each sentence's text, while blackboard() exposes what the splitter
 * leaves behind: the sentence index, protected spans and hyphen joins. The cases cover line-based
 * rules, abbreviation protection, cuts of long lines and unbroken words, joining of words
 * hyphenated across lines, and the ICU splitter chosen by the "sentyziser":"icu" document option.
 * They also check errors from malformed UTF-8 and from line limits that do not fit an int.
 */
#include "language/sentence_splitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/analyzer.h"
#include "document/blackboard.h"
#include "foundation/exception.h"
#include "support/tiny_document.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Sentences = std::vector<std::string>;

// Builds a fresh "tiny" document per call, so no state carries over between cases; only the third
// constructor argument, the document options, varies here.
Sentences split(std::string const& text, char const* document_options = "{}") {
  zentak_test::TinyDocument document("tiny", "{}", document_options);
  document.split(text);
  return document.sentences();
}

TEST(SentenceSplitterTest, CharacterLevelCases) {
  struct Case {
    std::string text;
    Sentences sentences;
  };
  // By default up to four plain lines join into one sentence, so "aa..ee" gives four lines and
  // then "ee". Colon-labelled lines, numbered or "##" headers and "- " items each stand alone. An
  // indented "##" is not a header, so it and "Text" stay one sentence. "Why? because" stays whole
  // because a lower-case word follows, while "end.The" splits because a capital follows.
  std::vector<Case> const cases = {
      {"", {}},
      {" \n ", {}},
      {"A\n\nmore text", {"A", "more text"}},
      {"Why? because no", {"Why? because no"}},
      {"Why? Because", {"Why?", "Because"}},
      {"Wait!!! Go", {"Wait!!!", "Go"}},
      {"It is 3.5 kg.", {"It is 3.5 kg."}},
      {"see ab.Cd.ef now", {"see ab.Cd.ef now"}},
      {"the end.The next", {"the end.", "The next"}},
      {"Name: John\nAge: 42\n", {"Name: John", "Age: 42"}},
      {"1) Introduction\nText", {"1) Introduction", "Text"}},
      {"## Results\nText", {"## Results", "Text"}},
      {"    ## Results\nText", {"## Results\nText"}},
      {"aa\nbb\ncc\ndd\nee", {"aa\nbb\ncc\ndd", "ee"}},
      {"a\r\nb", {"a", "b"}},
      {"one\n- two\n- three", {"one", "- two", "- three"}},
  };
  // The input is streamed into the failure message so a failing row can be told apart.
  for (Case const& c : cases) EXPECT_EQ(split(c.text), c.sentences) << c.text;
  // With "sentyziser":"1" the same five lines come back two at a time rather than four and one.
  EXPECT_THAT(split("aa\nbb\ncc\ndd\nee", R"({"sentyziser":"1"})"),
              ElementsAre("aa\nbb", "cc\ndd", "ee"));
}

TEST(SentenceSplitterTest, AbbreviationsAreProtectedAndIndexed) {
  zentak_test::TinyDocument document;
  // "Mr." does not end a sentence; only the periods after "left" and "back" do.
  document.split("Mr. Smith left. He came back.");
  EXPECT_THAT(document.sentences(), ElementsAre("Mr. Smith left.", "He came back."));
  auto const& index = document.blackboard().sentences;
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].first, 0u);
  // "Mr. Smith left. " is 16 bytes (4 + 6 + 6), so the second sentence starts at byte 16.
  EXPECT_EQ(index[1].first, 16u);
  EXPECT_TRUE(document.blackboard().protected_spans.empty());  // consumed
  qor::Token const* mr = document.tokens().at(0);
  EXPECT_EQ(mr->literal, "Mr.");
  // The abbreviation token keeps its period as part of one literal and carries bit 0x20.
  EXPECT_EQ(mr->flags & 0x20, 0x20u);

  // Members: the concept, the tokens, its end marker, the end of stream.
  auto& members = index[0].second.sentence->annotations;
  // A sentence's annotation list begins with its "Sentence" concept; end_offset 15 is just past
  // "left.", so the trailing space is not included.
  auto* concept = static_cast<qor::Concept*>(members.head);
  ASSERT_EQ(concept->type, qor::Annotation::kConcept);
  EXPECT_EQ(concept->uri, "Sentence");
  EXPECT_EQ(concept->end_offset, 15u);
  // The end marker is the member just before the end-of-stream tail, and it links to its concept
  // in both directions.
  auto* end_marker = static_cast<qor::EndAnnotation*>(members.tail->prev);
  ASSERT_EQ(end_marker->type, qor::Annotation::kEndAnnotation);
  EXPECT_THAT(end_marker->concepts, ElementsAre(concept));
  EXPECT_EQ(concept->end_annotation, end_marker);
  EXPECT_EQ(members.tail->type, qor::Annotation::kEndOfStream);
}

TEST(SentenceSplitterTest, HeaderPrefixSpansBecomeOneToken) {
  zentak_test::TinyDocument document;
  document.split("1) Introduction\nText");
  qor::Token const* prefix = document.tokens().at(0);
  // "1)" comes out as one token with bit 0x1000 rather than as a digit and a parenthesis.
  EXPECT_EQ(prefix->literal, "1)");
  EXPECT_EQ(prefix->flags & 0x1000, 0x1000u);
}

TEST(SentenceSplitterTest, LongTextsAreCut) {
  // 2100 bytes with no space or line break, so only the byte limit can cut it.
  std::string const word(2100, 'a');
  Sentences const pieces = split(word);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 2049u);  // just after the code point passing 2048 bytes

  std::string line;
  while (line.size() < 1030) line += "word ";
  // 206 copies of "word " make exactly 1030 bytes, then "tail end" follows on the same line.
  Sentences const cut = split(line + "tail end");
  ASSERT_GE(cut.size(), 2u);
  // The first piece ends between 1025 and 1030 bytes, at a space past 1024, well before the
  // 2048-byte cut.
  EXPECT_LE(cut[0].size(), 1030u);
  EXPECT_GT(cut[0].size(), 1024u);
}

// Half-megabyte lines (text extracted without line breaks, short lines joined
// by hyphenation) must split in time linear in their length.
TEST(SentenceSplitterTest, MegabyteLinesSplitLikeTheirRepeatedPieces) {
  struct Case {
    std::string piece;
    std::string sentence;  // each piece's sentence, when the piece makes one
  };
  // A sentence field of "" means only the text round trip is checked for that piece. In the second
  // piece the sentence text keeps "inter-\n" as written, since joining leaves the text untouched.
  std::vector<Case> const cases = {
      {"The end. x.-y.-z.-w. ", "The end. x.-y.-z.-w."},
      {"Go inter-\nnational now x.-y. ", "Go inter-\nnational now x.-y."},
      {"a.\n", "a."},
      {"  a-\nb. c-\nd. e.-f. ", ""},
      {" \n", ""},
      {"A: b. ", "A: b."},
      {"#", ""},
  };
  for (Case const& c : cases) {
    // Repeats each piece to about half a mebibyte, e.g. 524288 / 3 = 174762 copies of "a.\n".
    std::size_t const count = (1u << 19) / c.piece.size();
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += c.piece;
    zentak_test::TinyDocument document;
    document.split(text);
    // The document text must equal the input byte for byte, even where hyphenated words were
    // joined.
    EXPECT_EQ(document.text(), text) << c.piece;
    if (!c.sentence.empty()) {
      // Each piece makes exactly one sentence, so the list is count copies of that sentence.
      EXPECT_EQ(document.sentences(), Sentences(count, c.sentence)) << c.piece;
    }
  }
}

// The splitter joins in a copy of its own: the text stays, and the joined
// token spans the hyphen and the line break.
TEST(SentenceSplitterTest, HyphenatedWordsAreJoinedIntoOneToken) {
  // Both CRLF and LF line endings must allow the join.
  for (std::string const line_end : {"\r\n", "\n"}) {
    zentak_test::TinyDocument document;
    std::string const text = "inter-" + line_end + "national trade";
    document.split(text);
    EXPECT_EQ(document.text(), text);
    EXPECT_THAT(document.literals(), ElementsAre("international", "trade"));
    qor::Token const* joined = document.token("international");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->begin_offset, 0u);
    // With LF the text is 21 bytes; "inter-\nnational" ends at 15 = 21 - 6, just before " trade".
    EXPECT_EQ(joined->end_offset, text.size() - 6);
    EXPECT_EQ(document.token("trade")->begin_offset, text.size() - 5);
    EXPECT_THAT(document.sentences(), ElementsAre(text));
    ASSERT_EQ(document.blackboard().hyphen_joins.size(), 1u);
    // The join runs from the hyphen at byte 5 to just past the line break: byte 7 with LF, byte 8
    // with CRLF.
    EXPECT_EQ(document.blackboard().hyphen_joins[0].begin, 5u);
    EXPECT_EQ(document.blackboard().hyphen_joins[0].end, 6 + line_end.size());
  }
  // With "resolve_hyphen" false, the line break ends a sentence and "inter-" stays on its own.
  zentak_test::TinyDocument kept("tiny", R"({"resolve_hyphen":"false"})");
  kept.split("inter-\r\nnational trade");
  EXPECT_THAT(kept.sentences(), ElementsAre("inter-", "national trade"));
  // No join happens when the next line starts with a capital or the hyphen is doubled; each line
  // is then its own sentence.
  for (std::string const text : {"a-\r\nBc", "a--\r\nbc"}) {
    zentak_test::TinyDocument document;
    document.split(text);
    // The first sentence stops before "\r" and the second starts after "\n", so the line ending
    // belongs to neither.
    EXPECT_THAT(document.sentences(), ElementsAre(text.substr(0, text.find('\r')),
                                                  text.substr(text.find('\n') + 1)));
    EXPECT_TRUE(document.blackboard().hyphen_joins.empty());
  }
  // A hyphen in a sentence already made (cut after 1024 bytes on one line)
  // stays, and its continuation opens the next sentence.
  std::string cut;
  while (cut.size() < 1019) cut += "word ";
  zentak_test::TinyDocument long_line;
  // cut holds 204 copies of "word ", 1020 bytes, so the first sentence, cut + "foo-", is 1024
  // bytes long.
  long_line.split(cut + "foo- \r\nbar baz.");
  EXPECT_THAT(long_line.sentences(), ElementsAre(cut + "foo-", "bar baz."));
  EXPECT_TRUE(long_line.blackboard().hyphen_joins.empty());
}

TEST(SentenceSplitterTest, IcuSplitter) {
  zentak_test::TinyDocument document("tiny", "{}", R"({"sentyziser":"icu"})");
  document.split("One here. Two there.", true);
  EXPECT_THAT(document.sentences(), ElementsAre("One here.", "Two there."));
  // A single line break after a connector does not end an ICU sentence.
  std::string const wrapped = "We went to the,\nshop today. Done now.";
  zentak_test::TinyDocument plain;
  plain.split(wrapped, true);
  // Without a multiline setting, the break after "the," also ends a sentence, giving three.
  EXPECT_EQ(plain.sentences().size(), 3u);
  // With "," among the multiline characters, a line ending in a comma continues into the next
  // line.
  zentak_test::TinyDocument connected("tiny", R"({"multiline":",;"})");
  connected.split(wrapped, true);
  EXPECT_THAT(connected.sentences(), ElementsAre("We went to the,\nshop today.", "Done now."));
  zentak_test::TinyDocument lone;
  lone.split("\n", true);
  // A lone line break yields no sentence at all.
  EXPECT_THAT(lone.sentences(), IsEmpty());
  // Only the bytes up to the length are read, NUL or not.
  zentak_test::TinyDocument bounded;
  std::string const text = "Short one. Unread";
  bounded.blackboard().text = text.data();
  // Length 10 covers exactly "Short one.", so "Unread" is never tokenized: one sentence whose last
  // token ends at byte 10.
  bounded.analyzer().text_to_annotations_icu(bounded.blackboard(), text.data(), 10);
  EXPECT_EQ(bounded.blackboard().sentences.size(), 1u);
  EXPECT_EQ(bounded.tokens().back()->end_offset, 10u);
}

TEST(SentenceSplitterTest, MalformedTextFailsAndKeepsEarlierSentences) {
  zentak_test::TinyDocument document;
  try {
    // "\xC3" must be followed by a continuation byte, and "\x28" is not one, so the UTF-8 here is
    // malformed.
    document.split("Fine. Bad \xC3\x28 here.");
    ADD_FAILURE() << "no error";
  } catch (qor::Exception const& error) {
    EXPECT_THAT(error.what(), ::testing::StartsWith("Could not process document: "));
  }
  // The sentence made before the bad bytes stays on the document after the exception.
  EXPECT_THAT(document.sentences(), ElementsAre("Fine."));
}

TEST(SentenceSplitterTest, BadLineLimits) {
  // A limit that is not a number falls back to the default four-line grouping.
  EXPECT_THAT(split("aa\nbb\ncc\ndd\nee", R"({"sentyziser":"x"})"),
              ElementsAre("aa\nbb\ncc\ndd", "ee"));
  zentak_test::TinyDocument document("tiny", "{}", R"({"sentyziser":"99999999999"})");
  try {
    document.split("a b");
    ADD_FAILURE() << "no error";
  } catch (qor::Exception const& error) {
    // std::stoi throws std::out_of_range for a value this large, and its what() text is appended
    // to the message.
    EXPECT_STREQ(error.what(), "Could not process document: stoi");
  }
}

TEST(SentenceSplitterTest, HeaderEnds) {
  std::string const text = "Intro text. next\nmore";
  // Returns whether a header end was found and where; here it is found at the first period.
  auto const at_break = qor::find_end_of_header(text.data(), text.data() + text.size());
  EXPECT_TRUE(at_break.first);
  EXPECT_EQ(at_break.second - text.data(), 11);  // after the period, past six code points
  std::string const long_line(120, 'x');
  // 120 bytes with no period or line break give no header end.
  EXPECT_FALSE(qor::find_end_of_header(long_line.data(), long_line.data() + 120).first);
}

TEST(SentenceSplitterTest, GenerateChoosesTheSplitter) {
  struct Case {
    char const* options;
    std::string text;
    unsigned second_begin;
  };
  // ICU's own rules end a sentence after "Mr.", so its text has none.
  for (Case c : {Case{"{}", "Mr. Smith left. He came back.", 16},
                 Case{R"({"sentyziser":"icu"})", "One here. Two there.", 10}}) {
    zentak_test::TinyDocument document("tiny", "{}", c.options);
    // generate() runs whichever splitter the options select. The default one protects "Mr.", so
    // its second sentence starts at 16; ICU's "One here. " is 10 bytes.
    ASSERT_TRUE(document.analyzer().generate(document.blackboard(), c.text.data(), c.text.size()));
    auto const& index = document.blackboard().sentences;
    ASSERT_EQ(index.size(), 2u) << c.options;
    EXPECT_EQ(index[1].first, c.second_begin) << c.options;
    // The last sentence reaches the end of the text in both modes.
    EXPECT_EQ(index[1].second.sentence->end_offset, c.text.size()) << c.options;
  }
}

}  // namespace
