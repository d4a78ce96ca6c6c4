// StyleResolutionEngine: the per-document object that turns an element and the declarations
// matched for it into the element's computed style. ResolveElementStyle decides where the new
// style starts (a style inheriting from the parent style, or, for the root, the initial style
// under a clone of it), applies the matched declarations through the cascade (using the matched
// style cache), adjusts the result and hands it out with one reference. It also builds the
// special styles the cascade does not: the initial element style, the document's own style, the
// style of text and the placeholder handed out before the document can render.
//
//   StyleResolutionEngine engine(document);
//   MatchedDeclarationList list;            // filled by rule collection
//   ComputedStyle* style = engine.ResolveElementStyle(element, list, parent_style, {});
//   ...
//   ComputedStyle::Release(style);
//
// Rule collection (selector matching against the sheets) fills the list; the engine only
// applies it. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_STYLE_RESOLUTION_ENGINE_H_
#define ENGINE_CSS_RESOLVER_STYLE_RESOLUTION_ENGINE_H_

#include <stdint.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/matched_style_cache.h"
#include "engine/css/resolver/style_cascade.h"
#include "engine/css/resolver/style_statistics.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/property_set.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

class Document;
class Element;
class MatchedRuleRecorder;
class StyleResolutionState;
using runtime_base::ComputedStyle;

struct StyleResolveOptions {
  // 0 allows sharing and the placeholder style, 1 forbids both.
  int32_t sharing_behaviour = 0;
  // Whether the document can render (no render-blocking sheet is pending).
  bool ready_to_render = true;
  // Whether the element has a layout box.
  bool has_layout_object = false;
  // The style root-font units measure (the document element's); null: the default font size.
  const ComputedStyle* root_element_style = nullptr;
  // The element's direction comes from its content (the collector's auto_direction).
  bool auto_direction = false;
  // The rules the collector matched, with their sheets, reported to the engine's matched rule
  // recorder when it has one (null: none to report).
  const std::vector<MatchedRuleRecord>* matched_rules = nullptr;
  // The pseudo-element kinds (bit n for kind n) some matched rule gives the element a style for;
  // stored in the style before it is adjusted.
  uint32_t pseudo_rule_kinds = 0;
};

// What a pseudo style is resolved for: the pseudo kind, and the purpose (0 for the layout tree,
// any other value for a computed-style query).
struct PseudoElementRequest {
  int32_t kind = 0;
  int32_t purpose = 0;
};

// The recently styled elements of one tree depth that the style-sharing lookup compares an
// element with: at most 15, newest first, the oldest evicted.
class SharingRing {
 public:
  static constexpr uint32_t kCapacity = 15;
  uint32_t size() const { return size_; }
  // Entry 0 is the newest.
  Element* at(uint32_t index) const;
  void Add(Element* element);
  void Clear() { size_ = 0; }
  void Trace(GcTracer* tracer) const;

 private:
  Element* entries_[kCapacity] = {};
  uint32_t start_ = 0;  // the newest entry
  uint32_t size_ = 0;
};

// The computed value of one property in a style built for it: the style is kept (one reference)
// so the value can be read, compared or converted later. (The animation layer's compared values
// are its own ComputedValueSnapshot records.)
class AppliedStyleValue {
 public:
  AppliedStyleValue(int32_t property, ComputedStyle* style) : property_(property), style_(style) {}
  AppliedStyleValue(const AppliedStyleValue&) = delete;
  AppliedStyleValue& operator=(const AppliedStyleValue&) = delete;
  AppliedStyleValue(AppliedStyleValue&& other) noexcept
      : property_(other.property_), style_(std::exchange(other.style_, nullptr)) {}
  ~AppliedStyleValue() { ComputedStyle::Release(style_); }

  int32_t property() const { return property_; }
  const ComputedStyle& style() const { return *style_; }
  // The property's computed value (null where it has none).
  const StyleValue* value() const;

 private:
  int32_t property_;
  ComputedStyle* style_;
};

// Whether the element's next resolution under `parent_style` (null for a root) starts from its
// animation record's kept base style, so that no rule needs collecting for it.
bool HasUsableAnimationBaseStyle(const Element& element, const ComputedStyle* parent_style);

// Whether the element's parent roots a shadow tree (the element is not such a root itself): the
// element stands at a shadow boundary, where the editability of what lies outside stops.
bool HasShadowRootParent(const Element& element);
// The style's editability (0 read-only, 1 read-write, 2 read-write in plain text only), written
// only when it differs.
uint32_t EditabilityKindOf(const ComputedStyle& style);
void SetEditabilityKind(ComputedStyle* style, uint32_t value);

