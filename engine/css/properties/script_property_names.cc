/*
 * Resolves script names to property ids by rewriting camel case into the dashed form and looking
 * that up in the style tables, and builds the sorted list of script names. The cached lookup wraps
 * the plain one with a process-wide map keyed by the exact text asked for. The map and the list
 * are function-local statics without a lock of their own around later changes, so the map in
 * particular relies on its callers staying on one thread.
 */
#include "engine/css/properties/script_property_names.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"

namespace engine {
namespace {

constexpr char kVendorPrefix[] = "webkit";
constexpr uint32_t kVendorPrefixLength = sizeof(kVendorPrefix) - 1;

bool IsAsciiUpper(char16_t c) { return c >= 'A' && c <= 'Z'; }

std::u16string TextOf(const RefString& name) {
  std::u16string text;
  text.reserve(name.Length());
  for (uint32_t i = 0; i < name.Length(); ++i) text.push_back(name[i]);
  return text;
}

std::unordered_map<std::u16string, int32_t>& NameMemo() {
  static auto* memo = new std::unordered_map<std::u16string, int32_t>();
  return *memo;
}

// Compares the shared length first and then the lengths, so "border" sorts before "borderTop".
bool CodeUnitLess(const RefString& a, const RefString& b) {
  uint32_t common = std::min(a.Length(), b.Length());
  for (uint32_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return a.Length() < b.Length();
}

}  // namespace

bool HasVendorPrefixedScriptName(const RefString& name) {
  // Requires at least seven characters, so the reads of name[0] to name[6] below stay inside the
  // name.
  if (name.Length() <= kVendorPrefixLength) return false;
  char16_t first = name[0];
  if (first != kVendorPrefix[0] && first != kVendorPrefix[0] - 'a' + 'A') return false;
  for (uint32_t i = 1; i < kVendorPrefixLength; ++i) {
    if (name[i] != static_cast<char16_t>(kVendorPrefix[i])) return false;
  }
  return IsAsciiUpper(name[kVendorPrefixLength]);
}

int32_t ScriptNameToPropertyId(const RefString& name) {
  if (name.IsEmpty()) return 0;
  // The one script name that is no camel-case form of its property's name.
  if (name.EqualsCString("cssFloat")) return StylePropertyIdFromName("float", 5);

  std::u16string dashed;
  dashed.reserve(name.Length() + 8);
  // The prefix word must be recognised before the upper-case test: "WebkitBoxFlex" also starts
  // with a capital but is a valid name.
  bool vendor = HasVendorPrefixedScriptName(name);
  if (vendor) {
    dashed.push_back('-');
  } else if (IsAsciiUpper(name[0])) {
    return 0;
  }
  bool saw_upper = IsAsciiUpper(name[0]);
  bool saw_dash = false;
  // The first letter is lowered without a hyphen of its own, so "webkitBoxFlex" and
  // "WebkitBoxFlex" both become "-webkit-box-flex".
  dashed.push_back(saw_upper ? name[0] - 'A' + 'a' : name[0]);
  for (uint32_t i = 1; i < name.Length(); ++i) {
    char16_t c = name[i];
    if (IsAsciiUpper(c)) {
      dashed.push_back('-');
      dashed.push_back(c - 'A' + 'a');
      saw_upper = true;
      continue;
    }
    if (c == '-') saw_dash = true;
    dashed.push_back(c);
  }
  // "margin-Top" is neither a script name nor a property name.
  if (saw_dash && saw_upper) return 0;
  return StylePropertyIdFromName(dashed.data(), static_cast<uint32_t>(dashed.size()));
}

int32_t CachedScriptNameToPropertyId(const RefString& name) {
  // The key is the text as given, so "marginTop" and "margin-top" take an entry each although they
  // share an id.
  std::u16string key = TextOf(name);
  auto& memo = NameMemo();
  auto found = memo.find(key);
  if (found != memo.end()) return found->second;
  int32_t id = ScriptNameToPropertyId(name);
  // Must come before the memo test: custom property names are unbounded in number, and as 0 they
  // are not stored.
  if (id == kPropertyVariable) id = 0;
  // Note: misses are not kept; scripts may ask for any number of names that are no property.
  if (id != 0) memo.emplace(std::move(key), id);
  return id;
}

uint32_t ScriptNameMemoSize() { return static_cast<uint32_t>(NameMemo().size()); }

const std::vector<RefString>& DeclarationPropertyScriptNames() {
  static const std::vector<RefString>* names = [] {
    auto* list = new std::vector<RefString>();
    // Every property id has a script name; the list follows the id table as it grows.
    list->reserve(static_cast<size_t>(kLastPropertyId - kFirstPropertyId + 1));
    for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
      // Asks the switches as they stand at the first call, not the stored set behind
      // EnabledPropertySet, and leaves the list as it is afterwards.
      if (IsPropertyEnabled(id)) list->push_back(PropertyScriptName(id));
    }
    std::sort(list->begin(), list->end(), CodeUnitLess);
    return list;
  }();
  return *names;
}

}  // namespace engine
