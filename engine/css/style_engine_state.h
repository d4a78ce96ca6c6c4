// StyleEngineState: a document's style bookkeeping besides the node tree: the counters of style
// sheets still loading, one ScopeStyleRecord per tree scope that holds style-sheet owners (its
// candidate nodes and its active sheets with their rule data), which scopes must recompute their
// active sheets, the resolution engine and the media-query evaluator, the sheets made for the
// embedder and the inspection agents, and the cache through which style elements with the same
// text share their parsed sheet.
//
//   StyleEngineState* state = StyleEngineState::Construct(*document);
//   state->AddCandidateNode(style_element);        // marks its scope dirty
//   state->UpdateActiveStyle();                    // recomputes the dirty scopes' sheets
//   const ScopedRuleData* rules = state->RuleDataForScope(document);
//
// Marking only records: the next UpdateActiveStyle consumes the marks, and a mark asks for a frame
// update only while the document is in lifecycle states 4 to 18 other than 7 (never while an
// update is pending, in state 2, or while style is being recalculated, in state 3).
//
// Owner nodes give their sheets through the hook an owner's layer installs (SetSheetOwnerQuery,
// engine/css/cssom/style_sheet_candidate.h): the HTML style element is above this layer. The
// rules, the resolver and the object model below reach the state through the contracts it
// implements (DocumentRulesState, DocumentResolutionState, DocumentStyleObjectsState). Collected,
// traced with its document; main thread.

#ifndef ENGINE_CSS_STYLE_ENGINE_STATE_H_
#define ENGINE_CSS_STYLE_ENGINE_STATE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/css/cssom/style_sheet_candidate.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/pending_style_invalidations.h"
#include "engine/css/resolver/document_resolution_state.h"
#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/css/rules/document_rules_state.h"
#include "engine/css/rules/invalidation_features.h"
#include "engine/css/rules/style_timing_record.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class DocumentFontSelector;
class DocumentMediaMatcher;
class Element;
class FontFace;
class FontFaceSet;
class MediaEnvironment;
class MediaEvaluator;
class Node;
class NodeScope;
class ParentNode;
class ParsedMediaQueryList;
class ParsedStyleSheet;
class QualifiedName;
class PropertyRegistry;
class RuleIndex;
class ShadowStyleSheetCollection;
class SharedTokenSet;
class StyleRule;
class MatchedRuleRecorder;
class StyleResolutionEngine;
class StyleSheet;
class StyleSheetList;
class StyleStatistics;
class StyleEngineState;

// Bit 0 of a pending sheet's flag byte: the load blocks rendering (it started before the body).
inline constexpr uint8_t kPendingSheetRenderBlocking = 0x01;
// Counted on the page (which keeps its first use) when a sheet starts loading once the document
// has a body.
inline constexpr uint16_t kFeatureInBodyStyleSheet = 1542;

// What the state needs of the resolution engine, installed by the resolver at start-up. Without
// it, EnsureStyleResolutionEngine answers null.
struct StyleResolutionEngineHooks {
  StyleResolutionEngine* (*create)(Document& document);
  void (*clear_matched_style_cache)(StyleResolutionEngine* engine);
  void (*trace)(const StyleResolutionEngine* engine, GcTracer* tracer);
  // Hands the engine the recorder its resolutions report matched rules to (null: none).
  void (*set_matched_rule_recorder)(StyleResolutionEngine* engine, MatchedRuleRecorder* recorder);
};
void SetStyleResolutionEngineHooks(const StyleResolutionEngineHooks* hooks);

// The load flag of a pending sheet: bit 0 set when the load blocks rendering. The caller keeps
// the byte AddPendingSheet gave it and hands it back to RemovePendingSheet.
using PendingSheetFlag = uint8_t;

// The nodes of a scope that can own a style sheet, in tree order.
using CandidateNodeSet = std::vector<Node*>;

// One tree scope's style owners and sheets.
class ScopeStyleRecord {
 public:
  explicit ScopeStyleRecord(NodeScope* scope) : scope_(scope) {}

