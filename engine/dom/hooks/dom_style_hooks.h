// DomStyleHooks: what the node tree asks of the style engine (and of the animation engine's
// timeline, which the style road reads), declared here and implemented by the style layer at
// start-up. The node tree stores and passes on style objects without knowing them.
//
//   engine::DomStyleHooks& style = *engine::DomServices::Current().style;
//   if (style.HasPendingStyleWork(document->style_engine())) ...
//
// Opaque here: ComputedStyle (the style layer's counted computed style) and StyleEngineState (the
// style layer's collected per-document state). Without a style layer the inert hooks answer "no
// style": no state is made, nothing is ever dirty, and no style exists; a call that only makes
// sense with a style object traps there. Main thread only.

#ifndef ENGINE_DOM_HOOKS_DOM_STYLE_HOOKS_H_
#define ENGINE_DOM_HOOKS_DOM_STYLE_HOOKS_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/style/style_length.h"

namespace engine {

class BindingErrorState;
class Document;
class NodeScope;
class Element;
class Node;
class PropertySet;
class QualifiedName;
class ShadowRoot;
class SharedTokenSet;
struct SelectFeatureSet;
class StyleEngineState;
class StyleRule;
class WrappableObject;
class WrapperEdgeVisitor;

using runtime_base::GcTracer;

// The purpose of a pseudo style asked for by a computed-style query (0: for the layout tree).
inline constexpr int32_t kPseudoStyleForQuery = 1;
// The purpose of the style a pseudo-element node resolves for itself: its animations and
// transitions run from it, and their update waits in the node's record for the style's store.
inline constexpr int32_t kPseudoStyleForNode = 2;

class DomStyleHooks {
 public:
  virtual ~DomStyleHooks() = default;

  // The document's list of style sheets that scripts see (document.styleSheets), made on first
  // request and kept; null without a style layer.
  virtual WrappableObject* StyleSheetsOf(Document& document) { return nullptr; }
  // The same list for a shadow tree (shadowRoot.styleSheets): the sheets of the tree's own
  // owners; made on first request and kept on the root; null without a style layer.
  virtual WrappableObject* StyleSheetsOf(ShadowRoot& root) { return nullptr; }
  // The document's font set (document.fonts), made on first request; null without a style
  // layer.
  virtual WrappableObject* FontsOf(Document& document) { return nullptr; }
  // A new typed, read-only map of the element's computed style (element.computedStyleMap());
  // null without a style layer.
  virtual WrappableObject* ComputedStyleMapOf(Element& element) { return nullptr; }

  // Computed styles are counted: a retained style stays until its last release.
  virtual void RetainStyle(ComputedStyle* style) = 0;
  virtual void ReleaseStyle(ComputedStyle* style) = 0;
  // Whether two styles (either may be null) differ.
  virtual bool StylesDiffer(const ComputedStyle* a, const ComputedStyle* b) = 0;

  // The document's style engine state, built as the last step of its construction (null when
  // there is no style layer); traced with the document; detached at teardown.
  virtual StyleEngineState* CreateStyleEngineState(Document& document) = 0;
  virtual void TraceStyleEngineState(const StyleEngineState* state, GcTracer* tracer) = 0;
  virtual void DetachStyleEngineState(StyleEngineState* state) = 0;
  // Traces a style rule the tree keeps (the selector watch's watched rules).
  virtual void TraceStyleRule(const StyleRule* rule, GcTracer* tracer) {}

