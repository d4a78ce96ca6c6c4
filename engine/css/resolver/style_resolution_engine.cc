#include "engine/css/resolver/style_resolution_engine.h"

#include <algorithm>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/custom_property_resolver.h"
#include "engine/css/resolver/document_resolution_state.h"
#include "engine/css/resolver/keyframes_use_counting.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/resolver/style_adjuster.h"
#include "engine/css/resolver/style_animation_hooks.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/rules/matched_rule_recorder.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"

namespace engine {

namespace {
const StyleAnimationHooks* g_style_animation_hooks = nullptr;
}  // namespace

const StyleAnimationHooks* CurrentStyleAnimationHooks() { return g_style_animation_hooks; }
void SetStyleAnimationHooks(const StyleAnimationHooks* hooks) { g_style_animation_hooks = hooks; }

namespace {

// The parent style a kept base style is tied to: none for a root, whose parent style is a clone
// of the initial style made by each resolution.
const ComputedStyle* BaseParentOf(const StyleResolutionState& state) {
  return state.parent_style_is_initial_clone() ? nullptr : state.parent_style();
}

}  // namespace

const ComputedStyle* AnimationBaseStyleFor(StyleResolutionState& state, const Element& element) {
  const StyleAnimationHooks* hooks = CurrentStyleAnimationHooks();
  if (hooks == nullptr || hooks->animation_base_style_for == nullptr ||
      element.AnimationData() == nullptr) {
    return nullptr;
  }
  bool animates_custom_properties = false;
  const ComputedStyle* base =
      hooks->animation_base_style_for(element, BaseParentOf(state), &animates_custom_properties);
  if (animates_custom_properties) {
    state.set_animating_custom_properties();
    return nullptr;
  }
  return base;
}

bool HasUsableAnimationBaseStyle(const Element& element, const ComputedStyle* parent_style) {
  const StyleAnimationHooks* hooks = CurrentStyleAnimationHooks();
  if (hooks == nullptr || hooks->animation_base_style_for == nullptr ||
      element.AnimationData() == nullptr) {
    return false;
  }
  bool animates_custom_properties = false;
  return hooks->animation_base_style_for(element, parent_style, &animates_custom_properties) !=
         nullptr;
}

void UpdateAnimationBaseStyle(StyleResolutionState& state, Element& element) {
  const StyleAnimationHooks* hooks = CurrentStyleAnimationHooks();
  if (hooks == nullptr || hooks->update_animation_base_style == nullptr ||
      element.AnimationData() == nullptr) {
    return;
  }
  hooks->update_animation_base_style(element, state.style(), BaseParentOf(state),
                                     !state.animating_custom_properties());
}

namespace {

// The zoom range of computed styles (the range length conversion clamps to).
constexpr float kMaximumZoom = 1e6f;

ComputedStyle* g_placeholder_style = nullptr;

}  // namespace

bool HasShadowRootParent(const Element& element) {
  const Node* parent = element.parentNode();
  return parent != nullptr && parent->IsShadowRoot() && !element.IsShadowRoot();
}

uint32_t EditabilityKindOf(const ComputedStyle& style) {
  return ReadKeywordField(*KeywordFieldFor(kPropertyWebkitUserModify), style);
}

void SetEditabilityKind(ComputedStyle* style, uint32_t value) {
  const KeywordField& editability = *KeywordFieldFor(kPropertyWebkitUserModify);
  if (ReadKeywordField(editability, *style) != value) WriteKeywordField(editability, style, value);
}

bool IsBodyLikeElement(const Element& element) {
  static const InternedString* const kBody = new InternedString("body");
  return element.HasHtmlTagName(*kBody);
}

bool CountsAuthorBlockDisplay(const Element& element, const MatchedDeclarationList& list) {
  static const InternedString* const kSummary = new InternedString("summary");
  if (!element.HasHtmlTagName(*kSummary)) return false;
  // Only the page's own declarations count: the default sheet's are not a use.
  const MatchedDeclarationRange authors = list.AuthorRange();
  for (uint32_t i = authors.begin; i < authors.end; ++i) {
    const PropertySet* set = list.entry(i).properties;
    if (set == nullptr) continue;
    for (uint32_t n = 0; n < set->size(); ++n) {
      const PropertySetEntry declaration = set->EntryAt(n);
      if (declaration.id() == kPropertyDisplay && declaration.value != nullptr &&
          declaration.value->IsA(StyleValueClass::kIdentifier) &&
          To<IdentifierStyleValue>(*declaration.value).keyword() == kKeywordBlock) {
        return true;
      }
    }
  }
  return false;
}

const StyleValue* AppliedStyleValue::value() const {
  return StyleValueForProperty(property_, *style_);
}

AppliedStyleValue StyleResolutionEngine::SnapshotAfterApplying(Element* element,
                                                               const ComputedStyle& base_style,
                                                               ComputedStyle* parent_style,
                                                               int32_t property,
                                                               const StyleValue* value) {
  Document* document = element != nullptr ? element->document() : nullptr;
  StyleResolutionState state(document, ElementStyleContext::ForElement(element, nullptr),
                             parent_style, parent_style);
  if (parent_style != nullptr) state.SetHasParentNode(true);
  state.SetStyle(ComputedStyle::CreateCopy(base_style));
  if (value != nullptr) {
    ApplyProperty(property, state, value);
    // A custom property's value waits in the state until references resolve.
    if (property == kPropertyVariable) ResolveCustomPropertyReferences(state);
    state.UpdateFont();
    LoadPendingResources(state);
  }
  return AppliedStyleValue(property, state.TakeStyle());
}

void StyleResolutionEngine::ComputeFontStyle(ComputedStyle* style, const PropertySet& properties) {
  static constexpr int32_t kFontIds[] = {
      kPropertyFontFamily,      kPropertyFontSize,   kPropertyFontStretch, kPropertyFontStyle,
      kPropertyFontVariantCaps, kPropertyFontWeight, kPropertyLineHeight};
  StyleResolutionState state(document_, ElementStyleContext::ForDocument(nullptr), style, style);
  state.SetHasParentNode(true);
  style->Retain();
  state.SetStyle(style);
  state.SetViewport(viewport_);
  for (int32_t id : kFontIds) {
    // The line height measures the font the other six built.
    if (id == kPropertyLineHeight) state.UpdateFont();
    const StyleValue* value = properties.GetPropertyValue(id);
    KILN_CHECK(value != nullptr, "the font style's set holds each of its properties");
    ApplyProperty(id, state, value);
  }
  state.UpdateFont();
  state.TakeStyle();  // the caller's reference stays with the caller
}

bool SetZoom(ComputedStyle* style, float zoom) {
  if (!(zoom == zoom)) zoom = 1;  // computed floats never hold NaN
  if (style->rect().zoom == zoom) return false;
  style->MutableRect()->zoom = zoom;
  float effective = style->EffectiveZoom() * zoom;
  if (!(effective == effective)) effective = 1;  // computed floats never hold NaN
  effective = std::clamp(effective, kMinimumZoom, kMaximumZoom);
  if (style->EffectiveZoom() != effective)
    style->MutableInheritedExtra()->effective_zoom = effective;
  return true;
}

Element* SharingRing::at(uint32_t index) const {
  KILN_CHECK(index < size_, "sharing ring index in range");
  return entries_[(start_ + index) % kCapacity];
}

void SharingRing::Add(Element* element) {
  start_ = (start_ + kCapacity - 1) % kCapacity;  // a full ring overwrites its oldest entry
  entries_[start_] = element;
  if (size_ < kCapacity) ++size_;
}

void SharingRing::Trace(GcTracer* tracer) const {
  for (uint32_t i = 0; i < size_; ++i) tracer->TraceMember(at(i));
}

StyleResolutionEngine::StyleResolutionEngine(Document* document) : document_(document) {
  UpdatePrintMediaFlag();
}

void StyleResolutionEngine::UpdatePrintMediaFlag() {
  if (document_ == nullptr || document_->frame() == nullptr) return;
  DomFrameHooks* frames = DomServices::Current().frame;
  FrameView* view = frames != nullptr ? frames->ViewOf(document_->frame()) : nullptr;
  RefString type;
  if (view == nullptr || !frames->ViewMediaType(view, &type)) return;
  const bool print = EqualsIgnoringAsciiCase(type, "print");
  if (print == print_media_) return;
  print_media_ = print;
  cache_.ClearViewportDependent();
}

SharingRing& StyleResolutionEngine::SharingRingForDepth() {
  uint32_t index = std::max(std::min(sharing_depth_, kSharingRingCount), 1u) - 1;
  return rings_[index];
}

void StyleResolutionEngine::AddSharingCandidate(Element* element) {
  if (document_ == nullptr || document_->lifecycle_state() != kLifecycleStyleRecalcRunning) return;
  Count(StyleStatistics::kSharedStyleCandidates);
  SharingRingForDepth().Add(element);
}

StyleResolutionEngine::~StyleResolutionEngine() = default;

void StyleResolutionEngine::FollowFramesViewport() {
  UpdatePrintMediaFlag();
  // A document shown in a frame converts viewport units against its view's size, as its frame
  // answers it; without a view (or an answer) the viewport last set stays.
  if (document_ == nullptr || document_->frame() == nullptr) return;
  DomFrameHooks* frames = DomServices::Current().frame;
  if (frames == nullptr) return;
  FrameView* view = frames->ViewOf(document_->frame());
  double width = 0;
  double height = 0;
  if (view == nullptr || !frames->ViewportUnitSize(view, &width, &height)) return;
  SetViewport(ViewportSizeForUnits{static_cast<float>(width), static_cast<float>(height)});
}

void StyleResolutionEngine::SetViewport(const ViewportSizeForUnits& viewport) {
  bool changed = viewport.width != viewport_.width || viewport.height != viewport_.height;
  viewport_ = viewport;
  if (changed) {
    cache_.ClearViewportDependent();
    viewport_resized_ = true;
  }
}

ComputedStyle* StyleResolutionEngine::PlaceholderStyle() {
  if (g_placeholder_style == nullptr) {
    ComputedStyle* style = CreateInitialStyle();
    SetDisplayKind(style, kDisplayNone);
    // The font comes from the initial values alone: no document's font selector takes part.
    FontAssembler builder;
    builder.SetSize(FontSizeValue{4, false, 0});
    builder.CreateFont(style);
    g_placeholder_style = style;
  }
  g_placeholder_style->Retain();
  return g_placeholder_style;
}

bool StyleResolutionEngine::IsPlaceholderStyle(const ComputedStyle* style) {
  return style != nullptr && style == g_placeholder_style;
}

ComputedStyle* StyleResolutionEngine::CreateInitialElementStyle(float effective_zoom) {
  ComputedStyle* style = CreateInitialStyle();
  if (effective_zoom != style->EffectiveZoom()) {
    style->MutableInheritedExtra()->effective_zoom = effective_zoom;
  }
  FontAssembler builder(document_);
  builder.SetSize(FontSizeValue{4, false, 0});
  builder.UseStandardFamilyFace();
  builder.CreateFont(style);
  return style;
}

float StyleResolutionEngine::FramePageZoom() const {
  float device_scale = 0;
  float page_zoom = 1;
  InProcessFrame* frame = document_ != nullptr ? document_->frame() : nullptr;
  if (frame == nullptr ||
      !DomServices::Current().frame->PageScaleFactors(frame, &device_scale, &page_zoom) ||
      !(page_zoom > 0) || !(page_zoom < kMaximumZoom)) {
    return 1;
  }
  return page_zoom;
}

ComputedStyle* StyleResolutionEngine::CreateDocumentStyle() {
  ComputedStyle* style = CreateInitialStyle();
  SetZoom(style, 1);
  // The document's box is a stacking context (z-index 0, not auto) that scrolls what overflows.
  runtime_base::SizeData* size = style->MutableSize();
  size->z_index = 0;
  size->flags &= static_cast<uint8_t>(~1u);
  if (document_ != nullptr && document_->InDesignMode()) SetEditabilityKind(style, 1);
  // A document of a visually ordered encoding keeps its text as stored.
  if (document_ != nullptr && document_->visually_ordered()) {
    SetStyleFlag(style, kVisualOrderFlag, true);
  }
  SetDisplayKind(style, kDisplayBlock);
  SetPositionKind(style, kPositionAbsolute);
  style->SetBits(1, 25, 3, 3);
  style->SetBits(1, 28, 3, 3);
  FontAssembler(document_).CreateInitialFont(style);
  return style;
}

ComputedStyle* StyleResolutionEngine::ResolveTextStyle(ComputedStyle* parent_style) {
  if (parent_style != nullptr) {
    parent_style->Retain();
    return parent_style;
  }
  return CreateInitialElementStyle();
}

ComputedStyle* StyleResolutionEngine::ResolveElementStyle(Element* element,
                                                          const MatchedDeclarationList& list,
                                                          ComputedStyle* parent_style,
                                                          const StyleResolveOptions& options) {
  if (options.sharing_behaviour == 0 && !options.ready_to_render && !options.has_layout_object) {
    // The document restyles every element once its sheets have arrived.
    has_placeholder_styles_ = true;
    if (document_ != nullptr) document_->set_placeholder_styles(true);
    return PlaceholderStyle();
  }
  Count(StyleStatistics::kElementsStyled);
  ReportMatchedRulesToTracker(options.matched_rules);
  ElementStyleContext context =
      ElementStyleContext::ForElement(element, options.root_element_style);
  StyleResolutionState state(document_, context, parent_style, nullptr);
  FollowFramesViewport();
  state.SetViewport(viewport_);
  state.set_viewport_resized(viewport_resized_);
  if (options.auto_direction) state.SetAutoDirection();
  // An element whose animations alone changed starts from the style kept before its animated
  // values applied: no rule is collected and nothing cascades again.
  const ComputedStyle* base = element != nullptr ? AnimationBaseStyleFor(state, *element) : nullptr;
  if (base != nullptr) {
    state.SetStyle(ComputedStyle::CreateCopy(*base));
    if (state.parent_style() != nullptr) {
      state.SetHasParentNode(true);
    } else {
      ComputedStyle* initial = CreateInitialElementStyle(FramePageZoom());
      state.SetParentStyle(initial);
      initial->Retain();
      state.SetLayoutParentStyle(initial);
      state.set_parent_style_is_initial_clone();
    }
  } else if (state.parent_style() != nullptr) {
    state.SetStyle(CreateInheritingStyle(*state.parent_style()));
    state.SetHasParentNode(true);
    // A shadow tree acts as one unit: the editability of the content around its host does not
    // flow into it.
    if (element != nullptr && HasShadowRootParent(*element)) SetEditabilityKind(state.style(), 0);
  } else {
    // The root inherits from a clone of the initial style, at the frame's page zoom, with the
    // document's text ordering and its design-mode editability (which the document's own style
    // carries), so that a document in design mode is editable throughout.
    state.SetStyle(CreateInitialElementStyle(FramePageZoom()));
    if (document_ != nullptr && document_->visually_ordered()) {
      SetStyleFlag(state.style(), kVisualOrderFlag, true);
    }
    if (document_ != nullptr && document_->InDesignMode()) SetEditabilityKind(state.style(), 1);
    ComputedStyle* clone = ComputedStyle::CreateCopy(*state.style());
    state.SetParentStyle(clone);
    clone->Retain();
    state.SetLayoutParentStyle(clone);
    state.set_parent_style_is_initial_clone();
  }
  ComputedStyle* style = state.style();
  // An element shown through a slot takes the editability of its own parent, not the slot's.
  if (element != nullptr && context.distributed && !element->IsShadowRoot()) {
    Node* parent = element->parentNode();
    const ComputedStyle* parent_style = parent != nullptr && parent->IsElementNode()
                                            ? static_cast<Element*>(parent)->CurrentComputedStyle()
                                            : nullptr;
    if (parent_style != nullptr) SetEditabilityKind(style, EditabilityKindOf(*parent_style));
  }
  if (element != nullptr && element->HasFlag(kNodeIsLink)) {
    SetStyleFlag(style, kIsLinkFlag, true);
    style->SetLinkState(static_cast<uint32_t>(context.link_state));
  }
  if (base != nullptr) {
    Count(StyleStatistics::kBaseStylesUsed);
  } else {
    CascadeElementStyle(state, element, options.pseudo_rule_kinds, list);
  }
  if (element != nullptr) ApplyStyleAnimations(state, element);
  if (HasViewportUnitsFlag(*style)) {
    has_viewport_units_ = true;
    // The document restyles such elements when its viewport changes.
    if (element != nullptr && element->document() != nullptr) {
      element->document()->set_has_viewport_units();
    }
  }
  if (HasRootFontUnitsFlag(*style)) uses_root_font_units_ = true;
  if (element != nullptr && element->document() != nullptr && IsBodyLikeElement(*element)) {
    element->document()->SetTextColor(style->font().color);
  }
  return state.TakeStyle();
}

void StyleResolutionEngine::CascadeElementStyle(StyleResolutionState& state, Element* element,
                                                uint32_t pseudo_rule_kinds,
                                                const MatchedDeclarationList& list) {
  ComputedStyle* style = state.style();
  // The text autosizer's multiplier outlives a restyle; a style carrying one is the element's
  // alone.
  if (const ComputedStyle* current = element != nullptr ? element->CurrentComputedStyle() : nullptr;
      current != nullptr && TextSizeMultiplier(*current) != TextSizeMultiplier(*style)) {
    style->MutableFont()->text_size_multiplier = current->font().text_size_multiplier;
    SetStyleFlag(style, kUniqueStyleFlag, true);
  }
  if (state.auto_direction() && !AutoDirectionFlag(*style)) {
    SetStyleFlag(style, kAutoDirectionFlag, true);
  }
  // A summary that the page makes a plain block loses its disclosure marker: the page counts it.
  if (element != nullptr && element->document() != nullptr &&
      CountsAuthorBlockDisplay(*element, list)) {
    element->document()->CountFeatureUse(kFeatureAuthorBlockSummary);
  }
  CascadeCacheUse use = ApplyMatchedDeclarations(&cache_, state, list);
  // The page counts what the element's animations animate.
  if (element != nullptr) CountAnimatedPropertiesOfKeyframes(*element, list);
  switch (use) {
    case CascadeCacheUse::kFullHit:
      Count(StyleStatistics::kMatchedPropertyCacheHits);
      break;
    case CascadeCacheUse::kInheritedOnly:
      Count(StyleStatistics::kMatchedPropertyCacheHits);
      Count(StyleStatistics::kMatchedPropertyCacheInheritedHits);
      Count(StyleStatistics::kMatchedPropertyApplied);
      break;
    case CascadeCacheUse::kStored:
      Count(StyleStatistics::kMatchedPropertyCacheAdded);
      Count(StyleStatistics::kMatchedPropertyApplied);
      break;
    case CascadeCacheUse::kNone:
      Count(StyleStatistics::kMatchedPropertyApplied);
      break;
  }
  // An auto element starts the part of the tree whose content changes may change its direction;
  // the inherited group carries that to every element below it.
  if (state.auto_direction() && !style->inherited_extra().self_or_ancestor_has_dir_auto) {
    style->MutableInheritedExtra()->self_or_ancestor_has_dir_auto = true;
  }
  ApplyWatchedSelectorRules(element, style);
  // The adjustment reads which pseudo-elements the element's rules style (a style with a
  // first-line style is its element's alone); a cache hit carried the cached element's.
  if (style->extra().pseudo_rule_kinds != pseudo_rule_kinds) {
    style->MutableExtra()->pseudo_rule_kinds = pseudo_rule_kinds;
  }
  SetCascadedDisplayKind(style, DisplayKind(*style));
  AdjustComputedStyle(style, state.parent_style(), state.layout_parent_style(), element);
  // The style before animated values is what an animation-only change starts from next.
  if (element != nullptr) UpdateAnimationBaseStyle(state, *element);
}

bool StyleResolutionEngine::ResolvePseudoStyleInto(Element* element,
                                                   const PseudoElementRequest& request,
                                                   const MatchedDeclarationList& list,
                                                   StyleResolutionState& state,
                                                   const StyleResolveOptions& options) {
  // The pseudo-element's node, when this resolution is its own, may keep the style of an
  // animation-only change: that is the start, and nothing cascades again.
  Element* node = state.animating_element();
  if (node == element) node = nullptr;
  const ComputedStyle* base = node != nullptr ? AnimationBaseStyleFor(state, *node) : nullptr;
  // The starting style inherits from the parent style (or is the initial one without it).
  if (base != nullptr) {
    state.SetStyle(ComputedStyle::CreateCopy(*base));
    if (state.parent_style() != nullptr) state.SetHasParentNode(true);
  } else if (state.parent_style() != nullptr) {
    state.SetStyle(CreateInheritingStyle(*state.parent_style()));
    state.SetHasParentNode(true);
  } else {
    state.SetStyle(CreateInitialElementStyle(FramePageZoom()));
  }
  ComputedStyle* style = state.style();
  // The kind is known before the declarations apply: generated content reads it.
  SetPseudoKind(style, static_cast<uint32_t>(request.kind));
  if (base != nullptr) {
    Count(StyleStatistics::kBaseStylesUsed);
  } else {
    if (list.empty()) return false;
    ReportMatchedRulesToTracker(options.matched_rules);
    (void)ApplyMatchedDeclarations(&cache_, state, list);
    if (element != nullptr) CountAnimatedPropertiesOfKeyframes(*element, list);
    Count(StyleStatistics::kMatchedPropertyApplied);
    SetCascadedDisplayKind(style, DisplayKind(*style));
    AdjustComputedStyle(style, state.parent_style(), state.layout_parent_style(), nullptr);
    if (node != nullptr) UpdateAnimationBaseStyle(state, *node);
  }
  // A pseudo-element's node animates like an element: its values go over the cascaded ones.
  if (Element* pseudo = state.animating_element(); pseudo != nullptr && pseudo != element) {
    ApplyStyleAnimations(state, nullptr);
  }
  Count(StyleStatistics::kElementsStyled);
  Count(StyleStatistics::kPseudoElementsStyled);
  if (HasViewportUnitsFlag(*style)) {
    has_viewport_units_ = true;
    if (element != nullptr && element->document() != nullptr) {
      element->document()->set_has_viewport_units();
    }
  }
  if (HasRootFontUnitsFlag(*style)) uses_root_font_units_ = true;
  return true;
}

ComputedStyle* StyleResolutionEngine::ResolvePseudoStyle(Element* element,
                                                         const PseudoElementRequest& request,
                                                         const MatchedDeclarationList& list,
                                                         ComputedStyle* parent_style,
                                                         const StyleResolveOptions& options) {
  if (element == nullptr || parent_style == nullptr) return nullptr;
  // Nothing matched: the layout tree makes no pseudo-element; a query reads the inherited style.
  if (list.empty() && request.purpose == 0) return nullptr;
  ElementStyleContext context =
      ElementStyleContext::ForElement(element, options.root_element_style);
  StyleResolutionState state(document_, context, parent_style, nullptr);
  // Only the node's own resolution runs its animations; other pseudo styles animate nothing.
  state.SetAnimatingElement(request.purpose == kPseudoStyleForNode
                                ? element->PseudoElementNodeOf(request.kind)
                                : nullptr);
  FollowFramesViewport();
  state.SetViewport(viewport_);
  state.set_viewport_resized(viewport_resized_);
  (void)ResolvePseudoStyleInto(element, request, list, state, options);
  return state.TakeStyle();
}

void StyleResolutionEngine::ApplyStyleAnimations(StyleResolutionState& state, Element* adjust_for) {
  Element* animating = state.animating_element();
  ComputedStyle* style = state.style();
  const StyleAnimationHooks* hooks = CurrentStyleAnimationHooks();
  if (animating == nullptr || style == nullptr || hooks == nullptr) return;
  if (!state.animation_update_computed() && !style->extra().transitions &&
      animating->AnimationData() == nullptr) {
    return;
  }
  if (hooks->apply_animated_values(state, animating)) {
    Count(StyleStatistics::kStylesAnimated);
    AdjustComputedStyle(style, state.parent_style(), state.layout_parent_style(), adjust_for);
  }
  hooks->store_animation_update(state, *animating);
  hooks->update_style_animation_flags(*animating, style);
}

void StyleResolutionEngine::ReportMatchedRulesToTracker(
    const std::vector<MatchedRuleRecord>* records) {
  if (matched_rule_recorder_ == nullptr || records == nullptr) return;
  for (const MatchedRuleRecord& record : *records) {
    matched_rule_recorder_->Track(record.sheet, record.rule);
  }
}

void StyleResolutionEngine::ApplyWatchedSelectorRules(Element* element, ComputedStyle* style) {
  DocumentResolutionState* state =
      document_ != nullptr ? DocumentResolutionState::Of(*document_) : nullptr;
  std::vector<std::string> texts;
  if (state != nullptr && element != nullptr) texts = MatchWatchedSelectors(state, *element);
  // The list is replaced, never extended: a style taken from the matched style cache carries
  // the list of the element it was made for.
  if (texts != style->extra().callback_selectors) {
    style->MutableExtra()->callback_selectors = std::move(texts);
  }
}

const PropertySet* StyleResolutionEngine::InlineStyleForText(const RefString& text) {
  if (text.IsNull()) return nullptr;
  std::string key = StyleTextUtf8(text);
  auto it = inline_styles_.find(key);
  if (it != inline_styles_.end()) return it->second;
  MutablePropertySet* parsed = MutablePropertySet::Create(0);
  parsed->ParseDeclarationList(text, nullptr);
  // An immutable copy: attribute-made inline styles are shared and may be cached.
  InlineVector<PropertySetEntry, 16> entries;
  for (uint32_t i = 0; i < parsed->count(); ++i) entries.Append(parsed->entry(i));
  const PropertySet* set = ImmutablePropertySet::Create(entries.data(), entries.size(), 0);
  inline_styles_[key] = set;
  return set;
}

const PropertySet* StyleResolutionEngine::InlineStyleFor(Element& element) {
  return element.InlineStyle();
}

void StyleResolutionEngine::Trace(GcTracer* tracer) const {
  cache_.Trace(tracer);
  tracer->TraceMember(matched_rule_recorder_);
  for (const SharingRing& ring : rings_) ring.Trace(tracer);
  for (const auto& [text, set] : inline_styles_) tracer->TraceMember(set);
}

}  // namespace engine