// Whether `element` is the HTML body element, whose colour the document takes as its default
// text colour (editing and the frame view ask it too).
bool IsBodyLikeElement(const Element& element);
// The feature a page counts when its own rules declare `display: block` on a summary element.
inline constexpr uint16_t kFeatureAuthorBlockSummary = 1434;
// Whether `list`'s author declarations (any of them, whichever wins) declare `display: block`
// on `element`, a summary element.
bool CountsAuthorBlockDisplay(const Element& element, const MatchedDeclarationList& list);

class StyleResolutionEngine {
 public:
  explicit StyleResolutionEngine(Document* document);
  ~StyleResolutionEngine();
  StyleResolutionEngine(const StyleResolutionEngine&) = delete;
  StyleResolutionEngine& operator=(const StyleResolutionEngine&) = delete;

  Document* document() const { return document_; }
  MatchedStyleCache& matched_style_cache() { return cache_; }
  const StyleStatistics& statistics() const { return statistics_; }
  // Counts `by` into the running totals and, while one is set, into the record of the current
  // recalculation (the document's style state keeps it while statistics are enabled).
  void Count(StyleStatistics::Counter counter, uint32_t by = 1) {
    statistics_.Increment(counter, by);
    if (recalc_statistics_ != nullptr) recalc_statistics_->Increment(counter, by);
  }
  void set_recalc_statistics(StyleStatistics* record) { recalc_statistics_ = record; }

  // The recorder every resolution reports its matched rules to (null: none); the style engine
  // state hands it over.
  void set_matched_rule_recorder(MatchedRuleRecorder* recorder) {
    matched_rule_recorder_ = recorder;
  }
  MatchedRuleRecorder* matched_rule_recorder() const { return matched_rule_recorder_; }

  // Whether the document's view shows printed output (its media type is the print type): the
  // default origin then takes the printed-output rules. A change drops the cached styles that
  // depend on the viewport. Each resolution first brings it up to date.
  bool print_media() const { return print_media_; }
  void UpdatePrintMediaFlag();

  // The viewport viewport units convert against (0 x 0 without a view). Each element's
  // resolution first takes the size of the document's view from its frame when it has one.
  void SetViewport(const ViewportSizeForUnits& viewport);
  void FollowFramesViewport();
  const ViewportSizeForUnits& viewport() const { return viewport_; }
  // Set when a resolution finds the viewport's size changed; stays set until the style
  // recalculation walk that follows it ends, so that every element restyled in it learns of
  // the change.
  bool viewport_resized() const { return viewport_resized_; }
  void ClearViewportResized() { viewport_resized_ = false; }

  // The element's style from `list` (one new reference). `parent_style` may be null (the root).
  ComputedStyle* ResolveElementStyle(Element* element, const MatchedDeclarationList& list,
                                     ComputedStyle* parent_style,
                                     const StyleResolveOptions& options);

  // The style of `element`'s pseudo-element of `request.kind` from `list` (the rules matched for
  // that pseudo-element), inheriting from `parent_style` (the element's style, or its layout
  // parent's for an element kept without a box): one new reference, carrying the pseudo kind.
  // When no declaration matched, a request for the layout tree (purpose 0) gets null, a
  // computed-style query the inherited style carrying the kind (so its values read as the
  // element's inherited ones and `content` as none). Null without an element or parent style.
  // The steps of ResolvePseudoStyle on a state made for the element with its parent styles:
  // installs the starting style (inheriting from the state's parent style, or the initial one)
  // with the pseudo kind, then applies `list` and adjusts the result. False, with only the
  // starting style built, when `list` is empty.
  bool ResolvePseudoStyleInto(Element* element, const PseudoElementRequest& request,
                              const MatchedDeclarationList& list, StyleResolutionState& state,
                              const StyleResolveOptions& options);
  ComputedStyle* ResolvePseudoStyle(Element* element, const PseudoElementRequest& request,
                                    const MatchedDeclarationList& list, ComputedStyle* parent_style,
                                    const StyleResolveOptions& options);

