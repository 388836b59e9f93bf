// Rule sources of any size, shaped like hand-written ones, for benchmarks
// and fuzz seeds: every statement kind (rules, lexicons of every input
// type, namespaces nested in namespaces, chains, on-statements, defines and
// the six decorators), line and block comments, and about 5% multi-byte
// text in literals, stems and entries. Every source parses without error.
// The same seed gives the same text.
//
//   std::string const text = zentak_test::generate_zek_source(7, 1 << 20);

#ifndef ZENTAK_TESTS_SUPPORT_ZEK_SOURCE_GENERATOR_H_
#define ZENTAK_TESTS_SUPPORT_ZEK_SOURCE_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace zentak_test {

class ZekSourceGenerator {
 public:
  explicit ZekSourceGenerator(std::uint64_t seed) : random_(seed) {}

  // Statements until the text holds at least `bytes` bytes.
  std::string source(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) statement(text, 0);
    return text;
  }

  // `count` rule statements at the top level, one a line.
  std::string rules(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += rule("");
    return text;
  }

 private:
  static constexpr char const* kOnsets[] = {"b", "br", "c", "ch", "d", "f", "g", "gr", "h", "k",
                                            "l", "m",  "n", "p",  "pr", "r", "s", "st", "t", "v"};
  static constexpr char const* kVowels[] = {"a", "e", "i", "o", "u", "ou", "ea", "ai"};
  static constexpr char const* kCodas[] = {"", "", "n", "r", "s", "t", "l", "nd", "ck", "st"};
  // Two-byte and three-byte sequences.
  static constexpr char const* kWide[] = {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\xA9",
                                          "\xC5\x82", "\xE2\x82\xAC", "\xE4\xB8\xAD"};
  static constexpr char const* kTags[] = {"Nn", "Adj", "V", "Adv", "Prop", "Num", "Nn-Def-Pl"};
  static constexpr char const* kSequence[] = {" .. ", " ... ", " .? ", " "};
  static constexpr char const* kGroup[] = {" | ", " % ", " %% ", " %%% "};
  static constexpr char const* kClosures[] = {"", "", "", "+", "*", "?", "{2}", "{1,3}"};
  static constexpr char const* kInputs[] = {"literal", "stem", "normalized_literal",
                                            "normalized_stem", "component", "head"};
  static constexpr char const* kDecorators[] = {"stem", "test", "dependency", "expected",
                                                "not_expected", "language"};

  template <std::size_t N>
  char const* pick(char const* const (&list)[N]) {
    return list[random_() % N];
  }
  bool chance(int percent) { return static_cast<int>(random_() % 100) < percent; }

  // A lower-case word of at least `syllables` syllables. With `wide`, three
  // syllables in ten take a multi-byte vowel, which makes about 5% of the
  // text's bytes multi-byte (names and keywords stay ASCII).
  std::string word(bool wide = true, int syllables = 1) {
    std::string text;
    syllables += static_cast<int>(random_() % 3);
    for (int i = 0; i < syllables; ++i) {
      text += pick(kOnsets);
      text += wide && chance(30) ? pick(kWide) : pick(kVowels);
      text += pick(kCodas);
    }
    return text;
  }

  std::string ascii_word() { return word(false); }

  // Two syllables at least, so that no name is a part-of-speech tag, which
  // would be read as a token.
  std::string name() {
    std::string text = word(false, 2);
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + (chance(20) ? "_" + ascii_word() : "");
  }

  std::string concept_name() { return chance(20) ? name() + "::" + name() : name(); }

  std::string attributes() {
    std::string text = "@( ";
    int const count = 1 + static_cast<int>(random_() % 3);
    for (int i = 0; i < count; ++i) {
      if (i != 0) text += ", ";
      text += ascii_word() + "=\"" + word() + "\"";
    }
    return text + " )";
  }

  std::string token() {
    switch (random_() % 8) {
      case 0:
        return "<'" + word() + "'>" + pick(kClosures);
      case 1:
        return "<\"" + word() + "\", " + pick(kTags) + ">";
      case 2:
        return "<" + std::string(pick(kTags)) + ", +" + ascii_word() + ">" + pick(kClosures);
      case 3:
        return "<>" + std::string(chance(50) ? "*" : "");
      case 4:
        return "<\"" + word() + "\", length(2,9)>";
      case 5:
        return "<c'" + word() + "', h'" + word() + "'>";
      case 6:
        return std::string(pick(kTags));
      default:
        return "<\"" + word() + "\">";
    }
  }

  // One element of a rule body at nesting `depth`.
  std::string element(int depth) {
    int const kind = depth > 3 ? 0 : static_cast<int>(random_() % 10);
    switch (kind) {
      case 1:
        return "( " + sequence(depth + 1, true) + " )" + pick(kClosures);
      case 2:
        return "!( " + token_or_concept() + " " + token_or_concept() + " )";
      case 3:
        return "{ " + sequence(depth + 1, false) + " } = " + concept_name() +
               (chance(30) ? attributes() : "");
      case 4:
        return concept_name() + (chance(40) ? attributes() : "");
      case 5:
        return concept_name() + "[" + (chance(30) ? "^ " : " ") + sequence(depth + 1, false) +
               (chance(30) ? " ^]" : " ]");
      default:
        return token();
    }
  }

  std::string token_or_concept() { return chance(70) ? "<\"" + word() + "\">" : concept_name(); }

  // Elements joined by sequence operators, or in a round group by one kind
  // of group operator.
  std::string sequence(int depth, bool group) {
    int const count = 1 + static_cast<int>(random_() % 4);
    char const* const joint = group && chance(50) ? pick(kGroup) : nullptr;
    std::string text = element(depth);
    for (int i = 1; i < count; ++i) {
      text += joint != nullptr ? joint : pick(kSequence);
      text += element(depth);
    }
    return text;
  }

  std::string rule(std::string const& indent) {
    std::string text = indent + "rule:{ " + sequence(0, false) + " }";
    if (chance(70)) text += " = " + concept_name() + (chance(40) ? attributes() : "");
    return text + ";\n";
  }

  std::string lexicon(std::string const& indent) {
    std::string text = indent + "lexicon:";
    if (chance(60)) text += "(input=\"" + std::string(pick(kInputs)) + "\")";
    text += "{\n";
    int const count = 2 + static_cast<int>(random_() % 12);
    for (int i = 0; i < count; ++i) {
      text += indent + "  " + word();
      if (chance(20)) text += " " + word();
      if (chance(15)) text += " : " + word();
      text += i + 1 == count ? "\n" : ",\n";
    }
    return text + indent + "} = " + concept_name() + (chance(30) ? attributes() : "") + ";\n";
  }

  std::string decorator() {
    std::string const keyword = pick(kDecorators);
    return "@" + keyword + ": " + word() + " " + word() + "\n";
  }

  void statement(std::string& text, int depth) {
    std::string const indent(static_cast<std::size_t>(depth) * 2, ' ');
    switch (random_() % 20) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
        text += rule(indent);
        break;
      case 8:
      case 9:
      case 10:
        text += lexicon(indent);
        break;
      case 11:
        if (depth < 3) {
          text += indent + "namespace " + ascii_word() + " {\n";
          int const count = 1 + static_cast<int>(random_() % 4);
          for (int i = 0; i < count; ++i) statement(text, depth + 1);
          text += indent + "}\n";
        }
        break;
      case 12:
        text += indent + "chain [\n";
        for (int i = 0, n = 2 + static_cast<int>(random_() % 3); i < n; ++i) {
          text += rule(indent + "  ");
        }
        text += indent + "]\n";
        break;
      case 13:
        if (depth == 0) {
          text += "on " + name() + ", " + name() + " : { scope = \"sentence\", attributes = " +
                  attributes() + ", triggers = [ " + concept_name() + " ] };\n";
        }
        break;
      case 14:
        if (depth == 0) {
          text += "define: " + ascii_word() + "_v = " + word() + " " + word() + ";\n";
        }
        break;
      case 15:
      case 16:
        text += indent + decorator();
        break;
      case 17:
        text += indent + "// " + word() + " " + word() + "\n";
        break;
      default:
        text += indent + "/* " + word() + "\n" + indent + "   " + word() + " */\n";
        break;
    }
  }

  std::mt19937_64 random_;
};

inline std::string generate_zek_source(std::uint64_t seed, std::size_t bytes) {
  return ZekSourceGenerator(seed).source(bytes);
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_ZEK_SOURCE_GENERATOR_H_
