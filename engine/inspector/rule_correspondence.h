// Pairs the live rules of a style sheet with the rules found in its source text. Both sides are
// reduced to canonical texts; equal prefixes and suffixes pair at once and the part between them
// is aligned by a longest common subsequence. A caller still compares the two texts before it
// trusts a pair, so a pairing that went stale only yields no pair.
//
//   RuleIndexMaps maps;
//   AlignRuleTexts(live_texts, parsed_texts, &maps);
//   auto found = maps.live_to_parsed.find(i);

#ifndef ENGINE_INSPECTOR_RULE_CORRESPONDENCE_H_
#define ENGINE_INSPECTOR_RULE_CORRESPONDENCE_H_

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

struct RuleIndexMaps {
  std::unordered_map<uint32_t, uint32_t> live_to_parsed;
  std::unordered_map<uint32_t, uint32_t> parsed_to_live;
  void Clear() {
    live_to_parsed.clear();
    parsed_to_live.clear();
  }
};

// The alignment tables hold rows x columns cells; a middle part larger than this pairs only the
// texts that occur once on each side, so that no sheet can make the alignment take unbounded
// memory or time.
inline constexpr uint64_t kMaxAlignmentCells = uint64_t{1} << 22;

// Adds the pairs of `live` (texts of the live rules) and `parsed` (texts of the rules of the
// source text) to `maps`, overwriting entries with the same key.
void AlignRuleTexts(const std::vector<RefString>& live, const std::vector<RefString>& parsed,
                    RuleIndexMaps* maps);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RULE_CORRESPONDENCE_H_
