// The fixed facts about property ids that the engine outside the parser consults: whether a
// property animates, which properties the runtime switches enabled when the engine started, the
// script-facing (camel-cased) name of a property and a shared string of its name, and the test of
// one bit of the 422-bit property sets the style engine keeps.
//
//   EnabledPropertySet::Build();                        // once, at start-up
//   if (EnabledPropertySet::IsEnabled(id) && IsAnimatableProperty(id)) ...
//   RefString name = PropertyScriptName(kPropertyMarginTop);   // "marginTop"
//
// The enabled set is taken from the switches once, when it is built (the style layer builds it
// at start-up, before other threads parse style; a thread-safe one-time initialisation guards a
// use before that): later switch changes do not change it. Everything but PropertyNameString
// (main thread) may be called on any thread.

#ifndef ENGINE_CSS_PROPERTIES_PROPERTY_PREDICATES_H_
#define ENGINE_CSS_PROPERTIES_PROPERTY_PREDICATES_H_

#include <stdint.h>

#include "engine/css/properties/style_tables.h"  // IsAnimatableProperty
#include "engine/heap/ref_string.h"

namespace engine {

// 422 bits in seven words; bit b stands for property id b + 3.
struct PropertyBitSet {
  static constexpr int32_t kBitCount = 422;
  uint64_t words[7] = {};

  // The bit at `position`; a position of 422 or more is a fatal trap.
  static bool Test(const PropertyBitSet& bits, int32_t position);
  void Set(int32_t position);
};

class EnabledPropertySet {
 public:
  // Takes the set from the runtime switches, when not done yet.
  static void Build();
  // Id 2 (a custom property) always; ids below 2 while the switch of the named-set reference is
  // on; an id of 3..424 (or its alias) when its bit is set. Ids 425..514, and past 936, are a
  // caller's fault and trap.
  static bool IsEnabled(int32_t id);
};

// The camel-cased name of a property or alias id: a hyphen is dropped and the letter after it
// upper-cased (a leading hyphen's next character is kept as it is); "-x-y" gives "xY".
RefString PropertyScriptName(int32_t id);
// The name of a property or alias id as one shared string per id (main thread).
const RefString& PropertyNameString(int32_t id);
// The property id of a name, an alias name giving its property's id; 0 for none.
int32_t PropertyIdFromString(const RefString& name);

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_PROPERTY_PREDICATES_H_