  // The depth of the style recalculation's walk; the walk raises it before restyling an
  // element's children and lowers it afterwards.
  uint32_t sharing_depth() const { return sharing_depth_; }
  void SetSharingDepth(uint32_t depth) { sharing_depth_ = depth; }
  // Records a child the recalculation leaves unchanged, only while the document's style
  // recalculation runs (lifecycle state 3).
  void AddSharingCandidate(Element* element);
  // The ring of the current depth: depths 0 and 1 share the first of the 32 rings, depths from
  // 32 on the last.
  SharingRing& SharingRingForDepth();
  // Empties every ring: a new recalculation starts, and only styles that are current in it may
  // be shared.
  void ClearSharingCandidates() {
    for (SharingRing& ring : rings_) ring.Clear();
  }
  static constexpr uint32_t kSharingRingCount = 32;

  // A fresh initial style with its font built, at `effective_zoom`.
  ComputedStyle* CreateInitialElementStyle(float effective_zoom = 1);
  // The page zoom of the document's frame (1 without frame or for a factor out of range).
  float FramePageZoom() const;
  // The document node's own style: block, absolutely positioned, zoom 1.
  ComputedStyle* CreateDocumentStyle();
  // The style of a text node: its parent's (one more reference), or the initial style.
  ComputedStyle* ResolveTextStyle(ComputedStyle* parent_style);

  // Applies the font shorthand's longhands of `properties` (family, size, stretch, style, caps,
  // weight, then line height against the built font) onto `style` in place; the style is its own
  // parent. The set must hold a value for each of the seven.
  void ComputeFontStyle(ComputedStyle* style, const PropertySet& properties);
  // The computed value of `property` once `value` (null: none) is applied to a copy of
  // `base_style` under `parent_style`.
  static AppliedStyleValue SnapshotAfterApplying(Element* element, const ComputedStyle& base_style,
                                                 ComputedStyle* parent_style, int32_t property,
                                                 const StyleValue* value);

  // The one process-wide style of elements resolved before the document can render: display
  // none, the initial values and a font built without any document's font selector, so that it
  // never ties documents together. Never freed; the caller gets one reference.
  static ComputedStyle* PlaceholderStyle();
  // Whether `style` is that style; takes no reference.
  static bool IsPlaceholderStyle(const ComputedStyle* style);
  bool has_placeholder_styles() const { return has_placeholder_styles_; }
  bool has_viewport_units() const { return has_viewport_units_; }
  bool uses_root_font_units() const { return uses_root_font_units_; }

  // The element's inline style (the set it keeps for its style attribute and script edits);
  // null without one.
  const PropertySet* InlineStyleFor(Element& element);
  // Declarations parsed once per text and shared by callers with the same text (an immutable
  // set, so lists holding it stay cacheable); null for the null text.
  const PropertySet* InlineStyleForText(const RefString& text);

  void Trace(GcTracer* tracer) const;

 private:
  // Lists on `style` the texts of the document's watched selectors that match `element` (in
  // cascade order), replacing what it listed; an empty list without watched selectors.
  void ApplyWatchedSelectorRules(Element* element, ComputedStyle* style);
  // The values of the state's animating element's animations and transitions go over the
  // cascaded ones (the style is adjusted again, for `adjust_for`, when any applied); the update
  // that says what they must do waits in that element's record for the style's store. Nothing
  // without an animating element or anything that animates.
  void ApplyStyleAnimations(StyleResolutionState& state, Element* adjust_for);
  // The cascade of an element's style: the kept text size multiplier and direction flag, the
  // matched declarations, the watched selectors, the cascaded display and the adjustment; then
  // the element's animation record keeps the result as its base style.
  void CascadeElementStyle(StyleResolutionState& state, Element* element,
                           uint32_t pseudo_rule_kinds, const MatchedDeclarationList& list);
  // Reports each record to the matched rule recorder, in order; nothing without a recorder.
  void ReportMatchedRulesToTracker(const std::vector<MatchedRuleRecord>* records);

  Document* document_;
  MatchedRuleRecorder* matched_rule_recorder_ = nullptr;
  MatchedStyleCache cache_;
  ViewportSizeForUnits viewport_;
  StyleStatistics statistics_;
  StyleStatistics* recalc_statistics_ = nullptr;
  std::unordered_map<std::string, const PropertySet*> inline_styles_;
  SharingRing rings_[kSharingRingCount];
  uint32_t sharing_depth_ = 0;
  bool has_placeholder_styles_ = false;
  bool has_viewport_units_ = false;
  bool viewport_resized_ = false;
  bool uses_root_font_units_ = false;
  bool print_media_ = false;
};

// Sets the style's zoom and multiplies its effective zoom by it (clamped, never NaN); false
// when the zoom was already `zoom`.
bool SetZoom(ComputedStyle* style, float zoom);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_RESOLUTION_ENGINE_H_
