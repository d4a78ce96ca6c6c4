/*
 * Keeps the style counters and writes them as a dictionary into a trace value. Two tables drive
 * this: one gives the key for a counter, indexed by its enum value, the other gives the order of
 * writing. Counts are held unsigned and clamped twice, at the unsigned maximum when added to and
 * at the signed maximum when written.
 */
#include "engine/css/resolver/style_statistics.h"

#include <iterator>
#include <limits>

#include "base/trace/traced_value.h"
#include "engine/bindings/support/cached_trace_category.h"

namespace engine {
namespace {

constexpr const char* kKeys[] = {
    "sharedStyleLookups",
    "sharedStyleCandidates",
    "sharedStyleFound",
    "sharedStyleCandidatesLookedAt",
    "sharedStyleMissed",
    "sharedStyleRejectedByUncommonAttributes",
    "sharedStyleRejectedBySiblingRules",
    "sharedStyleRejectedByParent",
    "matchedPropertyApplied",
    "matchedPropertyCacheLookups",
    "matchedPropertyCacheHits",
    "matchedPropertyCacheAdded",
    "matchedPropertyCacheInheritedHits",
    "rulesFastRejected",
    "rulesRejected",
    "rulesMatched",
    "stylesChanged",
    "stylesUnchanged",
    "stylesAnimated",
    "elementsStyled",
    "pseudoElementsStyled",
    "baseStylesUsed",
};
// This checks the length only. The keys must also stand in enum order, or counts would be written
// under the wrong names.
static_assert(std::size(kKeys) == StyleStatistics::kCounterCount);

// The order the record is written in: the cache's inherited hits come before its adds.
constexpr StyleStatistics::Counter kWriteOrder[] = {
    StyleStatistics::kSharedStyleLookups,
    StyleStatistics::kSharedStyleCandidates,
    StyleStatistics::kSharedStyleFound,
    StyleStatistics::kSharedStyleCandidatesLookedAt,
    StyleStatistics::kSharedStyleMissed,
    StyleStatistics::kSharedStyleRejectedByUncommonAttributes,
    StyleStatistics::kSharedStyleRejectedBySiblingRules,
    StyleStatistics::kSharedStyleRejectedByParent,
    StyleStatistics::kMatchedPropertyApplied,
    StyleStatistics::kMatchedPropertyCacheLookups,
    StyleStatistics::kMatchedPropertyCacheHits,
    StyleStatistics::kMatchedPropertyCacheInheritedHits,
    StyleStatistics::kMatchedPropertyCacheAdded,
    StyleStatistics::kRulesFastRejected,
    StyleStatistics::kRulesRejected,
    StyleStatistics::kRulesMatched,
    StyleStatistics::kStylesChanged,
    StyleStatistics::kStylesUnchanged,
    StyleStatistics::kStylesAnimated,
    StyleStatistics::kElementsStyled,
    StyleStatistics::kPseudoElementsStyled,
    StyleStatistics::kBaseStylesUsed,
};
// A counter added to the enum must be listed here too. The length check would not notice one
// listed twice in place of another.
static_assert(std::size(kWriteOrder) == StyleStatistics::kCounterCount);

}  // namespace

void StyleStatistics::Increment(Counter counter, uint32_t by) {
  // Saturates: a long-lived document never wraps a count back to small values.
  const uint32_t room = std::numeric_limits<uint32_t>::max() - counters_[counter];
  // With 2 left below the maximum, adding 5 adds just 2; at the maximum, room is 0 and the count
  // stays put.
  counters_[counter] += by < room ? by : room;
}

void StyleStatistics::Reset() {
  for (uint32_t& counter : counters_) counter = 0;
}

const char* StyleStatistics::KeyOf(Counter counter) { return kKeys[counter]; }

void StyleStatistics::WriteTracedValue(base::TracedValue* value) const {
  // Being static, the category handle is set up on the first call and shared by all instances.
  static CachedTraceCategory detail(kStyleSharingDetailTraceCategory);
  value->BeginDict("counters");
  for (Counter counter : kWriteOrder) {
    if (counter == kSharedStyleCandidatesLookedAt && !detail.IsEnabled()) continue;
    const uint32_t count = counters_[counter];
    // The comparison is done unsigned, before the cast: 3000000000 is written as 2147483647 and
    // not as a negative number.
    const int32_t written = count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                                ? std::numeric_limits<int32_t>::max()
                                : static_cast<int32_t>(count);
    value->SetInt(kKeys[counter], written);
  }
  value->EndDict();
}

}  // namespace engine
