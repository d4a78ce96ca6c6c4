// StyleSheetCollection: a view of a scope's active sheets (each entry's sheet object, parsed
// sheet and rule set) for the passes the style update runs over them. ResetFlaggedRuleData drops
// the compiled rules of every sheet whose rules depend on media (the parsed sheet's
// kHasMediaQueries flag), and of the sheets that import it, parents first, so the next update
// compiles them against the current media; it answers whether any entry's sheet object has a
// media query list of its own (then media-dependent style is to be evaluated again).
//
//   StyleSheetCollection collection(record->active_sheets(), *state);
//   bool media_dependent = collection.ResetFlaggedRuleData();
//
// A value for one call; main thread.

#ifndef ENGINE_CSS_STYLE_SHEET_COLLECTION_H_
#define ENGINE_CSS_STYLE_SHEET_COLLECTION_H_

#include <stdint.h>

#include "engine/css/resolver/scoped_rule_data.h"

namespace engine {

class StyleEngineState;

class StyleSheetCollection {
 public:
  StyleSheetCollection(const ActiveSheetEntry* entries, uint32_t count, StyleEngineState& state)
      : entries_(entries), count_(count), state_(state) {}

  [[nodiscard]] bool ResetFlaggedRuleData() const;

 private:
  const ActiveSheetEntry* entries_;
  uint32_t count_;
  StyleEngineState& state_;
};

}  // namespace engine

#endif  // ENGINE_CSS_STYLE_SHEET_COLLECTION_H_