  NodeScope* scope() const { return scope_; }
  // The scope's owner nodes (in tree order after SortCandidates).
  const CandidateNodeSet& candidates() const { return candidates_; }
  // Whether an active sheet's owner gives it a media list; the compiled rules of the active
  // sheets whose rules depend on media are dropped on the way (StyleSheetCollection).
  bool HasMediaDependentSheets(StyleEngineState& state) const;
  // Every owner's sheet, and the enabled ones with their rule sets.
  const std::vector<ParsedStyleSheet*>& sheets() const { return sheets_; }
  const std::vector<ActiveSheetEntry>& active_sheets() const { return active_; }
  ScopedRuleData* rule_data() const { return rule_data_; }
  // A shadow tree's sheets as last collected (null for the document's record and before the
  // first update); sheets() and active_sheets() give the same sheets.
  ShadowStyleSheetCollection* shadow_sheets() const { return shadow_sheets_; }

 private:
  friend class StyleEngineState;
  NodeScope* scope_;
  CandidateNodeSet candidates_;
  std::vector<ParsedStyleSheet*> sheets_;
  std::vector<ActiveSheetEntry> active_;
  ScopedRuleData* rule_data_ = nullptr;
  ShadowStyleSheetCollection* shadow_sheets_ = nullptr;
};

