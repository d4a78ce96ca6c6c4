// StyleDomHooks: the style layer's answers to what the node tree asks of it (DomStyleHooks):
// each document gets a StyleEngineState, whose sheet bookkeeping says when style work is pending
// and which the document's style update brings up to date.
//
//   engine::InstallStyleDomHooks();                   // once per thread, at start-up
//   engine::ScopedDomServices scope({.style = engine::GetStyleDomHooks()});   // tests
//
// The computed-style members count the runtime's ComputedStyle, compare styles on the walk's
// restyle scale and resolve an element's style from its document's rules (the default sheet,
// the author sheets and its inline style) through the state's StyleResolutionEngine, which the
// installation provides. Main thread.

#ifndef ENGINE_CSS_STYLE_DOM_HOOKS_H_
#define ENGINE_CSS_STYLE_DOM_HOOKS_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/css/selectors/ancestor_filter.h"
#include "engine/dom/collections/sibling_position_cache.h"
#include "engine/dom/hooks/dom_style_hooks.h"

namespace engine {

class StyleDomHooks : public DomStyleHooks {
 public:
  WrappableObject* StyleSheetsOf(Document& document) override;
  WrappableObject* StyleSheetsOf(ShadowRoot& root) override;
  WrappableObject* FontsOf(Document& document) override;
  WrappableObject* ComputedStyleMapOf(Element& element) override;
  void RetainStyle(ComputedStyle* style) override;
  void ReleaseStyle(ComputedStyle* style) override;
  bool StylesDiffer(const ComputedStyle* a, const ComputedStyle* b) override;
  StyleEngineState* CreateStyleEngineState(Document& document) override;
  void TraceStyleEngineState(const StyleEngineState* state, GcTracer* tracer) override;
  void TraceStyleRule(const StyleRule* rule, GcTracer* tracer) override;
  void DetachStyleEngineState(StyleEngineState* state) override;
  bool HasPendingStyleWork(StyleEngineState* state) override;
  bool HasPendingScriptBlockingSheets(StyleEngineState* state) override;
  bool IgnoresPendingSheets(StyleEngineState* state) override;
  bool HasPendingRenderBlockingSheets(StyleEngineState* state) override;
  // Document metadata (style_dom_hooks_metadata.cc).
  bool ParseColorText(Document& document, const RefString& text, uint32_t* color) override;
  void ViewportUnitsChanged(Document& document) override;
  void QueueViewportListenerNotifications(Document& document) override;
  // Sets or clears the style's visual-order flag (kVisualOrderFlag); nothing for a null style.
  void SetVisualOrdering(ComputedStyle* style, bool visual) override;
  void SetIgnoresPendingSheets(StyleEngineState* state, bool ignore) override;
  void MarkAllScopesDirty(StyleEngineState* state) override;
  uint32_t ResolvedStyleCount(StyleEngineState* state) override;
  void PrepareForStyleUpdate(Document& document) override {}
  void UpdateActiveStyle(StyleEngineState* state) override;
  // Applies the state's pending invalidations (style_dom_hooks_invalidation.cc, with the
  // scheduling members below).
  void InvalidateStyle(StyleEngineState* state, Document& document) override;
  void ProcessPendingInvalidations(StyleEngineState* state) override;
  ComputedStyle* StyleForDocument(Document& document) override;
  void ClearResolverRecalcCache(StyleEngineState* state) override;
  bool TimelineNeedsAnimationUpdate(Document& document) override { return false; }
  void MediaQueryAffectingValueChanged(StyleEngineState* state) override;
  void EvaluateMediaQueryLists(StyleEngineState* state) override;
  bool UsesRootFontUnits(StyleEngineState* state) override;
  void InvalidateRootFontDependentStyles(StyleEngineState* state) override;
  int32_t DisplayOf(const ComputedStyle* style) override;
  bool IsPotentiallyScrollable(const ComputedStyle* style) override;
  int32_t OverflowOf(const ComputedStyle* style, bool vertical) override;
  // Page styles (style_dom_hooks_pages.cc).
  ComputedStyle* ResolvePageStyle(Document& document, int32_t page_index) override;
  int32_t VisibilityOf(const ComputedStyle* style) override;
  void SetOverflowOf(ComputedStyle* style, bool vertical, int32_t overflow) override;
  ComputedStyle* ResolveStyleFor(Element& element, ComputedStyle* parent_style) override;
  void UpdateInlineTransformFlag(Element& element, ComputedStyle* style) override;
  int32_t CompareStyles(const ComputedStyle* old_style, const ComputedStyle* new_style) override;
  void OfferSharingCandidate(Element& element) override;
  void SetSharingDepth(Document& document, uint32_t depth) override;
  void CountRecalculatedStyle(Document& document, bool changed) override;
  ComputedStyle* PropagateIndependentInherited(Document& document, const ComputedStyle& old_style,
                                               const ComputedStyle& parent_style) override;
  void EnterStyleFilterScope(Element& parent) override;
  void LeaveStyleFilterScope(Element& parent) override;
  void BeginStyleRecalcWalk(Document& document) override;
  void EndStyleRecalcWalk(Document& document) override;
  bool RuleFeaturesAreCurrent(Document& document) override;
  bool RulesUseId(Document& document, const RefString& id) override;
  ComputedStyle* TextStyleFor(Document& document, ComputedStyle* parent_style) override;

