/*
 * Holds a fixed table from language codes to English names, and a second table from names to codes
 * that is built from it, each created on first use inside a function-local static. longname turns
 * a code, a file path or a name into a name using the first table, while get_code and
 * is_known_language read the second. name_map builds itself from get_language_map, and the
 * function statics make that order hold whichever unit asks first. All case mapping here touches
 * ASCII letters only and uses no locale.
 */
#include "foundation/language_table.h"

#include <filesystem>
#include <system_error>

namespace qor {
namespace language {
namespace {

// Function-local statics throughout: other units may ask during their own
// static initialisation.
std::string const& not_supported() {
  // get_code and longname return this text, get_code by reference, so it must live for the whole
  // process.
  static std::string const text = "not-supported";
  return text;
}

std::map<std::string, std::string> const& name_map() {
  // "DA" and "DK" both map to danish; make_reverse_map keeps the first key in key order, so
  // get_code("danish") gives "DA".
  static std::map<std::string, std::string> const names =
      detail::make_reverse_map(get_language_map());
  return names;
}

// Only 'a' to 'z' (and 'A' to 'Z' below) change, so bytes of UTF-8 sequences pass through as they
// are.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::map<std::string, std::string> const& get_language_map() {
  // Keys longer than two letters, such as "ZH-HANS", are never reached by longname's code lookup,
  // which takes only two-character text; they appear through get_language_codes and, by their
  // names, through name_map.
  static std::map<std::string, std::string> const codes = {
      {"AA", "afar"}, {"AB", "abkhazian"}, {"AE", "avestan"}, {"AF", "afrikaans"},
      {"AK", "akan"}, {"AM", "amharic"}, {"AN", "aragonese"}, {"AR", "arabic"},
      {"AS", "assamese"}, {"AV", "avaric"}, {"AY", "aymara"}, {"AZ", "azerbaijani"},
      {"BA", "bashkir"}, {"BE", "belarusian"}, {"BG", "bulgarian"}, {"BH", "bihari"},
      {"BI", "bislama"}, {"BM", "bambara"}, {"BN", "bengali"}, {"BO", "tibetan"},
      {"BR", "breton"}, {"BS", "bosnian"},
      {"CA", "catalan"}, {"CE", "chechen"}, {"CH", "chamorro"}, {"CO", "corsican"},
      {"CR", "cree"}, {"CS", "czech"}, {"CV", "chuvash"}, {"CY", "welsh"},
      {"DA", "danish"}, {"DE", "german"}, {"DK", "danish"}, {"DV", "divehi"},
      {"DZ", "dzongkha"},
      {"EE", "ewe"}, {"EL", "greek"}, {"EN", "english"}, {"EO", "esperanto"}, {"ES", "spanish"},
      {"ET", "estonian"}, {"EU", "basque"},
      {"FA", "persian-farsi"}, {"FF", "fula"}, {"FI", "finnish"}, {"FJ", "fijian"},
      {"FO", "faroese"}, {"FR", "french"}, {"FY", "frisian"},
      {"GA", "irish"}, {"GD", "gaelic-scottish"}, {"GL", "galician"}, {"GN", "guarani"},
      {"GU", "gujarati"}, {"GV", "gaelic-manx"},
      {"HA", "hausa"}, {"HE", "hebrew"}, {"HI", "hindi"}, {"HO", "hiri-motu"},
      {"HR", "croatian"}, {"HT", "haitian-creole"}, {"HU", "hungarian"}, {"HY", "armenian"},
      {"HZ", "herero"},
      {"IA", "interlingua"}, {"ID", "indonesian"}, {"IE", "interlingue"}, {"IG", "igbo"},
      {"II", "nuosu"}, {"IK", "inupiak"}, {"IO", "ido"}, {"IS", "icelandic"}, {"IT", "italian"},
      {"IU", "inuktitut"},
      {"JA", "japanese"}, {"JV", "javanese"},
      {"KA", "georgian"}, {"KG", "kongo"}, {"KI", "kikuyu"}, {"KJ", "kwanyama"},
      {"KK", "kazakh"}, {"KL", "greenlandic"}, {"KM", "khmer"}, {"KN", "kannada"},
      {"KO", "korean"}, {"KR", "kanuri"}, {"KS", "kashmiri"}, {"KU", "kurdish"}, {"KV", "komi"},
      {"KW", "cornish"}, {"KY", "kyrgyz"},
      {"LA", "latin"}, {"LB", "luxembourgish"}, {"LG", "luganda-ganda"}, {"LI", "limburgish"},
      {"LN", "lingala"}, {"LO", "lao"}, {"LT", "lithuanian"}, {"LU", "luga-katanga"},
      {"LV", "latvian"},
      {"MG", "malagasy"}, {"MH", "marshallese"}, {"MI", "maori"}, {"MK", "macedonian"},
      {"ML", "malayalam"}, {"MN", "mongolian"}, {"MO", "moldavian"}, {"MR", "marathi"},
      {"MS", "malay"}, {"MT", "maltese"}, {"MY", "burmese"},
      {"NA", "nauru"}, {"ND", "northern-ndebele"}, {"NE", "nepali"}, {"NG", "ndonga"},
      {"NL", "dutch"}, {"NO", "norwegian"}, {"NR", "southern ndebele"}, {"NV", "navajo"},
      {"NY", "chichewa"},
      {"OC", "occitan"}, {"OJ", "ojibwe"}, {"OM", "oromo"}, {"OR", "oriya"}, {"OS", "ossetian"},
      {"PA", "punjabi"}, {"PI", "pāli"}, {"PL", "polish"}, {"PO", "portuguese"},
      {"PS", "pashto"}, {"PT", "portuguese"},
      {"QU", "quechua"},
      {"RM", "romansh"}, {"RN", "kirundi"}, {"RO", "romanian"}, {"RU", "russian"},
      {"RW", "rwanda"},
      {"SA", "sanskrit"}, {"SD", "sindhi"}, {"SE", "sami"}, {"SG", "sango"},
      {"SH", "serbo-croatian"}, {"SI", "sinhalese"}, {"SK", "slovak"}, {"SL", "slovenian"},
      {"SM", "samoan"}, {"SN", "shona"}, {"SO", "somali"}, {"SQ", "albanian"},
      {"SR", "serbian"}, {"SS", "siswati"}, {"ST", "sesotho"}, {"SU", "sundanese"},
      {"SV", "swedish"}, {"SW", "swahili-kiswahili"},
      {"TA", "tamil"}, {"TE", "telugu"}, {"TG", "tajik"}, {"TH", "thai"}, {"TI", "tigrinya"},
      {"TK", "turkmen"}, {"TL", "tagalog"}, {"TN", "setswana"}, {"TO", "tonga"},
      {"TR", "turkish"}, {"TS", "tsonga"}, {"TT", "tatar"}, {"TW", "twi"}, {"TY", "tahitian"},
      {"UG", "uyghur"}, {"UK", "ukrainian"}, {"UR", "urdu"}, {"UZ", "uzbek"},
      {"VE", "venda"}, {"VI", "vietnamese"}, {"VO", "volapük"},
      {"WA", "wallon"}, {"WO", "wolof"},
      {"XH", "xhosa"},
      {"YI", "yiddish"}, {"YO", "yoruba"},
      {"ZA", "zhuang-chuang"}, {"ZH", "chinese"}, {"ZH-HANS", "chinese-simplified"},
      {"ZH-HANT", "chinese-traditional"}, {"ZU", "zulu"},
  };
  return codes;
}

// Returns the same map object as get_language_map.
std::map<std::string, std::string> const& language_map() { return get_language_map(); }

std::set<std::string> get_language_codes() {
  std::set<std::string> codes;
  // The map yields keys in ascending order, which is also the set's order, so the end() hint puts
  // each insertion in place at amortised constant cost.
  for (auto const& entry : get_language_map()) codes.insert(codes.end(), entry.first);
  return codes;
}

std::string longname(std::string const& text, bool known_only) {
  // The size is counted in bytes, so any two-byte text is taken as a code: "en" becomes "EN" and
  // gives "english", and "xx" gives "not-supported" whatever known_only says.
  if (text.size() == 2) {
    std::string const code{ascii_upper(text[0]), ascii_upper(text[1])};
    auto const found = get_language_map().find(code);
    return found == get_language_map().end() ? not_supported() : found->second;
  }
  // With the error_code overload, a path that cannot be examined counts as no regular file instead
  // of throwing.
  std::error_code ignored;
  // This test comes before lower-casing, so a file path keeps its case.
  if (std::filesystem::is_regular_file(text, ignored)) return text;
  std::string name = text;
  for (char& c : name) c = ascii_lower(c);
  // The check runs on the lower-cased text: "English" passes as "english", but "ZH-HANS" becomes
  // "zh-hans", which is no name and gives "not-supported".
  if (known_only && !is_known_language(name)) return not_supported();
  return name;
}

std::string const& get_code(std::string const& name) {
  auto const found = name_map().find(name);
  // Both results are references to static storage, so they stay valid for the whole process.
  return found == name_map().end() ? not_supported() : found->second;
}

bool is_known_language(std::string const& name) { return name_map().count(name) != 0; }

std::string const& get_genitive_form(std::string const& name) {
  static std::map<std::string, std::string> const genitives = {
      {"danish", "s"}, {"norwegian", "s"}, {"german", "s"}, {"dutch", "s"}, {"swedish", "s"},
  };
  // Gives the miss case something to return by reference.
  static std::string const no_suffix;
  auto const found = genitives.find(name);
  return found == genitives.end() ? no_suffix : found->second;
}

}  // namespace language
}  // namespace qor