class StyleEngineState final : public DocumentRulesState,
                               public DocumentResolutionState,
                               public DocumentStyleObjectsState,
                               public FontSelectorClient {
 public:
  static StyleEngineState* Construct(Document& document);
  explicit StyleEngineState(Document& document);
  ~StyleEngineState();
  StyleEngineState(const StyleEngineState&) = delete;
  StyleEngineState& operator=(const StyleEngineState&) = delete;

  Document& document() const { return *document_; }

  // --- Pending sheets ---
  // Counts a load. Without bit 0 the load blocks rendering when the document has no body yet
  // (bit 0 is then set in `flag`, so the removal finds the same counter): the caller keeps the
  // byte and hands it back to RemovePendingSheet. A load that starts once the body exists is an
  // in-body load: the page counts the feature, and the document's parser hears of every one
  // (it waits for them before it goes on).
  void AddPendingSheet(PendingSheetFlag* flag);
  // Ends a load counted with `flag`; the parser hears when the last in-body load ended. A removal
  // without its addition is a caller's fault: a trap in debug builds, otherwise logged and the
  // counter stays at 0.
  void RemovePendingSheet(Node* owner, PendingSheetFlag flag);
  int32_t pending_sheets() const { return pending_sheets_; }
  int32_t pending_render_blocking_sheets() const { return pending_render_blocking_; }
  int32_t pending_in_body_sheets() const { return pending_in_body_; }
  bool ignore_pending_sheets() const { return ignore_pending_sheets_; }
  void set_ignore_pending_sheets(bool on) { ignore_pending_sheets_ = on; }
  // Whether rendering waits for sheets (render-blocking ones pending and not ignored).
  bool HasRenderBlockingSheets() const;

  // --- Owners and dirty scopes ---
  ScopeStyleRecord* EnsureScopeStyleRecord(NodeScope* scope);
  ScopeStyleRecord* FindScopeStyleRecord(NodeScope* scope) const;
  // The candidates of the scope's record, or null without one.
  const std::vector<Node*>* StyleSheetOwnersOf(NodeScope* scope) const override;
  // Nothing for a disconnected node or while the document stops (state 19 or later).
  void AddCandidateNode(Node* node);
  void RemoveCandidateNode(Node* node, NodeScope* former_scope);
  void MarkNodeScopeDirty(NodeScope* scope) override;
  void MarkDocumentScopeDirty();
  // An import of the document's tree loaded, failed or lost its link: the master document's
  // sheets are collected again and its style is computed again whole.
  void ImportsChanged();
  bool imports_changed() const { return imports_changed_; }
  void MarkAllScopesDirty() override;
  bool document_scope_dirty() const { return document_scope_dirty_; }
  bool IsScopeDirty(NodeScope* scope) const { return dirty_scopes_.count(scope) != 0; }
  // The state's part of "the document has style work pending".
  bool HasPendingStyleWork() const;

  // --- Imported documents ---
  // A document loaded as a markup import is not its own master: its document-scope marks also
  // mark the master's state, where the style of the whole page is updated, and its owners mark
  // their scopes whatever its lifecycle state.
  bool IsMaster() const;
  // The import tree's master document, or this state's document when it is the master.
  Document& MasterDocument() const;
  // The sheets of `scope`'s record (made when missing), after the master document's active style
  // was brought up to date when that document is in lifecycle states 2 to 18.
  ScopeStyleRecord* StyleSheetsForScope(NodeScope* scope);

  // --- Active sheets ---
  // Recomputes the active sheets of the dirty scopes.
  void UpdateActiveStyle();
  void UpdateActiveStyleSheets() override;
  // The rule set of an owner's sheet, or null when its media do not match.
  RuleIndex* RuleSetForSheet(ParsedStyleSheet* sheet, const ParsedMediaQueryList* media);
  // A sheet's rules changed in place (script edits): its rule set is dropped, so the next update
  // of the scopes that use it builds a new one.
  void SheetRulesChanged(const ParsedStyleSheet* sheet) override;
  void SheetRulesEditedInPlace(const ParsedStyleSheet* sheet) override;
  // The rule data of a scope (null without active sheets).
  ScopedRuleData* RuleDataForScope(NodeScope* scope) const override;
  // The scopes whose active sheets have rules that cross into the shadow trees below them, in
  // tree order: a scope before the scopes of the trees inside it, trees of one level in the
  // order of their hosts.
  std::vector<NodeScope*> BoundaryCrossingScopeList() const override;
  // Whether a rule of an active sheet (injected ones among the document's) is keyed by `id`.
  bool ActiveRulesUseId(const InternedString& id) const;
  bool global_rules_dirty() const { return global_rules_dirty_; }
  void clear_global_rules_dirty() { global_rules_dirty_ = false; }
  // How many times the document was marked for a full restyle by a sheet change.
  uint32_t sheet_restyles() const { return sheet_restyles_; }

  // --- Import requests ---
  // How many sheets the import rules of the document's sheets asked for over its life (the
  // import rules bound it), and which of the import bounds already told the console of a
  // refusal (bits the import rules define).
  uint32_t import_requests() const override { return import_requests_; }
  void CountImportRequest() override { ++import_requests_; }
  uint8_t reported_import_refusals() const override { return reported_import_refusals_; }
  void set_reported_import_refusals(uint8_t bits) override { reported_import_refusals_ = bits; }

  // --- Invalidation scheduling (style_invalidation_scheduling.cc) ---
  // What a change of a feature selectors observe on an element reaches, looked up in the rule
  // features of every rule the document's elements are matched against and handed to the
  // pending invalidations, which the next style update applies before it recalculates.
  // The merged features of the default sheet, the active sheets of every scope and the watched
  // selectors, rebuilt after the active sheets changed.
  const InvalidationFeatureSet& RuleFeatures();
  PendingStyleInvalidations& pending_invalidations() { return pending_invalidations_; }
  // True when nothing need be scheduled for `element`: a restyle of the whole document or of its
  // parent's subtree is pending, it is not connected, its document is outside lifecycle states
  // 2 to 18, or it has no parent.
  bool ShouldSkipInvalidation(const Element& element) const;
  // The single-element changes: a pseudo-class state (`key`, a selector pseudo-class number),
  // the classes of a class list, a class list replaced (classes in both lists are not looked up;
  // a missing or empty old list is the class-list case), an attribute, an id replaced (a null
  // or empty id is none).
  void ScheduleInvalidationForPseudoState(uint32_t key, Element& element);
  void ScheduleInvalidationsForClassList(const SharedTokenSet* classes, Element& element);
  void ScheduleInvalidationsForClassChange(const SharedTokenSet* old_classes,
                                           const SharedTokenSet* new_classes, Element& element);
  void ScheduleInvalidationsForAttribute(const QualifiedName& name, Element& element);
  void ScheduleInvalidationsForIdChange(const InternedString& old_id, const InternedString& new_id,
                                        Element& element);
  // The sibling sets of `element`'s id, classes and attributes (and the universal sibling set)
  // that reach `distance` siblings, acting on `parent`'s subtree.
  void ScheduleSiblingInvalidationsForElement(Element& element, Node& parent, uint32_t distance);
  // An element inserted after `preceding` (an element sibling or null), or removed from between
  // `preceding` and `following`: the element and the preceding siblings the sibling rules reach.
  void ScheduleInvalidationsForInsertion(Element* preceding, Element& inserted);
  void ScheduleInvalidationsForRemoval(Element* preceding, Element& removed, Element& following);
  // The positional rules of `parent`'s children.
  void ScheduleNthInvalidations(Node& parent);
  // The rule sets of `scope` that came or went: every element of the scope (and the host of a
  // shadow tree) is looked up in their features; elements under a pending subtree restyle are
  // passed over.
  void InvalidateForRuleSetChanges(NodeScope* scope, const std::vector<RuleIndex*>& rule_sets);
  void ScheduleTypeRuleInvalidations(Node& root, const std::vector<RuleIndex*>& rule_sets);
  void ScheduleInvalidationsForRuleSets(Element& element, const std::vector<RuleIndex*>& rule_sets);

  // --- Sheets made for others ---
  // A sheet the embedder or an inspection agent adds to the document: it follows the sheets of
  // the document's own owners.
  void AddInjectedSheet(ParsedStyleSheet* sheet);
  const std::vector<ParsedStyleSheet*>& injected_sheets() const { return injected_sheets_; }
  // The sheet the inspection agents add rules to: made empty on first request (and the
  // document's active style updated with it), then the same sheet until teardown. It follows
  // the injected sheets.
  StyleSheet* EnsureInspectorSheet();
  StyleSheet* inspector_sheet() const { return inspector_sheet_; }
  // A copy of the active sheets, after updating them while the document is in states 2 to 18:
  // the document scope's, then those of each shadow scope that has had owners.
  std::vector<ActiveSheetEntry> ActiveSheetsForInspector();
  // Takes the name while no non-empty one is set (both the preferred and the selected name).
  void SetPreferredSheetSetName(const RefString& name);
  const RefString& PreferredSheetSetName() const { return preferred_sheet_set_name_; }
  const RefString& SelectedSheetSetName() const { return selected_sheet_set_name_; }
  // A shadow root's scope goes: its record is dropped and its rules reset (ResetScopedRules).
  void ShadowRootRemoved(NodeScope* scope);
  // The scope's rule data is emptied in place (the document's scope) or let go (a shadow
  // scope's); the global rules are then dirty. Nothing for a scope without rule data.
  void ResetScopedRules(NodeScope* scope);
  // The document's own rules are rebuilt whole at the next update: on the master document of an
  // import tree, when its scope has rule data, the scope is marked dirty, its rule data flagged
  // for a full rebuild and the document marked for a restyle of its whole tree.
  void ForceDocumentRulesRebuild();
  // Each of `scopes` whose active sheets have an owner media list is marked dirty (while the
  // document is in lifecycle states 2 to 18, or always for an imported document's state).
  void MarkMediaDependentScopesDirty(const std::vector<NodeScope*>& scopes);

  // --- Inline sheets ---
  // The sheet object of a style element's text, counted as a pending sheet with `flag` (see
  // AddPendingSheet; the element ends the load when the sheet has loaded). Elements of the
  // document with the same text share one parsed sheet while it is shareable (no import rules,
  // never changed in place, a valid first rule, parsed against the document's current URL): the
  // shared contents are flagged, so that an edit through any sheet object copies them first.
  // An element outside shadow trees gives its title to the sheet and offers it as the preferred
  // sheet set name.
  StyleSheet* CreateSheetForInlineElement(Element* element, const RefString& text, uint32_t line,
                                          uint32_t column, uint8_t* flag);
  // A new sheet object over a new parse of `text`, for `element`.
  StyleSheet* ParseSheetForInlineElement(Element* element, const RefString& text, uint32_t line,
                                         uint32_t column);
  // Whether inline elements with the same text may share `contents`.
  static bool IsShareableInlineContents(const ParsedStyleSheet& contents);
  // The shared contents of `text`, or null (for tests and the inspection agents).
  ParsedStyleSheet* CachedInlineSheet(const RefString& text) const;

  // The rules of the selectors the embedder watches (empty declarations; null when it watches
  // none). Style resolution lists on each style the selectors of these rules that match its
  // element. Replacing the set restyles the whole document.
  void SetWatchedSelectorRules(RuleIndex* rules);
  // Watches the selectors `texts` (each parsed as a selector list; texts that are not one are
  // skipped): their rules become the watched rule set (none when no text parses) and the
  // document's selector watch's watched rules.
  void WatchSelectors(const std::vector<std::string>& texts);
  RuleIndex* watched_selector_rules() const override { return watched_selector_rules_; }

  // The document's script-facing sheet list, once made.
  StyleSheetList* style_sheet_list() const { return style_sheet_list_; }
  void set_style_sheet_list(StyleSheetList* list) { style_sheet_list_ = list; }

  // --- Resolution and media ---
  // Updates the active style, then makes the resolution engine when there is none.
  StyleResolutionEngine* EnsureStyleResolutionEngine() override;
  StyleResolutionEngine* resolution_engine() const { return resolution_engine_; }
  // The recorder the resolution engine reports matched rules to while rule use is measured
  // (null: none). Setting it hands it to the current engine as well; a new engine gets it when
  // made.
  void SetMatchedRuleRecorder(MatchedRuleRecorder* recorder);
  MatchedRuleRecorder* matched_rule_recorder() const { return matched_rule_recorder_; }
  // Drops every scope's rule data and the resolution engine (its matched style cache first); the
  // next EnsureStyleResolutionEngine makes a new one.
  void ClearResolvers();
  // Leaves an empty state at the document's teardown: no engine, no evaluator, no scope sets,
  // global rules dirty.
  void Detach();
  const MediaEvaluator& EnsureMediaQueryEvaluator() override;
  // The page's font settings changed: the document's font selector tells its clients that fonts
  // must be found again, the matched style cache is emptied and the process's font cache drops
  // the fonts nobody holds.
  void FontSettingsChanged();
  // Makes `selector` the document's font selector (null: none), listening to it in place of the
  // one before.
  void SetFontSelector(DocumentFontSelector* selector);
  // The selector's faces changed (a face loaded, faces were added or removed, the settings
  // changed): while the document is in its update cycle, lengths in ex, ch and the other
  // font-relative units were computed from the metrics of before, so every style is computed
  // again, none taken from the matched style cache. (The frame view hears the change itself and
  // lays its text out again.)
  void FontsNeedUpdate(DocumentFontSelector* selector) override;
  // Counting style statistics: on zeroes the record (made when missing), off frees it.
  void SetStatisticsEnabled(bool on);
  // The record while counting is on, else null.
  StyleStatistics* statistics() const { return statistics_.get(); }

  // --- Media-dependent rule sets ---
  // Whether a media expression recorded while the active sheets were found (their owners' media
  // lists) or indexed (their imports and media blocks) would now give another answer: of the
  // viewport-dependent expressions, and of the device-dependent ones.
  bool ViewportMediaResultsChanged();
  bool SecondaryMediaResultsChanged();
  // The viewport or the device changed. When a recorded result flips, every scope whose active
  // sheets have media lists (MarkMediaDependentScopesDirty, which also drops the rule sets that
  // depend on media), and every scope holding a sheet whose results flipped, recomputes its
  // active sheets at the next update, which restyles what they style; returns whether a result
  // flipped.
  bool MediaQueryAffectingValueChanged();
  // A value every media query reads changed (the media type, a value of the page's settings):
  // no recorded expression tells it, so the rule sets are indexed again and every scope's active
  // sheets recomputed whatever the recorded results say.
  void MediaEnvironmentReplaced();

  // --- What scripts reach of the document's style ---
  // The document's media query lists (matchMedia) and its registered custom properties, each
  // made on first use and kept for the document's life.
  DocumentMediaMatcher* EnsureMediaMatcher() override;
  DocumentMediaMatcher* media_matcher() const { return media_matcher_; }
  PropertyRegistry* EnsurePropertyRegistry() override;
  void CustomPropertyRegistered() override;
  PropertyRegistry* property_registry() const override { return property_registry_; }
  // The document's font selector and font set (document.fonts), made on first use. The faces
  // of the font-face rules of the document's active sheets join the selector's registry each
  // time the active sheets are updated (one face per rule, kept while the rule stays active).
  DocumentFontSelector* EnsureFontSelector() override;
  DocumentFontSelector* font_selector() const override { return font_selector_; }
  FontFaceSet* EnsureFontFaceSet() override;
  FontFaceSet* font_face_set() const override { return font_face_set_; }
  // The document's paint timing and its style timing record (StyleTimingRecord::From), made on
  // first use and kept for the document's life.
  PaintTimingRecord* EnsurePaintTiming() override;
  StyleTimingRecord* EnsureStyleTiming() override;
  // When the running style recalculation walk began (0 when none runs).
  double recalc_walk_started = 0;

  // Set by resolution when a style uses root font units; counted by every resolved style.
  bool uses_root_font_units = false;
  int32_t element_style_count = 0;
  // The recalculation's statistics: elements whose style changed, and those whose did not.
  uint32_t styles_changed = 0;
  uint32_t styles_unchanged = 0;
  // Styles made by copying only independently inherited values into a clone, styles taken over
  // from a sibling, and rules the ancestor filter skipped without running the matcher.
  uint32_t styles_propagated = 0;
  uint32_t styles_shared = 0;
  uint32_t filter_rejections = 0;

  void Trace(GcTracer* tracer) const;

 private:
  // The frame update a mark asks for, under the lifecycle rule above.
  void ScheduleAfterMarking();
  void UpdateScopeActiveSheets(ScopeStyleRecord* record);
  // A shadow tree's update: a new collection of its sheets is swapped with its current one.
  void UpdateShadowScopeActiveSheets(ScopeStyleRecord* record);
  // Drops the rule sets that no scope uses after `old_active` was replaced, and the media results
  // of owners no scope lists.
  void DropUnusedSheetData(const ScopeStyleRecord& record,
                           const std::vector<ActiveSheetEntry>& old_active);
  // Change kinds: 0 none, 1 changed, 2 only appended.
  static int32_t CompareActiveSheets(const std::vector<ActiveSheetEntry>& old_sheets,
                                     const std::vector<ActiveSheetEntry>& new_sheets);
  void ApplyActiveSheetChanges(ScopeStyleRecord* record,
                               const std::vector<ActiveSheetEntry>& old_sheets,
                               const std::vector<ActiveSheetEntry>& new_sheets);
  bool IsDocumentScope(const NodeScope* scope) const;
  // Whether the rule sets that came or went can be followed by their features (else the scope is
  // restyled whole).
  static bool RuleSetChangesAreTargetable(const std::vector<RuleIndex*>& rule_sets);
  // The sibling reach of a child-list change under `parent`.
  uint32_t SiblingReach(const Node& parent);
  // Replaces the selector's style-connected faces with those of the document's active rules;
  // the selector's clients hear of it when they changed.
  void UpdateFontFaceRules();

  Document* document_;
  std::vector<ParsedStyleSheet*> injected_sheets_;
  RefString preferred_sheet_set_name_;
  RefString selected_sheet_set_name_;
  int32_t pending_sheets_ = 0;
  int32_t pending_render_blocking_ = 0;
  int32_t pending_in_body_ = 0;
  std::unique_ptr<ScopeStyleRecord> document_record_;
  std::unordered_map<NodeScope*, std::unique_ptr<ScopeStyleRecord>> scope_records_;
  bool document_scope_dirty_ = false;
  bool all_scopes_dirty_ = false;
  bool scopes_removed_ = false;
  std::unordered_set<NodeScope*> dirty_scopes_;
  std::unordered_set<NodeScope*> active_scopes_;
  bool global_rules_dirty_ = true;
  bool imports_changed_ = false;
  bool ignore_pending_sheets_ = false;
  uint32_t sheet_restyles_ = 0;
  uint32_t import_requests_ = 0;
  uint8_t reported_import_refusals_ = 0;
  // Rule sets made for sheets, by sheet and media list.
  std::unordered_map<const ParsedStyleSheet*, RuleIndex*> rule_sets_;
  StyleResolutionEngine* resolution_engine_ = nullptr;
  MatchedRuleRecorder* matched_rule_recorder_ = nullptr;
  RuleIndex* watched_selector_rules_ = nullptr;
  StyleSheetList* style_sheet_list_ = nullptr;
  // How the hooks that made the engine give it back.
  void (*resolution_engine_drop_)(StyleResolutionEngine* engine) = nullptr;
  // What the media list of each active sheet's owner gave when last checked.
  struct OwnerMediaResults {
    BufferVector<MediaQueryResult> viewport;
    BufferVector<MediaQueryResult> device;
  };
  // Keyed by sheet and media list: owners sharing a sheet have media lists of their own.
  std::map<std::pair<const ParsedStyleSheet*, const ParsedMediaQueryList*>, OwnerMediaResults>
      owner_media_results_;
  // Walks the recorded results of one kind (`viewport` or the device's).
  bool RecordedMediaResultsChanged(bool viewport);
  // The sheets whose recorded media results (their owner's media list's, or their rules') differ
  // from what the media give now.
  std::vector<const ParsedStyleSheet*> SheetsWithChangedMediaResults() const;
  // Marks dirty every scope that lists or uses one of `sheets`, in the states that allow it.
  void MarkScopesListingSheetsDirty(const std::vector<const ParsedStyleSheet*>& sheets);
  std::unique_ptr<MediaEnvironment> media_values_;
  std::unique_ptr<MediaEvaluator> media_evaluator_;
  DocumentMediaMatcher* media_matcher_ = nullptr;
  PropertyRegistry* property_registry_ = nullptr;
  DocumentFontSelector* font_selector_ = nullptr;
  // The state's registration with its font selector, cleared when the state goes.
  std::shared_ptr<FontSelectorClientLink> font_link_;
  // Set while a new selector takes the sheets' faces: none of them has loaded, so no style
  // computed so far changes.
  bool filling_font_selector_ = false;
  FontFaceSet* font_face_set_ = nullptr;
  std::unique_ptr<StyleStatistics> statistics_;
  std::unique_ptr<PaintTimingRecord> paint_timing_;
  std::unique_ptr<StyleTimingRecord> style_timing_;
  InvalidationFeatureSet rule_features_;
  bool rule_features_dirty_ = true;
  PendingStyleInvalidations pending_invalidations_;
  // The face made for each active font-face rule, in rule order.
  std::vector<std::pair<const StyleRule*, FontFace*>> rule_faces_;
  StyleSheet* inspector_sheet_ = nullptr;

  // Inline sheets' shared contents by text (the interned record), and the text of each shared
  // contents. Both hold the contents weakly: an entry whose contents died is dropped.
  struct InlineSheetCacheEntry {
    InternedString text;
    ParsedStyleSheet* contents = nullptr;
  };
  using InlineSheetTextCache = std::unordered_map<const RefStringRecord*, InlineSheetCacheEntry>;
  using InlineSheetContentsMap = std::unordered_map<const ParsedStyleSheet*, InternedString>;
  InlineSheetTextCache inline_sheet_texts_;
  InlineSheetContentsMap inline_sheet_contents_;
  static void DropDeadInlineSheets(void* context, void* state);
};

}  // namespace engine

#endif  // ENGINE_CSS_STYLE_ENGINE_STATE_H_