  // FIXME: styles do not yet record which state rules matched, so every style counts as affected
  // by every user-action state (a state change restyles the element) until the matcher tells.
  bool StyleAffectedByState(const ComputedStyle* style, uint32_t state) override { return true; }
  // A style with a native appearance (a control the theme draws, its look following its states).
  bool StyleHasAppearance(const ComputedStyle* style) override;
  // Invalidations scheduled from the rule features of the element's document.
  void ScheduleInvalidationForPseudoState(Document& document, int32_t pseudo_id,
                                          Element& element) override;
  void ScheduleNthPositionInvalidation(Document& document, Node& parent) override;
  void ScheduleSiblingInsertedInvalidation(Document& document, Element* before,
                                           Element* changed) override;
  void ScheduleSiblingRemovedInvalidation(Document& document, Element* before, Element* changed,
                                          Element* after) override;
  bool ScheduleInvalidationsForAttributeChange(Element& element, const QualifiedName& name,
                                               const SharedTokenSet* old_classes,
                                               const RefString& old_style_id) override;
  bool ScheduleTargetedPseudoStateInvalidation(Element& element, int32_t pseudo_id) override;

  // The callback-selector list of the style.
  std::vector<RefString> WatchedSelectorsOf(const ComputedStyle* style) override;

  // Inline styles are property sets: immutable ones parsed from attribute text, mutable ones
  // edited from script.
  PropertySet* ParseInlineStyle(Element& element, const RefString& text) override;
  void ReparseInlineStyle(Element& element, PropertySet* set, const RefString& text) override;
  PropertySet* CreateMutableInlineStyle(int32_t mode) override;
  WrappableObject* CreateInlineStyleDeclaration(Element& element) override;
  bool IsMutablePropertySet(const PropertySet* set) override;
  bool PropertySetMayContainUrl(const PropertySet* set) override;
  void ReResolvePropertySetUrls(Document& document, PropertySet* set) override;
  PropertySet* MutableCopyOfPropertySet(const PropertySet* set) override;
  PropertySet* ShareablePropertySet(PropertySet* set) override;
  bool SetPropertyFromText(Element& element, PropertySet* set, int32_t property,
                           const RefString& text) override;
  bool RemovePropertyFromSet(PropertySet* set, int32_t property) override;
  bool ClearPropertySet(PropertySet* set) override;
  RefString SerializePropertySet(const PropertySet* set) override;
  int32_t PropertyIdFromName(const RefString& name) override;
  RefString PropertyTextOf(const PropertySet* set, int32_t property) override;
  int32_t PropertyIdFromScriptName(const RefString& name) override;
  std::vector<RefString> PropertyScriptNames() override;
  RefString DeclarationPriorityOf(const PropertySet* set, const RefString& name) override;
  bool SetDeclarationProperty(Element& element, PropertySet* set, const RefString& name,
                              const RefString& value, const RefString& priority) override;