  // The style engine's part of "the document needs a style recalculation": its auxiliary object
  // has pending work, one of its dirty flags is set or its set of dirty scopes is not empty.
  virtual bool HasPendingStyleWork(StyleEngineState* state) = 0;
  // Script-blocking style sheets still loading, and the flag that ignores them for one update.
  virtual bool HasPendingScriptBlockingSheets(StyleEngineState* state) = 0;
  virtual bool IgnoresPendingSheets(StyleEngineState* state) = 0;
  virtual void SetIgnoresPendingSheets(StyleEngineState* state, bool ignore) = 0;
  // Sheets still loading that hold back rendering (those added before the body existed, or
  // marked so). The base: none.
  virtual bool HasPendingRenderBlockingSheets(StyleEngineState* state) { return false; }
  // A colour text of markup (a colour keyword, a '#' colour, a colour function) as alpha, red,
  // green and blue bytes; false when it is not a colour (the base: never one).
  virtual bool ParseColorText(Document& document, const RefString& text, uint32_t* color) {
    return false;
  }
  // The layout view's style orders its text visually (or logically again). The base ignores it.
  virtual void SetVisualOrdering(ComputedStyle* style, bool visual) {}
  // The viewport changed size: styles that use viewport units are stale. The base has none.
  virtual void ViewportUnitsChanged(Document& document) {}
  // The viewport changed size: the listeners registered with the document's media query list
  // registry (when it has one) are queued to hear it at the next frame. The base has none.
  virtual void QueueViewportListenerNotifications(Document& document) {}
  // Treats every scope's style as dirty.
  virtual void MarkAllScopesDirty(StyleEngineState* state) = 0;
  // The count of styles resolved so far.
  virtual uint32_t ResolvedStyleCount(StyleEngineState* state) = 0;

  // The steps of a style update, in the order the document runs them.
  virtual void PrepareForStyleUpdate(Document& document) = 0;
  virtual void UpdateActiveStyle(StyleEngineState* state) = 0;
  // Applies the invalidations scheduled since the last update (the marks they left on the
  // document's nodes are cleared).
  virtual void InvalidateStyle(StyleEngineState* state, Document& document) = 0;
  // Ensures the resolution engine, then applies the scheduled invalidations.
  virtual void ProcessPendingInvalidations(StyleEngineState* state) = 0;
  // A new reference to the computed style of the document node (the viewport's initial style).
  virtual ComputedStyle* StyleForDocument(Document& document) = 0;
  virtual void ClearResolverRecalcCache(StyleEngineState* state) = 0;

  // Whether an animation of the document's timeline needs a style update.
  virtual bool TimelineNeedsAnimationUpdate(Document& document) = 0;
  // A media value (the viewport, the device) changed: each scope of the document whose sheets
  // depend on media queries is marked dirty (the sheets' media-dependent caches dropped while
  // asking) and the resolver's media caches are cleared. The base: no sheets.
  virtual void MediaQueryAffectingValueChanged(StyleEngineState* state) {}
  // The document's media query lists evaluate again (their change events follow). The base: none.
  virtual void EvaluateMediaQueryLists(StyleEngineState* state) {}
  // Whether a style resolved for the document used root font units, and dropping the resolver's
  // cached styles that depend on the root font. The base: none.
  virtual bool UsesRootFontUnits(StyleEngineState* state) { return false; }
  virtual void InvalidateRootFontDependentStyles(StyleEngineState* state) {}
  // The display kind of `style` (20: a kind kept without a box). The base answers 0.
  virtual int32_t DisplayOf(const ComputedStyle* style) { return 0; }
  // Whether a box of `style` scrolls its own overflow (an overflow other than visible). The
  // base: no.
  virtual bool IsPotentiallyScrollable(const ComputedStyle* style) { return false; }
  // A style's horizontal or vertical overflow (0 visible, 1 hidden, 2 scroll, 3 auto, 4 clip),
  // and its replacement in a style the caller holds alone. The base: visible, and no change.
  virtual int32_t OverflowOf(const ComputedStyle* style, bool vertical) { return 0; }
  virtual void SetOverflowOf(ComputedStyle* style, bool vertical, int32_t overflow) {}

  // Printed pages. The style of page `page_index` (0 the first) from the page rules of the
  // document's sheets, inheriting from the document element's style: a new reference, or null
  // (the base: no style layer, no page style).
  virtual ComputedStyle* ResolvePageStyle(Document& document, int32_t page_index) {
    return nullptr;
  }
  // A style's visibility (0 visible, 1 hidden, 2 collapse). The base: visible.
  virtual int32_t VisibilityOf(const ComputedStyle* style) { return 0; }

