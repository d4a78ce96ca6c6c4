// StyleStatistics: what one document's style recalculations did, as 22 counters (shared-style
// lookups, matched-property cache use, rules tried and matched, styles made and changed; the
// resolution engine bumps the candidates, the styles made and the cache's hits, inherited hits,
// adds and full applications), and their trace record: WriteTracedValue writes them into a traced
// value when the style-recalculation trace category records.
//
//   statistics.Increment(engine::StyleStatistics::kElementsStyled);
//   auto value = std::make_unique<base::TracedValue>();
//   statistics.WriteTracedValue(value.get());     // {"counters": {"elementsStyled": 1, ...}}
//
// A plain record kept by the document's style resolution engine (which the style state owns) and
// written to the trace at the end of each recalculation walk; main thread only.

#ifndef ENGINE_CSS_RESOLVER_STYLE_STATISTICS_H_
#define ENGINE_CSS_RESOLVER_STYLE_STATISTICS_H_

#include <stdint.h>

namespace base {
class TracedValue;
}

namespace engine {

// The category whose recording adds the counter of shared-style candidates looked at (the
// costliest to keep) to the trace record.
inline constexpr char kStyleSharingDetailTraceCategory[] = "kiln.style.sharing_detail";
// The category under which each style recalculation writes the statistics so far.
inline constexpr char kStyleRecalcTraceCategory[] = "kiln.style";

class StyleStatistics {
 public:
  enum Counter : uint32_t {
    kSharedStyleLookups,
    kSharedStyleCandidates,
    kSharedStyleFound,
    kSharedStyleCandidatesLookedAt,  // written only under the detail category
    kSharedStyleMissed,
    kSharedStyleRejectedByUncommonAttributes,
    kSharedStyleRejectedBySiblingRules,
    kSharedStyleRejectedByParent,
    kMatchedPropertyApplied,
    kMatchedPropertyCacheLookups,
    kMatchedPropertyCacheHits,
    kMatchedPropertyCacheAdded,
    kMatchedPropertyCacheInheritedHits,
    kRulesFastRejected,
    kRulesRejected,
    kRulesMatched,
    kStylesChanged,
    kStylesUnchanged,
    kStylesAnimated,
    kElementsStyled,
    kPseudoElementsStyled,
    kBaseStylesUsed,
    kCounterCount,
  };

  void Increment(Counter counter, uint32_t by = 1);
  uint32_t Get(Counter counter) const { return counters_[counter]; }
  void Reset();

  // Writes the counters as integers into a "counters" dictionary of `value`, in counter order but
  // with the matched-property cache's inherited hits before its adds; the candidates looked at only
  // while kStyleSharingDetailTraceCategory records. Counts above the 32-bit signed range saturate.
  void WriteTracedValue(base::TracedValue* value) const;

  // The key a counter is written under.
  static const char* KeyOf(Counter counter);

 private:
  uint32_t counters_[kCounterCount] = {};
};

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_STATISTICS_H_