  // Pseudo styles are kept among a style's derived styles, told apart by their pseudo kind. An
  // element's style notes the pseudo kinds its rules give it a style for; a pseudo style is the
  // cascade of the rules matched for that pseudo-element (the element's presentational hints and
  // inline style take no part).
  ComputedStyle* ResolvePseudoStyleFor(Element& element, int32_t kind, ComputedStyle* parent_style,
                                       int32_t purpose = 0) override;
  bool HasPseudoStyleRules(const ComputedStyle* style, int32_t kind) override;
  uint32_t ContentItemCount(const ComputedStyle* style) override;
  int32_t PseudoKindOfStyle(const ComputedStyle* style) override;
  void SetPseudoKindOfStyle(ComputedStyle* style, int32_t kind) override;
  ComputedStyle* CachedPseudoStyleOf(const ComputedStyle* style, int32_t kind) override;
  void AddCachedPseudoStyle(ComputedStyle* style, ComputedStyle* pseudo_style) override;
  void RemoveCachedPseudoStyle(ComputedStyle* style, int32_t kind) override;
  std::vector<const void*> StyleSheetContentsOfScope(Document& document, NodeScope* scope) override;
  void TraceScopeSheetWrappers(const Node& root, WrapperEdgeVisitor* visitor) override;
  int32_t ParseRootMarginLengths(const RefString& text,
                                 std::vector<runtime_base::Length>* out) override;

  // Selector queries run through the document's compiled selector cache.
  Element* QuerySelector(Node& root, const InternedString& text,
                         BindingErrorState* errors) override;
  std::vector<Element*> QuerySelectorAll(Node& root, const InternedString& text,
                                         BindingErrorState* errors) override;
  bool MatchesSelector(Element& element, const InternedString& text,
                       BindingErrorState* errors) override;
  Element* ClosestMatching(Element& element, const InternedString& text,
                           BindingErrorState* errors) override;
  bool CollectSelectListFeatures(Document& document, const InternedString& text,
                                 SelectFeatureSet* features) override;

  // The filter, when it describes every ancestor of `element` (else null).
  const AncestorFilter* FilterFor(const Element& element) const;
  // Pushes the elements of the entered scopes not pushed yet onto the filter, outermost first;
  // a resolution runs it before matching, so a walk that resolves nothing below an element
  // never pushes it.
  void EnsureAncestorFilterPushed();
  // How many elements were pushed onto the filter (for tests).
  uint64_t filter_pushes() const { return filter_pushes_; }

 private:
  // One element the recalculation walk entered before restyling its children: whether it was
  // pushed yet, and how many elements its push put on the filter (0: it was not a child of the
  // innermost one, so the filter did not follow it).
  struct AncestorFilterScope {
    Element* element;
    bool pushed;
    uint32_t count;
  };

  AncestorFilter filter_;
  std::vector<AncestorFilterScope> filter_scopes_;
  uint64_t filter_pushes_ = 0;
  // One sibling-position cache per running recalculation walk, innermost last: the tree does not
  // change while a walk runs, so the structural pseudo-classes of all its elements share one.
  std::vector<std::unique_ptr<SiblingPositionCache::Scope>> walk_positions_;
};

// The calling thread's hooks, and their installation into the thread's DomServices (which also
// gives style engine states their resolution engines); uninstalling restores the inert hooks.
StyleDomHooks* GetStyleDomHooks();
void InstallStyleDomHooks();
void UninstallStyleDomHooks();
// The resolution-engine hooks alone (tests that scope the style hooks install these too).
void InstallStyleResolutionEngineHooks();

}  // namespace engine

#endif  // ENGINE_CSS_STYLE_DOM_HOOKS_H_