  // What the element walk of the style recalculation asks (the base: no style layer, nothing is
  // resolved). The element's style from its matched rules and inline style under `parent_style`
  // (null for the document element): a new reference, or null.
  virtual ComputedStyle* ResolveStyleFor(Element& element, ComputedStyle* parent_style) {
    return nullptr;
  }
  // A new box's style: when it carries transform data and the element has an inline style, the
  // style notes whether that inline style declares the transform (the base: nothing is noted).
  virtual void UpdateInlineTransformFlag(Element& element, ComputedStyle* style) {}
  // The comparison of an element's old and new style on the walk's scale: 0 unchanged ... 6 the
  // box must be rebuilt. The base answers 0 for the same style and 5 otherwise.
  virtual int32_t CompareStyles(const ComputedStyle* old_style, const ComputedStyle* new_style) {
    return old_style == new_style ? 0 : 5;
  }
  // Style sharing: an unmarked child the walk passes, and the depth of the children it visits.
  virtual void OfferSharingCandidate(Element& element) {}
  virtual void SetSharingDepth(Document& document, uint32_t depth) {}
  // Counts one recalculated element style, changed or not.
  virtual void CountRecalculatedStyle(Document& document, bool changed) {}
  // A new style that is a clone of `old_style` with the independently inherited values of
  // `parent_style` (one reference, counted in the document's statistics), or null when the old
  // style's own rules set one of them (the element must be resolved again). The base: null.
  virtual ComputedStyle* PropagateIndependentInherited(Document& document,
                                                       const ComputedStyle& old_style,
                                                       const ComputedStyle& parent_style) {
    return nullptr;
  }
  // The ancestor filter of the walk: entered before an element's children are restyled and left
  // after them (strictly nested), so that resolution can skip rules whose required ancestors
  // are missing.
  virtual void EnterStyleFilterScope(Element& parent) {}
  virtual void LeaveStyleFilterScope(Element& parent) {}
  // The rule features the sharing check reads: whether they follow the active sheets (no sheet
  // change waits for the next active-style update), and whether a rule's subject names `id`. The
  // base: no style layer, so no rules and nothing stale.
  virtual bool RuleFeaturesAreCurrent(Document& document) { return true; }
  virtual bool RulesUseId(Document& document, const RefString& id) { return false; }
  // A recalculation walk of the document starts (the sharing candidates of an earlier one are
  // dropped).
  virtual void BeginStyleRecalcWalk(Document& document) {}
  // The walk begun by BeginStyleRecalcWalk has visited every element; the tree may change again.
  virtual void EndStyleRecalcWalk(Document& document) {}
  // The style of a text node under `parent_style`: a new reference, or null.
  virtual ComputedStyle* TextStyleFor(Document& document, ComputedStyle* parent_style) {
    return nullptr;
  }

  // Pseudo-element styles (the base: no style layer, so no pseudo style and no rules for one).
  // Kinds: 2 first letter, 3 before, 4 after, 5 backdrop, 7 a style from the element's own rules.
  // The pseudo style of `kind` for `element` under `parent_style`: a new reference, or null.
  // `purpose` 0 asks for the layout tree (null when no rule matched); kPseudoStyleForNode asks
  // the same for the pseudo-element node's own style; kPseudoStyleForQuery asks for a
  // computed-style query, which gets the inherited style carrying the kind when no rule matched.
  virtual ComputedStyle* ResolvePseudoStyleFor(Element& element, int32_t kind,
                                               ComputedStyle* parent_style, int32_t purpose = 0) {
    return nullptr;
  }
  // The pseudo kind a style belongs to (0 for an element's own style), and its change.
  virtual int32_t PseudoKindOfStyle(const ComputedStyle* style) { return 0; }
  virtual void SetPseudoKindOfStyle(ComputedStyle* style, int32_t kind) {}
  // Whether any rule gave `style`'s element a pseudo style of `kind` (kinds 1-8).
  virtual bool HasPseudoStyleRules(const ComputedStyle* style, int32_t kind) { return false; }
  // The pseudo styles a style keeps: the one of `kind` (borrowed, null when none), a new one
  // added (the style takes its own reference) and the one of `kind` dropped.
  virtual ComputedStyle* CachedPseudoStyleOf(const ComputedStyle* style, int32_t kind) {
    return nullptr;
  }
  virtual void AddCachedPseudoStyle(ComputedStyle* style, ComputedStyle* pseudo_style) {}
  virtual void RemoveCachedPseudoStyle(ComputedStyle* style, int32_t kind) {}
  // The number of items of the style's generated-content list (0: the style has none).
  virtual uint32_t ContentItemCount(const ComputedStyle* style) { return 0; }

