/*
 * Answers tag-name lookups from a hash table keyed by interned string record, which is filled from
 * a constant array of name and number pairs. The first lookup of a non-null name builds the table
 * and later ones reuse it. A name that is found still passes a process-wide switch that can hide
 * one entry, so flipping the switch never touches the table.
 */
#include "engine/bindings/support/html_tag_kinds.h"

#include <string.h>

#include "engine/heap/open_hash_table.h"

namespace engine {
namespace {

// Several rows may carry one kind, as "td" and "th" both carry 65, so a kind cannot be turned back
// into a single name.
struct TagKind {
  const char* name;
  int32_t kind;
};

// In the order they are added; every name occurs once.
constexpr TagKind kHtmlTagKinds[kHtmlTagNameCount] = {
    {"a", 0},          {"area", 1},        {"audio", 2},       {"br", 6},        {"base", 3},
    {"body", 5},       {"button", 7},      {"canvas", 8},      {"content", 9},   {"dl", 15},
    {"datalist", 10},  {"details", 11},    {"dialog", 12},     {"dir", 13},      {"div", 14},
    {"abbr", 16},      {"acronym", 16},    {"address", 16},    {"article", 16},  {"aside", 16},
    {"b", 16},         {"basefont", 16},   {"bdo", 16},        {"big", 16},      {"center", 16},
    {"cite", 16},      {"code", 16},       {"dd", 16},         {"dfn", 16},      {"dt", 16},
    {"em", 16},        {"figcaption", 16}, {"figure", 16},     {"footer", 16},   {"header", 16},
    {"hgroup", 16},    {"i", 16},          {"kbd", 16},        {"layer", 16},    {"main", 16},
    {"mark", 16},      {"nav", 16},        {"nobr", 16},       {"noframes", 16}, {"nolayer", 16},
    {"plaintext", 16}, {"rb", 16},         {"rp", 16},         {"rtc", 16},      {"s", 16},
    {"samp", 16},      {"section", 16},    {"small", 16},      {"strike", 16},   {"strong", 16},
    {"sub", 16},       {"sup", 16},        {"tt", 16},         {"u", 16},        {"var", 16},
    {"fieldset", 18},  {"font", 19},       {"form", 20},       {"frame", 21},    {"frameset", 22},
    {"hr", 25},        {"head", 23},       {"h1", 24},         {"h2", 24},       {"h3", 24},
    {"h4", 24},        {"h5", 24},         {"h6", 24},         {"html", 26},     {"iframe", 27},
    {"li", 32},        {"label", 30},      {"legend", 31},     {"map", 34},      {"marquee", 35},
    {"menu", 36},      {"menuitem", 37},   {"meta", 38},       {"meter", 39},    {"del", 40},
    {"ins", 40},       {"ol", 44},         {"optgroup", 45},   {"option", 46},   {"output", 47},
    {"p", 48},         {"param", 49},      {"picture", 50},    {"pre", 51},      {"listing", 51},
    {"xmp", 51},       {"progress", 52},   {"blockquote", 53}, {"q", 53},        {"select", 57},
    {"shadow", 58},    {"slot", 59},       {"source", 60},     {"span", 61},     {"caption", 64},
    {"td", 65},        {"th", 65},         {"col", 66},        {"colgroup", 66}, {"table", 67},
    {"tr", 68},        {"tbody", 69},      {"tfoot", 69},      {"thead", 69},    {"template", 70},
    {"textarea", 71},  {"title", 72},      {"track", 73},      {"ul", 74},       {"applet", 75},
    {"bgsound", 75},   {"isindex", 75},    {"blink", 75},      {"spacer", 75},   {"video", 76},
    {"embed", 17},     {"img", 28},        {"input", 29},      {"link", 33},     {"object", 43},
    {"script", 56},    {"style", 62},      {"bdi", 4},         {"noembed", 41},  {"noscript", 42},
    {"rt", 54},        {"ruby", 55},       {"summary", 63},    {"wbr", 77},
};

constexpr char kMenuItemName[] = "menuitem";

bool g_menu_item_enabled = true;

using TagKindTable = InternedStringHashMap<int32_t>;

// The lambda runs on the first call only. The table is allocated with new and never deleted, so
// the pointer stays valid until the process ends.
TagKindTable* HtmlTagKindTable() {
  // Built once and kept for the process.
  static TagKindTable* table = [] {
    auto* made = new TagKindTable();
    for (const TagKind& entry : kHtmlTagKinds) {
      // Interning gives the row's text the record that a caller's interned name of equal text has,
      // which is what lets Find match by record.
      InternedString name(entry.name);
      auto [bucket, is_new] = made->Add(name.record(), entry.kind);
      if (!is_new) bucket->value = entry.kind;
    }
    return made;
  }();
  return table;
}

}  // namespace

// "h6" finds 24, while "my-element" finds no bucket and gives 75. "applet" is in the table with 75
// itself, so a caller cannot tell it from a missing name.
int32_t LookupHtmlTagKind(const InternedString& local_name) {
  if (local_name.IsNull()) return kUnknownHtmlTagKind;
  auto* bucket = HtmlTagKindTable()->Find(local_name.record());
  if (bucket == nullptr) return kUnknownHtmlTagKind;
  // The text is compared only while the switch is off. The match is on the whole name, so "menu"
  // still answers 36.
  if (!g_menu_item_enabled && local_name.string().EqualsCString(kMenuItemName)) {
    return kUnknownHtmlTagKind;
  }
  return bucket->value;
}

void SetMenuItemElementEnabled(bool enabled) { g_menu_item_enabled = enabled; }
bool IsMenuItemElementEnabled() { return g_menu_item_enabled; }

}  // namespace engine
