// MatchedRuleRecorder: which style rules the documents use, per style sheet. While something
// measures rule use (a debugging client asking which rules a page needs), the style engine state
// hands one recorder to its resolution engine, and every element resolution reports each rule it
// matched together with the sheet the rule came from. The recorder keeps every (sheet, rule) pair
// it has seen, and, per sheet, the rules first seen since the last take, in the order of their
// first report.
//
//   MatchedRuleRecorder* recorder = MakeGarbageCollected<MatchedRuleRecorder>();
//   document->style_engine()->SetMatchedRuleRecorder(recorder);
//   ... style recalculation reports what it matches ...
//   for (auto& [sheet, rules] : recorder->TakeNewRules()) ...
//
// Rules reported without a sheet (the default sheet's, the presentation hints') are not kept.
// Collected; the recorder keeps both its sheets and its rules alive (the sheet objects' class lies
// above the rules: their pointers are traced through the trace their allocation registered). Main
// thread only.

#ifndef ENGINE_CSS_RULES_MATCHED_RULE_RECORDER_H_
#define ENGINE_CSS_RULES_MATCHED_RULE_RECORDER_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/open_hash_table.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class StyleRuleStyle;
class StyleSheet;

// One reported (sheet, rule) pair; hashed and compared as a whole.
struct MatchedSheetRulePair {
  StyleSheet* sheet = nullptr;
  const StyleRuleStyle* rule = nullptr;
  bool operator==(const MatchedSheetRulePair& other) const {
    return sheet == other.sheet && rule == other.rule;
  }
  void Trace(GcTracer* tracer) const;
};

// The seen-pairs set: the empty pair is (null, null); a deleted pair has all bits set in its first
// word.
struct MatchedSheetRulePairTraits {
  using Key = MatchedSheetRulePair;
  static inline const Key kEmpty = {};
  static inline const Key kDeleted = {reinterpret_cast<StyleSheet*>(~uintptr_t{0}), nullptr};
  static uint32_t Hash(const Key& key);
  static bool Equal(const Key& stored, const Key& key) { return stored == key; }
  static void Acquire(const Key&) {}
  static void Release(const Key&) {}
};

// The per-sheet table's key: the sheet alone, hashed as its address.
struct MatchedSheetKey {
  StyleSheet* sheet = nullptr;
  bool operator==(const MatchedSheetKey& other) const { return sheet == other.sheet; }
  void Trace(GcTracer* tracer) const;
};

struct MatchedSheetKeyTraits {
  using Key = MatchedSheetKey;
  static inline const Key kEmpty = {};
  static inline const Key kDeleted = {reinterpret_cast<StyleSheet*>(~uintptr_t{0})};
  static uint32_t Hash(const Key& key);
  static bool Equal(const Key& stored, const Key& key) { return stored == key; }
  static void Acquire(const Key&) {}
  static void Release(const Key&) {}
};

class MatchedRuleRecorder {
 public:
  // The rules of one sheet in the order of their first report.
  struct RuleList {
    GcHeapVector<const StyleRuleStyle*> rules;
    void Trace(GcTracer* tracer) const;
  };

  MatchedRuleRecorder() = default;
  MatchedRuleRecorder(const MatchedRuleRecorder&) = delete;
  MatchedRuleRecorder& operator=(const MatchedRuleRecorder&) = delete;

  // Records that `rule` of `sheet` was matched. A null sheet or a pair seen before changes
  // nothing; otherwise the rule is appended to the sheet's list of new rules.
  void Track(StyleSheet* sheet, const StyleRuleStyle* rule);

  // The number of distinct pairs seen since the recorder was made.
  uint32_t seen_count() const { return seen_.size(); }
  // Whether the pair was reported since the recorder was made.
  bool HasSeen(StyleSheet* sheet, const StyleRuleStyle* rule) const {
    return seen_.Contains({sheet, rule});
  }
  // The rules of `sheet` first reported since the last take (empty for a sheet with none).
  std::vector<const StyleRuleStyle*> NewRulesOf(StyleSheet* sheet) const;
  // Hands out the new rules of every sheet, in the table's order, and forgets them; the seen
  // pairs stay, so a rule reported again is not new again.
  std::vector<std::pair<StyleSheet*, std::vector<const StyleRuleStyle*>>> TakeNewRules();

  void Trace(GcTracer* tracer) const;

 private:
  GcOpenHashTable<MatchedSheetRulePairTraits> seen_;
  GcOpenHashTable<MatchedSheetKeyTraits, RuleList> rules_by_sheet_;
};

}  // namespace engine

#endif  // ENGINE_CSS_RULES_MATCHED_RULE_RECORDER_H_