  // User-action states and sibling structure. `state` is one UserActionStateMap bit (1 active,
  // 4 hovered, 8 focused, 16 dragged, 32 focus within). Whether rules for that state shaped
  // `style`; the base (no style layer, no rules) answers false.
  virtual bool StyleAffectedByState(const ComputedStyle* style, uint32_t state) { return false; }
  // Whether the style has a first-letter pseudo style (a state change then restyles the subtree)
  // and an appearance (a themed control, whose look follows its states).
  virtual bool StyleHasFirstLetter(const ComputedStyle* style) { return false; }
  virtual bool StyleHasAppearance(const ComputedStyle* style) { return false; }
  // The texts of the watched selectors that matched the element `style` was resolved for, in
  // the order style resolution listed them. The base (no style layer): none.
  virtual std::vector<RefString> WatchedSelectorsOf(const ComputedStyle* style) { return {}; }
  // Invalidations the style state schedules: for pseudo-class `pseudo_id` (2 first child, 4 last
  // child, 6 only child, 19 hover, 20 drag, 21 focus, 22 focus within, 23 active) on `element`;
  // for the positional rules of `parent`'s children; for a sibling inserted after `before`, or
  // removed from between `before` and `after`.
  virtual void ScheduleInvalidationForPseudoState(Document& document, int32_t pseudo_id,
                                                  Element& element) {}
  // Targeted invalidation. An attribute of `element` changed, its stored values (class tokens,
  // style id) already updated; `old_classes` and `old_style_id` are what a class or id change
  // replaced. The style layer schedules what its rules' features say the change reaches and
  // answers true; false asks the caller to restyle coarsely (the base: no style layer).
  virtual bool ScheduleInvalidationsForAttributeChange(Element& element, const QualifiedName& name,
                                                       const SharedTokenSet* old_classes,
                                                       const RefString& old_style_id) {
    return false;
  }
  // The same for pseudo-class `pseudo_id` of `element` (37 target, 41 language): true when
  // scheduled from the rules' features, false to restyle coarsely (the base).
  virtual bool ScheduleTargetedPseudoStateInvalidation(Element& element, int32_t pseudo_id) {
    return false;
  }
  // The document's style engine loads its full-screen user-agent rules (once; later calls do
  // nothing). The base has no rules to load.
  virtual void EnsureFullScreenStyle(Document& document) {}
  virtual void ScheduleNthPositionInvalidation(Document& document, Node& parent) {}
  virtual void ScheduleSiblingInsertedInvalidation(Document& document, Element* before,
                                                   Element* changed) {}
  virtual void ScheduleSiblingRemovedInvalidation(Document& document, Element* before,
                                                  Element* changed, Element* after) {}

