/*
 * Collects the rules reported by style resolution in two hash tables: one of every pair ever seen,
 * and one of the rules still to be handed out, grouped by sheet. Track asks the first table
 * whether a pair is new and only then touches the second, while TakeNewRules empties the second
 * alone.
 */
#include "engine/css/rules/matched_rule_recorder.h"

#include "engine/css/rules/style_rule.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/hash_functions.h"

namespace engine {

KILN_DECLARE_DECLARED_MEMBER_TRACE(StyleSheet);

void MatchedSheetRulePair::Trace(GcTracer* tracer) const {
  TraceDeclaredMember(tracer, sheet);
  TraceGcElement(tracer, rule);
}

void MatchedSheetKey::Trace(GcTracer* tracer) const { TraceDeclaredMember(tracer, sheet); }

uint32_t MatchedSheetKeyTraits::Hash(const Key& key) {
  return HashInt64(reinterpret_cast<uintptr_t>(key.sheet));
}

uint32_t MatchedSheetRulePairTraits::Hash(const Key& key) {
  // The pair as a whole: each word mixed, the second folded in before the final mix.
  uint32_t first = HashInt64(reinterpret_cast<uintptr_t>(key.sheet));
  uint32_t second = HashInt64(reinterpret_cast<uintptr_t>(key.rule));
  // The first hash fills the upper 32 bits and the second the lower 32, so hashes 1 and 2 give
  // 0x0000000100000002 and the swapped pair a different input.
  return HashInt64((uint64_t{first} << 32) | second);
}

void MatchedRuleRecorder::RuleList::Trace(GcTracer* tracer) const {
  TraceVectorMember(rules, tracer);
}

void MatchedRuleRecorder::Track(StyleSheet* sheet, const StyleRuleStyle* rule) {
  // Null must not reach the tables: a null sheet is the per-sheet table's empty key, and a pair of
  // nulls is the pair table's.
  if (sheet == nullptr || rule == nullptr) return;
  if (!seen_.Add({sheet, rule}).second) return;
  // Add returns the existing bucket when the sheet already has one, so both cases append to the
  // right list.
  auto [bucket, is_new] = rules_by_sheet_.Add({sheet});
  (void)is_new;
  bucket->value.rules.Append(rule);
}

std::vector<const StyleRuleStyle*> MatchedRuleRecorder::NewRulesOf(StyleSheet* sheet) const {
  std::vector<const StyleRuleStyle*> out;
  if (sheet == nullptr) return out;
  if (const auto* bucket = rules_by_sheet_.Find({sheet})) {
    out.assign(bucket->value.rules.begin(), bucket->value.rules.end());
  }
  return out;
}

std::vector<std::pair<StyleSheet*, std::vector<const StyleRuleStyle*>>>
MatchedRuleRecorder::TakeNewRules() {
  std::vector<std::pair<StyleSheet*, std::vector<const StyleRuleStyle*>>> out;
  rules_by_sheet_.ForEach([&](const auto& bucket) {
    out.emplace_back(bucket.key.sheet, std::vector<const StyleRuleStyle*>(
                                           bucket.value.rules.begin(), bucket.value.rules.end()));
  });
  rules_by_sheet_.Clear();
  return out;
}

void MatchedRuleRecorder::Trace(GcTracer* tracer) const {
  // Keeping seen objects alive also means that no new rule can take over a seen rule's address and
  // pass for already reported.
  TraceHashTableBacking(seen_, tracer);
  TraceHashTableBacking(rules_by_sheet_, tracer);
}

}  // namespace engine
