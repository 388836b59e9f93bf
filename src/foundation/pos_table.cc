/*
 * Builds the lookup tables between part-of-speech tag names and their numbers from the class list
 * below, once, and answers the name, number and root queries from them. Each number is a class's
 * root bit ORed with a running counter, so the order of the list fixes every number. The tables
 * live in one function-local static that is filled on the first query and only read afterwards.
 */
#include "foundation/pos_table.h"

#include <initializer_list>
#include <map>

namespace qor {
namespace language {
namespace pos_table {
namespace {

// One class of tags in numbering order. A class's counter starts at 1 with
// its first tag, except that "Det" goes on counting where "Conj" stopped: the
// stored numbers were assigned that way and cannot change.
struct PosClass {
  // The class name that get_root_pos_id() maps to root_id; it need not also be a tag, as "Others"
  // is not.
  char const* root;
  uint32_t root_id;
  bool continues_previous_count;
  std::initializer_list<char const*> tags;
};

// Order matters: tags take counters in list order within their class, and Det's counters depend on
// how many Conj tags precede it, so inserting a tag shifts every later number of its class, and a
// change to Conj shifts all of Det.
PosClass const kClasses[] = {
    {"Adj", 0x10000, false,
     {"Adj", "Adj-Attr", "Adj-Comp", "Adj-Def-Pl", "Adj-Def-Sg", "Adj-Indef-Pl", "Adj-Indef-Sg",
      "Adj-Gen", "Adj-Ord", "Adj-Pred", "Adj-Pl", "Adj-Sg", "Adj-Std", "Adj-Sup"}},
    {"Adv", 0x20000, false,
     {"Adv", "Adv-Comp", "Adv-Deg", "Adv-Int", "Adv-Int-Rel", "Adv-Neg", "Adv-Part", "Adv-Pron",
      "Adv-Rel", "Adv-Std", "Adv-Sup"}},
    {"Aux", 0x40000, false,
     {"Aux", "Aux-Fin-be", "Aux-Fin-have", "Aux-Fin", "Aux-Inf", "Aux-Inf-be", "Aux-Inf-have",
      "Aux-Inf-SForm", "Aux-Impv", "Aux-PaPart", "Aux-PrPart", "Aux-Pres-SForm", "Aux-Std"}},
    {"Conj", 0x80000, false,
     {"Conj", "Conj-Adv", "Conj-Coord", "Conj-Comp", "Conj-Inf", "Conj-Sub", "Conj-als",
      "Conj-che", "Conj-Pre", "Conj-Que", "Conj-wie"}},
    {"Det", 0x100000, true,
     {"Det", "Det-Def", "Det-Dem", "Det-Dem-Pl", "Det-Indef", "Det-Int", "Det-Int-Rel", "Det-Pl",
      "Det-Pre", "Det-Poss", "Det-Rel", "Det-Sg", "Det-Std"}},
    {"Nn", 0x200000, false,
     {"Nn", "Nn-Def-Pl", "Nn-Def-Sg", "Nn-Gen", "Nn-Indef-Pl", "Nn-Indef-Sg", "Nn-Indef-SP",
      "Nn-Inf", "Nn-Pl", "Nn-Sg", "Nn-Std", "Nn-Sym"}},
    {"Num", 0x400000, false, {"Num", "Num-Std", "Num-Writ"}},
    {"Part", 0x800000, false,
     {"Part", "Part-Inf", "Part-Neg", "Part-Prefix", "Part-Poss", "Part-Verb", "Part-Std"}},
    {"Prep", 0x1000000, false,
     {"Prep", "Prep-Det", "Prep-Det-a", "Prep-Det-da", "Prep-Det-de", "Prep-Det-di",
      "Prep-Det-Def", "Prep-Det-Dem", "Prep-Det-Pl", "Prep-Det-Sg", "Prep-Pre", "Prep-Std",
      "Prep-a", "Prep-at", "Prep-de", "Prep-di", "Prep-da", "Prep-en", "Prep-from", "Prep-of",
      "Prep-than", "Prep-to", "Prep-van"}},
    {"Pron", 0x2000000, false,
     {"Pron", "Pron-chi", "Pron-en", "Pron-Clitic", "Pron-Dem", "Pron-Indef", "Pron-Int",
      "Pron-Int-Rel", "Pron-Loc", "Pron-Pers", "Pron-Pl", "Pron-Poss", "Pron-Prep",
      "Pron-Prep-Dem", "Pron-Prep-Pers", "Pron-Recip", "Pron-Recip-Gen", "Pron-Refl", "Pron-Rel",
      "Pron-se", "Pron-Std"}},
    {"Prop", 0x4000000, false,
     {"Prop", "Prop-Abbr", "Prop-Adj", "Prop-Gen", "Prop-Std", "Prop-Sg"}},
    {"Punct", 0x8000000, false,
     {"Punct", "Punct-Comma", "Punct-Close", "Punct-Line", "Punct-Open", "Punct-Quote",
      "Punct-Sent", "Punct-Header"}},
    {"V", 0x10000000, false,
     {"V", "V-Cond", "V-Impr", "V-Impv", "V-Impv-SForm", "V-Inf", "V-Inf-Pron", "V-Inf-SForm",
      "V-Inf-be", "V-Izu", "V-Fin", "V-Fin-have", "V-Fut", "V-PaPart", "V-PaPart-Pl",
      "V-PaPart-Sg", "V-PaPart-SForm", "V-PaPart-be", "V-PaPart-have", "V-PaPast", "V-Past",
      "V-Past-Pl", "V-Past-Pl-be", "V-Past-Sg", "V-Past-Sg-be", "V-Past-SForm", "V-Past-have",
      "V-PastPart", "V-PrPart", "V-PrPart-be", "V-PrPart-have", "V-Pres", "V-Pres-3",
      "V-Pres-3-Sg", "V-Pres-3-Sg-have", "V-Pres-Pl", "V-Pres-Pl-be", "V-Pres-Sg",
      "V-Pres-Sg-be", "V-Pres-SForm", "V-Pres-have"}},
    // The remaining tags; no tag is named after this class.
    {"Others", 0x20000000, false,
     {"Cmpd-Part", "Emoji", "Guess", "Interj", "Url", "Unicode", "Markup"}},
};

// ids and names are inverse maps over the same tags; roots holds only the class names with their
// root bits.
struct Tables {
  std::unordered_map<std::string, uint32_t> ids;
  std::unordered_map<uint32_t, std::string> names;
  std::map<std::string, uint32_t> roots;
};

Tables build_tables() {
  Tables tables;
  uint32_t counter = 0;
  for (PosClass const& pos_class : kClasses) {
    // For Det the counter carries on: Conj ends at 11 ("Conj-wie" = 0x8000B), so "Det" gets
    // 0x100000 | 12 = 0x10000C.
    if (!pos_class.continues_previous_count) counter = 0;
    for (char const* tag : pos_class.tags) {
      // Pre-incrementing makes each first tag 1, so no tag number is a bare root bit and 0 is
      // never a tag: "Adj" = 0x10001, "Cmpd-Part" = 0x20000001.
      uint32_t const number = pos_class.root_id | ++counter;
      // emplace keeps the existing entry, so a name or number listed twice would keep its first
      // value.
      tables.ids.emplace(tag, number);
      tables.names.emplace(number, tag);
    }
    tables.roots.emplace(pos_class.root, pos_class.root_id);
  }
  return tables;
}

// Built on first use, so that other units may ask during their own static
// initialisation.
Tables const& tables() {
  // A function-local static is initialised exactly once, and C++11 makes concurrent first calls
  // wait for it.
  static Tables const all = build_tables();
  return all;
}

}  // namespace

uint32_t id(std::string const& name) {
  auto const found = tables().ids.find(name);
  return found == tables().ids.end() ? 0 : found->second;
}

std::string const& str(uint32_t const& id) {
  // A static empty string keeps the returned reference valid for unknown numbers; str(0x200000)
  // gives "" because the bare "Nn" root bit is no tag number.
  static std::string const none;
  auto const found = tables().names.find(id);
  return found == tables().names.end() ? none : found->second;
}

bool has(char const* name) { return tables().ids.count(name) != 0; }

// Only the 14 class names are found here; "Adj" is both a root (0x10000) and a tag (0x10001),
// while "Others" is only a root.
uint32_t get_root_pos_id(std::string const& root) {
  auto const found = tables().roots.find(root);
  return found == tables().roots.end() ? 0 : found->second;
}

// A reference into the static table, valid for the rest of the program.
std::unordered_map<std::string, uint32_t> const& data() { return tables().ids; }

}  // namespace pos_table
}  // namespace language
}  // namespace qor
