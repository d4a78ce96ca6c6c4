// ScopedRuleData: what one tree scope's active style sheets give rule matching: the sheets that
// have a rule set, in cascade order (a sheet's place in that order is its sheet index, which
// breaks ties between rules of equal specificity), the keyframes rules by name (a prefixed rule
// never replaces an unprefixed one), the font-face rules, and the media-query results the sheets
// depended on. The active-sheet update appends sheets to it or clears it.
//
//   ScopedRuleData* data = ScopedRuleData::Create(scope);
//   data->AppendActiveSheets(0, entries);     // indexes 0..n-1
//   data->AppendActiveSheets(2, entries);     // keeps the first two, indexes continue at 2
//   data->CollectMatchingRules(&collector, /*cascade_order=*/0);
//
// Collected; main thread.

#ifndef ENGINE_CSS_RESOLVER_SCOPED_RULE_DATA_H_
#define ENGINE_CSS_RESOLVER_SCOPED_RULE_DATA_H_

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class DeclarationCollector;
class Element;
class NodeScope;
class ParsedStyleSheet;
class RuleIndex;
class StyleRule;
class StyleRuleKeyframes;
class StyleSheet;

// One active sheet of a scope: the sheet, its rule set (null when its media do not match) and
// the sheet object that shows it (null for a sheet without one, such as an injected sheet); the
// object is what matched rules are reported with. Entries compare by sheet and rule set alone: a
// sheet object made or replaced for the same contents changes no rule.
struct ActiveSheetEntry {
  ParsedStyleSheet* sheet = nullptr;
  RuleIndex* rules = nullptr;
  StyleSheet* object = nullptr;
  bool operator==(const ActiveSheetEntry& other) const {
    return sheet == other.sheet && rules == other.rules;
  }
  // Traces both members (an entry held in a collected vector).
  void Trace(GcTracer* tracer) const;
};

class ScopedRuleData {
 public:
  static ScopedRuleData* Create(NodeScope* scope);
  explicit ScopedRuleData(NodeScope* scope) : scope_(scope) {}

  NodeScope* scope() const { return scope_; }
  // Appends entries[first..] in order; entries without a rule set take no index.
  void AppendActiveSheets(uint32_t first, const std::vector<ActiveSheetEntry>& entries);
  // Takes the sheet objects of `entries` (the scope's active list, of which this data holds the
  // entries with a rule set, in order) for the sheets it holds.
  void RefreshSheetObjects(const std::vector<ActiveSheetEntry>& entries);
  void Clear();

  uint32_t sheet_count() const { return static_cast<uint32_t>(sheets_.size()); }
  const ActiveSheetEntry& sheet(uint32_t index) const { return sheets_[index]; }
  // The keyframes rule of that name, or null.
  StyleRule* FindKeyframesRule(const InternedString& name) const;
  const std::vector<StyleRule*>& font_face_rules() const { return font_face_rules_; }

  // Offers every sheet's rules to the collector with the cascade order (sheet index as tie
  // breaker), compacting pending rules first.
  // Rules of a shadow tree's scope match in that tree's context (see ScopedShadowRuleMatching).
  void CollectMatchingRules(DeclarationCollector* collector, uint32_t cascade_order) const;
  // The host rules of every sheet, offered for the scope's host.
  void CollectMatchingHostRules(DeclarationCollector* collector, uint32_t cascade_order) const;
  // The ::slotted() rules of every sheet, offered for an element assigned to `slot` of this
  // scope.
  void CollectMatchingSlottedRules(DeclarationCollector* collector, uint32_t cascade_order,
                                   const Element& slot) const;
  // The rules of every sheet that cross into shadow trees below this scope, offered for an
  // element of this scope or of a tree below it.
  void CollectMatchingCrossingRules(DeclarationCollector* collector, uint32_t cascade_order) const;
  // Whether a sheet has rules that cross into shadow trees below this scope.
  bool HasCrossingRules() const;
  // The host of the shadow tree this scope roots; null for a document's scope.
  Element* ScopeHost() const;

  bool full_rebuild() const { return full_rebuild_; }
  void set_full_rebuild(bool on) { full_rebuild_ = on; }
  bool has_unresolved_keyframes() const { return unresolved_keyframes_; }
  void set_unresolved_keyframes(bool on) { unresolved_keyframes_ = on; }

  void Trace(GcTracer* tracer) const;

 private:
  void AddKeyframesRules(const RuleIndex& rules);
  void AddKeyframesRule(StyleRule* rule);

  NodeScope* scope_;
  std::vector<ActiveSheetEntry> sheets_;
  std::unordered_map<const RefStringRecord*, std::pair<InternedString, StyleRule*>> keyframes_;
  std::vector<StyleRule*> font_face_rules_;
  bool unresolved_keyframes_ = false;
  bool full_rebuild_ = false;
};

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_SCOPED_RULE_DATA_H_