  // Inline styles: property sets of the style layer, opaque here (the base: no style layer, so no
  // set is ever made and the rest is never reached with one). Sets are collected objects; a set
  // is mutable (an element's own, edited in place) or immutable (shareable between elements).
  // An immutable set parsed from an element's style attribute text in its document's mode.
  virtual PropertySet* ParseInlineStyle(Element& element, const RefString& text) { return nullptr; }
  // Replaces a mutable set's declarations with those of `text`.
  virtual void ReparseInlineStyle(Element& element, PropertySet* set, const RefString& text) {}
  // An empty mutable set in parser mode `mode` (0 standard, 1 quirks).
  virtual PropertySet* CreateMutableInlineStyle(int32_t mode) { return nullptr; }
  // A new script-facing declaration of `element`'s inline style (element.style); null without a
  // style layer.
  virtual WrappableObject* CreateInlineStyleDeclaration(Element& element) { return nullptr; }
  virtual bool IsMutablePropertySet(const PropertySet* set) { return false; }
  // Whether a value of `set` may hold a URL (a URL or an image, or a list with one), and the
  // completion of the URLs of a mutable set against `document` again (an element moved to a
  // document with another base URL); values that other sets share are left as they are.
  virtual bool PropertySetMayContainUrl(const PropertySet* set) { return false; }
  virtual void ReResolvePropertySetUrls(Document& document, PropertySet* set) {}
  // A mutable copy of `set`, and a set that may be shared: `set` itself when immutable, else an
  // immutable copy.
  virtual PropertySet* MutableCopyOfPropertySet(const PropertySet* set) { return nullptr; }
  virtual PropertySet* ShareablePropertySet(PropertySet* set) { return set; }
  // Edits of a mutable set; each answers whether the set changed. Text is parsed in the context
  // of `element`'s document; an empty or null text removes the property.
  virtual bool SetPropertyFromText(Element& element, PropertySet* set, int32_t property,
                                   const RefString& text) {
    return false;
  }
  virtual bool RemovePropertyFromSet(PropertySet* set, int32_t property) { return false; }
  virtual bool ClearPropertySet(PropertySet* set) { return false; }
  // The declaration text of a set ("color: red; width: 1px;").
  virtual RefString SerializePropertySet(const PropertySet* set) { return RefString(); }
  // The id of a property name (0 for a name that names none), and a set's text for a property
  // (the empty text when the set does not give it).
  virtual int32_t PropertyIdFromName(const RefString& name) { return 0; }
  virtual RefString PropertyTextOf(const PropertySet* set, int32_t property) { return RefString(); }
  // Declaration reads and edits by the name script passes, custom properties ("--x")
  // included: the priority ("important" or empty; null for a name of no property).
  virtual RefString DeclarationPriorityOf(const PropertySet* set, const RefString& name) {
    return RefString();
  }
  // Sets a property of a mutable set from text in `element`'s document (an empty text removes
  // it); the priority must be empty or "important" in any case, else nothing changes. Whether
  // the set changed.
  virtual bool SetDeclarationProperty(Element& element, PropertySet* set, const RefString& name,
                                      const RefString& value, const RefString& priority) {
    return false;
  }
  // Selector queries, with the selector text as the script passed it. A text that is empty or
  // does not parse records a SyntaxError (code 10) in `errors` and gives no result. The query
  // operations look at `root`'s descendants only, in tree order. The base (no style layer, so no
  // selector parser) finds nothing.
  virtual Element* QuerySelector(Node& root, const InternedString& text,
                                 BindingErrorState* errors) {
    return nullptr;
  }
  virtual std::vector<Element*> QuerySelectorAll(Node& root, const InternedString& text,
                                                 BindingErrorState* errors) {
    return {};
  }
  virtual bool MatchesSelector(Element& element, const InternedString& text,
                               BindingErrorState* errors) {
    return false;
  }
  // Whether `text` is a valid select list of a content insertion point (a list of compound
  // selectors), with the ids, classes and attribute names it tests added to `features`. The base
  // (no selector parser) takes no select list.
  virtual bool CollectSelectListFeatures(Document& document, const InternedString& text,
                                         SelectFeatureSet* features) {
    return false;
  }
  // The element or its nearest ancestor element that matches, or null.
  virtual Element* ClosestMatching(Element& element, const InternedString& text,
                                   BindingErrorState* errors) {
    return nullptr;
  }

  // The property id a script name of a declaration object stands for ("marginTop"), 0 for none
  // (custom properties included), and the sorted script names an enumeration lists.
  virtual int32_t PropertyIdFromScriptName(const RefString& name) { return 0; }
  virtual std::vector<RefString> PropertyScriptNames() { return {}; }
  // The contents of the style sheets of a tree scope, in the scope's order (none without a
  // style engine or sheets).
  virtual std::vector<const void*> StyleSheetContentsOfScope(Document& document, NodeScope* scope) {
    return {};
  }
  // Tells `visitor` of the sheet objects whose wrappers the style sheets of the shadow tree
  // rooted at `root` keep alive (none without a style engine).
  virtual void TraceScopeSheetWrappers(const Node& root, WrapperEdgeVisitor* visitor) {}
  // The lengths of an observer's root-margin text, appended to `out`: a percentage, or a pixel
  // dimension floored to whole pixels, whitespace between. 0 when the whole text was read; 1 at a
  // token of another kind or unit; 2 at a fifth length. The base reads nothing and answers 1 for
  // a text that is not empty.
  virtual int32_t ParseRootMarginLengths(const RefString& text,
                                         std::vector<runtime_base::Length>* out) {
    return text.IsEmpty() ? 0 : 1;
  }
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_STYLE_HOOKS_H_
