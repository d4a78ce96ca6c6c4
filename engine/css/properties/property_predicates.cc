/*
 * Answers whether a property is enabled from a bit set filled once from the runtime switches, and
 * converts between property ids and their names. Alias ids are a property's id with bit 0x200
 * added; the enabled test and the name-to-id lookup strip that bit, while the two id-to-name
 * functions pass the id on unchanged. The bit set and the cache of name strings are function-local
 * statics that live until the process ends.
 */
#include "engine/css/properties/property_predicates.h"

#include <string>
#include <vector>

#include "base/check/check.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"

namespace engine {
namespace {

constexpr int32_t kAliasBit = 0x200;
constexpr int32_t kFirstId = 3;
constexpr int32_t kLastId = kLastPropertyId;

const PropertyBitSet& EnabledBits() {
  // A one-time initialisation: safe even when a thread asks before the start-up build.
  static const PropertyBitSet bits = [] {
    PropertyBitSet made;
    for (int32_t id = kFirstId; id <= kLastId; ++id) {
      if (IsPropertyEnabled(id)) made.Set(id - kFirstId);
    }
    return made;
  }();
  return bits;
}

}  // namespace

// Position 70, for instance, is bit 6 of word 1. The seven words have room for 448 bits, so the
// check against 422 also refuses positions that would still fall inside the array.
bool PropertyBitSet::Test(const PropertyBitSet& bits, int32_t position) {
  KILN_CHECK(position >= 0 && position < kBitCount, "property bit position out of range");
  return ((bits.words[position / 64] >> (position % 64)) & 1) != 0;
}

void PropertyBitSet::Set(int32_t position) {
  KILN_CHECK(position >= 0 && position < kBitCount, "property bit position out of range");
  words[position / 64] |= uint64_t{1} << (position % 64);
}

void EnabledPropertySet::Build() { (void)EnabledBits(); }

bool EnabledPropertySet::IsEnabled(int32_t id) {
  if (id == kPropertyVariable) return true;
  // Id 2 has already returned, so only 0, 1 and negative ids get here. They follow the switch as
  // it stands now, not the stored bits.
  if (id < kFirstId) return IsStyleSwitchOn(StyleSwitch::kApplyRule);
  KILN_CHECK(id <= kAliasBit + kLastId, "property id out of range");
  // Alias 515 becomes 3 and so shares bit 0 with its property. Ids 425 to 511 give bits of 422 and
  // up, and 512 to 514 give -3 to -1, so the next check traps both groups.
  int32_t bit = (id & ~kAliasBit) - kFirstId;
  KILN_CHECK(bit >= 0 && bit <= kLastId - kFirstId, "property id out of range");
  return PropertyBitSet::Test(EnabledBits(), bit);
}

RefString PropertyScriptName(int32_t id) {
  StyleNameText name = PropertyNameText(id);
  std::string out;
  for (uint32_t i = 0; i < name.length; ++i) {
    char c = name.characters[i];
    if (c != '-') {
      out.push_back(c);
      continue;
    }
    if (++i == name.length) break;  // a trailing hyphen ends the name
    char next = name.characters[i];
    // Here i is the index after the hyphen, so it is 1 only for a leading hyphen: "-webkit-"
    // starts with a small w, while in "margin-top" i is 7 and t becomes T.
    if (i > 1 && next >= 'a' && next <= 'z') next = static_cast<char>(next - 'a' + 'A');
    out.push_back(next);
  }
  RefString made;
  MakeRefString(&made, out.c_str());
  return made;
}

const RefString& PropertyNameString(int32_t id) {
  // One slot per id 3..936, filled on first request and kept.
  static std::vector<RefString>* const cache = new std::vector<RefString>(kAliasBit + kLastId + 1);
  KILN_CHECK(id >= kFirstId && id <= kAliasBit + kLastId, "property id out of range");
  // The vector is never resized, so a returned reference stays valid for good.
  RefString& slot = (*cache)[id];
  if (slot.IsNull()) {
    StyleNameText name = PropertyNameText(id);
    std::string text(name.characters == nullptr ? "" : name.characters, name.length);
    MakeRefString(&slot, text.c_str());
  }
  return slot;
}

int32_t PropertyIdFromString(const RefString& name) {
  int32_t id = 0;
  if (name.Is8Bit()) {
    std::string text;
    for (uint32_t i = 0; i < name.Length(); ++i) text.push_back(static_cast<char>(name[i]));
    id = StylePropertyIdFromName(text.data(), static_cast<uint32_t>(text.size()));
  } else {
    std::u16string text;
    for (uint32_t i = 0; i < name.Length(); ++i) text.push_back(name[i]);
    id = StylePropertyIdFromName(text.data(), static_cast<uint32_t>(text.size()));
  }
  return id & ~kAliasBit;
}

}  // namespace engine
