/*
 * Applies a matched declaration list to the style held by a StyleResolutionState, by walking the
 * list repeatedly with one property group and one importance per walk. ApplyMatchedDeclarations
 * asks the cache what it can reuse, then drives the walks through a single Cascade object. The
 * walks share the style, which later walks overwrite, and the declared flags: recording walks fill
 * these, and a non-recording walk returns at once when its flag is unset, so the recording walk
 * must come first. Custom properties are resolved before the properties that may refer to them,
 * and the font is built before the last group, whose lengths may depend on it.
 */
#include "engine/css/resolver/style_cascade.h"

#include <string>
#include <vector>

#include "engine/css/computed/computed_style_difference.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/resolver/custom_property_resolver.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_animation_hooks.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {

namespace {

// The numeric values take part in the index into DeclaredFlags::seen, which has two slots per
// group; a new group needs a larger array there and new bounds in GroupOf and ApplyAllShorthand.
enum class Group : uint8_t { kCustom = 0, kFirst = 1, kHigh = 2, kLow = 3 };

// Classifies by id alone, so the numbering of the properties is part of the cascade order: id 14
// is kFirst, 15 and 36 are kHigh, 37 is kLow. An id outside the property range falls into kCustom.
Group GroupOf(int32_t id) {
  if (id < kFirstPropertyId || id > kLastPropertyId) return Group::kCustom;
  if (id <= 14) return Group::kFirst;
  if (id <= 36) return Group::kHigh;
  return Group::kLow;
}

// Stricter than GroupOf for kCustom: an out-of-range id other than kPropertyVariable is counted
// under that group in the flags but is never applied by its walk.
bool InGroup(int32_t id, Group group) {
  if (group == Group::kCustom) return id == kPropertyVariable;
  return id >= kFirstPropertyId && id <= kLastPropertyId && GroupOf(id) == group;
}

// Declared flags: index = 2 x group + important.
struct DeclaredFlags {
  // For example, important kHigh is slot 2 x 2 + 1 = 5 and normal kLow is slot 2 x 3 + 0 = 6.
  // Slots are set and never cleared, so marks from one walk hold for the rest of the cascade.
  bool seen[8] = {};
  bool Seen(Group group, bool important) const {
    return seen[2 * static_cast<int>(group) + (important ? 1 : 0)];
  }
  void Mark(Group group, bool important) {
    seen[2 * static_cast<int>(group) + (important ? 1 : 0)] = true;
  }
};

// The properties of the two restricted kinds.
bool RestrictedSetOneContains(int32_t id) {
  static constexpr int16_t kIds[] = {
      15, 17, 20,  22,  23,  27,  28,  45,  46,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,
      58, 86, 145, 147, 178, 217, 221, 222, 223, 224, 225, 285, 286, 287, 288, 289, 293, 311, 412};
  for (int16_t i : kIds) {
    if (i == id) return true;
  }
  return false;
}

bool RestrictedSetTwoContains(int32_t id) {
  struct Range {
    int16_t low, high;
  };
  // Both ends belong to a range: {22, 28} admits 22 and 28, and {15, 15} admits just 15.
  static constexpr Range kRanges[] = {
      {15, 15},   {17, 17},   {19, 20},   {22, 28},   {31, 31},   {46, 58},   {63, 67},
      {71, 75},   {77, 79},   {82, 84},   {88, 92},   {95, 95},   {142, 142}, {145, 145},
      {147, 147}, {176, 176}, {178, 178}, {185, 188}, {232, 235}, {285, 289}, {293, 293},
      {295, 295}, {310, 311}, {314, 334}, {355, 363}, {417, 417}};
  for (const Range& r : kRanges) {
    if (id >= r.low && id <= r.high) return true;
  }
  return false;
}

}  // namespace

// A missing document, frame or hook table, or a frame that gives no settings, answers false before
// the settings are read, so the restricted declarations then stay applicable.
bool SettingsOverrideRestrictedStyles(const Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  DomFrameHooks* frames = DomServices::Current().frame;
  StyleBuildingSettings settings;
  if (frame == nullptr || frames == nullptr ||
      !frames->GetStyleBuildingSettings(frame, &settings)) {
    return false;
  }
  return settings.text_track_style_overridden;
}

namespace {

class Cascade {
 public:
  // Keeps a reference and a pointer, so the state and the flags must outlive the cascade. The
  // caller uses one object for its successive walks so that they see the same flags.
  Cascade(StyleResolutionState& state, DeclaredFlags* declared)
      : state_(state), declared_(declared) {}

  void ApplyDeclarationRange(const MatchedDeclarationList& list, MatchedDeclarationRange range,
                             Group group, bool important, bool inherited_only, bool recording) {
    // A recording walk can't be skipped, because it is the one that finds out what the list
    // declares. It marks other groups and the other importance too, which is what lets a following
    // important walk return here.
    if (!recording && !declared_->Seen(group, important)) return;
    // Link modes matter just for a style with a link state. They are set again for each entry,
    // since one rule may match the unvisited link, another the visited one, and a third both.
    bool linked = state_.style()->LinkState() != 0;
    for (uint32_t i = range.begin; i < range.end; ++i) {
      const MatchedDeclarationEntry& entry = list.entry(i);
      if (linked) {
        state_.SetLinkModes((entry.link_match_kind() & kLinkMatchUnvisited) != 0,
                            (entry.link_match_kind() & kLinkMatchVisited) != 0);
      }
      ApplyDeclarations(*entry.properties, group, important, inherited_only, recording,
                        entry.allowed_kind());
    }
    // Puts back the unvisited-only mode, so that the last entry's modes don't leak into properties
    // applied after this walk.
    if (linked) state_.SetLinkModes(true, false);
  }

  void ApplyDeclarations(const PropertySet& set, Group group, bool important, bool inherited_only,
                         bool recording, uint32_t allowed_kind) {
    uint32_t count = set.size();
    for (uint32_t i = 0; i < count; ++i) {
      PropertySetEntry declaration = set.EntryAt(i);
      int32_t id = declaration.id();
      // Handled before the importance and group tests: the reference's own importance is not
      // looked at, and the declarations inside the block are filtered one by one by the nested
      // call.
      if (id == kPropertyApplyAtRule) {
        ApplyNamedPropertySet(declaration.value, group, important, recording, allowed_kind);
        continue;
      }
      if (id == kPropertyAll && declaration.important() == important) {
        if (recording) {
          declared_->Mark(Group::kFirst, important);
          declared_->Mark(Group::kHigh, important);
          declared_->Mark(Group::kLow, important);
        }
        // The `all` shorthand leaves custom properties alone, so a custom-property walk has
        // nothing to apply for it.
        if (group != Group::kCustom)
          ApplyAllShorthand(group, declaration.value, inherited_only, allowed_kind);
        continue;
      }
      // Marking precedes every filter below. A normal kCustom walk that meets an important
      // declaration of id 20 applies nothing but still marks important kHigh.
      if (recording) declared_->Mark(GroupOf(id), declaration.important());
      if (declaration.important() != important) continue;
      if (!Allowed(id, allowed_kind)) continue;
      // With inherited_only the non-inherited values were already copied from the cached style.
      // Either the entry's metadata bit or the property's own nature is enough to keep a
      // declaration, and custom properties are always kept.
      if (inherited_only && (declaration.metadata & kMetadataInherited) == 0 &&
          !IsInheritedOrCustom(id)) {
        continue;
      }
      if (!InGroup(id, group)) continue;
      ApplyProperty(id, state_, declaration.value);
    }
  }

 private:
  static bool IsInheritedOrCustom(int32_t id) {
    return id == kPropertyVariable ||
           (id >= kFirstPropertyId && id <= kLastPropertyId && IsInheritedProperty(id));
  }

  // Decides by the entry's kind, not by the declaration: an entry of neither restricted kind
  // admits every property. The settings are consulted only for ids that the first set contains.
  bool Allowed(int32_t id, uint32_t allowed_kind) {
    if (allowed_kind == kAllowedFirstLineProperties) {
      return RestrictedSetOneContains(id) && !SettingsOverride();
    }
    if (allowed_kind == kAllowedCueProperties) return RestrictedSetTwoContains(id);
    return true;
  }

  // Asked once per cascade, and only when a restricted set of the first kind is met.
  bool SettingsOverride() {
    if (settings_override_ < 0) {
      settings_override_ = SettingsOverrideRestrictedStyles(state_.document()) ? 1 : 0;
    }
    return settings_override_ == 1;
  }

  void ApplyAllShorthand(Group group, const StyleValue* value, bool inherited_only,
                         uint32_t allowed_kind) {
    // These bounds repeat those of GroupOf and must change with them; kHigh, for instance, expands
    // to ids 15 to 36. Each walk expands just its own group, so that `all` keeps its place in the
    // order among the other declarations of that group.
    int32_t low = group == Group::kFirst ? 3 : group == Group::kHigh ? 15 : 37;
    int32_t high = group == Group::kFirst ? 14 : group == Group::kHigh ? 36 : kLastPropertyId;
    for (int32_t id = low; id <= high; ++id) {
      // CSS excludes direction and unicode-bidi from `all`, and the shorthand must not expand to
      // itself.
      if (id == kPropertyAll || id == kPropertyDirection || id == kPropertyUnicodeBidi) continue;
      if (IsShorthandProperty(id) || !IsPropertyEnabled(id) || !IsAssignableLonghand(id)) {
        continue;
      }
      if (!Allowed(id, allowed_kind)) continue;
      if (inherited_only && !IsInheritedProperty(id)) continue;
      ApplyProperty(id, state_, value);
    }
  }

  // A named-set reference applies the declaration block stored under its custom property name.
  // A block that names itself or a block it is nested in, and nesting deeper than
  // kMaximumNamedSetDepth, apply nothing.
  void ApplyNamedPropertySet(const StyleValue* reference, Group group, bool important,
                             bool recording, uint32_t allowed_kind) {
    // Set before any check, so the style is flagged even when the reference names no known block
    // or is refused for its nesting.
    SetStyleFlag(state_.style(), kUsesNamedPropertySetsFlag, true);
    if (reference == nullptr || !reference->IsA(StyleValueClass::kCustomIdent)) return;
    std::string name = StyleTextUtf8(To<CustomIdentStyleValue>(*reference).text().string());
    auto it = state_.named_property_sets().find(name);
    if (it == state_.named_property_sets().end()) return;
    // With eight blocks open, a ninth is not entered. The scan below stops cycles sooner: when
    // block a refers to b and b refers back to a, the second a is found on the stack and ignored.
    if (named_stack_.size() >= static_cast<size_t>(kMaximumNamedSetDepth)) return;
    for (const std::string& open : named_stack_) {
      if (open == name) return;
    }
    named_stack_.push_back(name);
    // Recording is passed on so that groups used only inside a block are marked as well. The block
    // is applied in full even in an inherited-only walk.
    ApplyDeclarations(*it->second, group, important, /*inherited_only=*/false, recording,
                      allowed_kind);
    named_stack_.pop_back();
  }

  StyleResolutionState& state_;
  DeclaredFlags* declared_;
  // Names of the blocks being applied at this moment, outermost first; each push is matched by a
  // pop after the nested call, so it is empty between walks.
  std::vector<std::string> named_stack_;
  int8_t settings_override_ = -1;  // not asked yet
};

// Parses the custom properties named by named-set references into declaration blocks.
void CollectNamedPropertySets(StyleResolutionState& state, const MatchedDeclarationList& list,
                              MatchedDeclarationRange range) {
  // Reads the table on the style, so the custom properties must have been applied and resolved
  // first. Without a table there is no block text to find.
  const runtime_base::CustomPropertyTable* table =
      state.style()->inherited_extra().custom_properties.get();
  if (table == nullptr) return;
  std::vector<const PropertySet*> pending;
  for (uint32_t i = range.begin; i < range.end; ++i) pending.push_back(list.entry(i).properties);
  // Blocks may reference further blocks; each name is parsed once.
  for (size_t p = 0; p < pending.size(); ++p) {
    // The reference is to the set and not to the vector's slot, so it stays valid when a push_back
    // below makes `pending` reallocate. The index loop is needed for the same reason, and it also
    // reaches the blocks added on the way.
    const PropertySet& set = *pending[p];
    for (uint32_t d = 0; d < set.size(); ++d) {
      PropertySetEntry entry = set.EntryAt(d);
      if (entry.id() != kPropertyApplyAtRule || entry.value == nullptr ||
          !entry.value->IsA(StyleValueClass::kCustomIdent)) {
        continue;
      }
      std::string name = StyleTextUtf8(To<CustomIdentStyleValue>(*entry.value).text().string());
      if (state.named_property_sets().count(name) != 0) continue;
      const std::string* text = table->Find(name);
      // The size test keeps a lone brace from matching as both ends. "{color:red}" has 11
      // characters and yields the 9 of "color:red"; "{}" yields an empty block, which is still
      // stored.
      if (text == nullptr || text->size() < 2 || text->front() != '{' || text->back() != '}') {
        continue;
      }
      std::string inner = text->substr(1, text->size() - 2);
      MutablePropertySet* block = MutablePropertySet::Create(0);
      RefString block_text;
      MakeRefStringFromUtf8(&block_text, inner.data(), inner.size());
      block->ParseDeclarationList(block_text, nullptr);
      state.named_property_sets()[name] = block;
      pending.push_back(block);
    }
  }
}

bool InheritedPartsEqual(const ComputedStyle& a, const ComputedStyle& b) {
  // The masks pick the inherited bits of the four style words; differences in the other bits are
  // ignored.
  const uint32_t* bits = InheritedWordBits();
  for (int i = 0; i < 4; ++i) {
    if ((a.word(i) & bits[i]) != (b.word(i) & bits[i])) return false;
  }
  return a.font_ref() == b.font_ref() && a.inherited_extra_ref() == b.inherited_extra_ref() &&
         a.paint_ref() == b.paint_ref();
}

MatchedStyleCacheInfo LookUpMatchedStyleCache(MatchedStyleCache* cache, StyleResolutionState& state,
                                              const MatchedDeclarationList& list) {
  MatchedStyleCacheInfo info;
  if (cache == nullptr || !list.is_cacheable()) return info;
  // The hash is kept even when no usable entry is found: ApplyMatchedDeclarations needs it to
  // store the finished style, and reads 0 as a list that must not be stored.
  info.hash = list.Hash();
  const MatchedStyleCacheEntry* entry = cache->Find(info.hash, *state.style(), list);
  if (entry == nullptr || !MatchedStyleCache::IsCacheable(state)) return info;
  info.entry = entry;
  ComputedStyle* style = state.style();
  style->CopyNonInheritedFrom(*entry->style, InheritedWordBits());
  // At a shadow boundary, or for a slotted element that took its own parent's editability, the
  // inherited part differs from a plain inheritance of the parent's: only the non-inherited part
  // is reused.
  const Element* element = state.element();
  const bool boundary = element != nullptr && HasShadowRootParent(*element);
  const bool own_editability = state.context().distributed && EditabilityKindOf(*style) != 0;
  if (state.parent_style() != nullptr && !boundary && !own_editability &&
      InheritedPartsEqual(*state.parent_style(), *entry->parent_style)) {
    // The link state belongs to this element, not to the one the cached style was made for, so it
    // is saved around the copy of the inherited part.
    uint32_t link_state = style->LinkState();
    style->InheritFrom(*entry->style, InheritedWordBits());
    style->SetLinkState(link_state);
    state.UpdateFont();
    info.full_hit = true;
  }
  info.hit = true;
  return info;
}

// Custom properties over the author entries, normal then important, then their references
// resolved against the whole set; once more when named property sets brought further custom
// properties in.
void ApplyCustomPropertyPasses(Cascade& cascade, StyleResolutionState& state,
                               const MatchedDeclarationList& list, bool inherited_only,
                               bool with_animations) {
  MatchedDeclarationRange author = list.AuthorRange();
  const StyleAnimationHooks* hooks = with_animations ? CurrentStyleAnimationHooks() : nullptr;
  // The order inside matters: important values overwrite normal ones, and references resolve last,
  // against the final set. The first call records, which lets the important walk be skipped when
  // it has nothing to do.
  auto apply_custom = [&] {
    cascade.ApplyDeclarationRange(list, author, Group::kCustom, false, inherited_only, true);
    cascade.ApplyDeclarationRange(list, author, Group::kCustom, true, inherited_only, false);
    // Animated custom properties go over the declared ones before references resolve.
    if (hooks != nullptr) hooks->apply_animated_custom_properties(state);
    ResolveCustomPropertyReferences(state);
  };
  DropNonInheritedRegisteredProperties(state);
  apply_custom();
  // The blocks stay in the state, so the count grows only when new ones were parsed. If this
  // function runs again for animated custom properties, blocks parsed earlier are already expanded
  // by the first apply_custom.
  size_t before = state.named_property_sets().size();
  CollectNamedPropertySets(state, list, author);
  if (state.named_property_sets().size() != before) apply_custom();
}

// Whether the style resolved for the animating element (an element, or a pseudo-element's node)
// must build an animation update: it lists animations or transitions, or the element's record
// holds something that animates. A pseudo style resolved without its node animates nothing.
bool NeedsAnimationUpdate(const StyleResolutionState& state) {
  Element* element = state.animating_element();
  if (element == nullptr) return false;
  const ComputedStyle& style = *state.style();
  if (style.extra().animations || style.extra().transitions) return true;
  return element->HasAnimationRecord();
}

// The font and writing properties, the font, then every other property, with the default border
// and background snapshot taken between the default origin's declarations and the author's.
void ApplyPrioritizedDeclarations(Cascade& cascade, StyleResolutionState& state,
                                  const MatchedDeclarationList& list,
                                  const MatchedStyleCacheInfo& info) {
  // A local copy, because a different zoom or font can turn it off part-way through.
  bool inherited_only = info.hit && !info.full_hit;
  MatchedDeclarationRange all{0, list.size()};
  MatchedDeclarationRange defaults = list.DefaultRange();
  MatchedDeclarationRange author = list.AuthorRange();
  uint32_t scopes = list.AuthorScopeCount();
  cascade.ApplyDeclarationRange(list, all, Group::kHigh, false, inherited_only, true);
  // Counts down without wrapping the unsigned index: three scopes give 2, 1, 0, and none gives no
  // pass. Scope 0 is applied last, so its important declarations win over those of the other
  // scopes.
  for (uint32_t s = scopes; s-- > 0;) {
    cascade.ApplyDeclarationRange(list, list.AuthorScope(s), Group::kHigh, true, inherited_only,
                                  false);
  }
  cascade.ApplyDeclarationRange(list, defaults, Group::kHigh, true, inherited_only, false);
  // The copied non-inherited values were computed under the cached style's zoom. If that was 1 and
  // this style has 2, they can't be kept, so the last group is applied in full.
  if (info.entry != nullptr &&
      info.entry->style->EffectiveZoom() != state.style()->EffectiveZoom()) {
    state.font_assembler().RaiseFlag(FontAssembler::kZoomChanged);
    inherited_only = false;
  }
  state.UpdateFont();
  // Compared only after UpdateFont, when the description is final. Lengths in font-relative units,
  // such as em, would otherwise keep the size they had under the cached style's font.
  if (info.entry != nullptr &&
      !(info.entry->style->FontDescription() == state.style()->FontDescription())) {
    inherited_only = false;
  }
  ComputeRegisteredCustomPropertyValues(state);
  cascade.ApplyDeclarationRange(list, defaults, Group::kLow, false, inherited_only, true);
  SnapshotDefaultBorderAndBackground(state);
  cascade.ApplyDeclarationRange(list, author, Group::kLow, false, inherited_only, true);
  for (uint32_t s = scopes; s-- > 0;) {
    cascade.ApplyDeclarationRange(list, list.AuthorScope(s), Group::kLow, true, inherited_only,
                                  false);
  }
  cascade.ApplyDeclarationRange(list, defaults, Group::kLow, true, inherited_only, false);
  ComputedStyle* style = state.style();
  // An inherited-only run skipped the declarations this comparison is about. A control whose
  // appearance was not yet set when the snapshot was taken has no snapshot, and both flags become
  // false.
  if (AppearanceKind(*style) != 0 && !inherited_only) {
    SetExtraFlag(style, kHasAuthorBackgroundFlag, BackgroundDiffersFromDefault(state));
    const auto* snapshot = state.border_and_background_snapshot();
    SetExtraFlag(style, kHasAuthorBorderFlag,
                 snapshot != nullptr && !BorderDataEquals(snapshot->border, style->box().edges));
  }
}

}  // namespace

bool BorderRadiiEqual(const runtime_base::EdgeSet& a, const runtime_base::EdgeSet& b) {
  for (int i = 0; i < 4; ++i) {
    if (!(a.corners[i] == b.corners[i])) return false;
  }
  return true;
}

bool BorderDataEquals(const runtime_base::EdgeSet& a, const runtime_base::EdgeSet& b) {
  for (int i = 0; i < 4; ++i) {
    if (a.edges[i].color != b.edges[i].color) return false;
    // The top bit of the edge word is left out of the comparison.
    if ((a.edges[i].word & 0x7FFFFFFF) != (b.edges[i].word & 0x7FFFFFFF)) return false;
  }
  // The same image object, or none on both sides, passes at once; otherwise both must exist and
  // have equal contents.
  if (a.image.get() != b.image.get()) {
    if (!a.image || !b.image || !(*a.image == *b.image)) return false;
  }
  return BorderRadiiEqual(a, b);
}

runtime_base::EdgeSet CopyBorderData(const runtime_base::EdgeSet& border) { return border; }

void SnapshotDefaultBorderAndBackground(StyleResolutionState& state) {
  const ComputedStyle& style = *state.style();
  // Reads the appearance as it stands at the call, so the default origin's declarations must
  // already be applied and the author's last-group ones not yet.
  if (AppearanceKind(style) == 0) return;
  auto snapshot = std::unique_ptr<StyleResolutionState::DefaultBorderAndBackground>(
      new StyleResolutionState::DefaultBorderAndBackground{
          CopyBorderData(style.box().edges), runtime_base::LayerRecord(style.layers().first),
          style.layers().color});
  state.SetBorderAndBackgroundSnapshot(std::move(snapshot));
}

bool BackgroundDiffersFromDefault(const StyleResolutionState& state) {
  const auto* snapshot = state.border_and_background_snapshot();
  if (snapshot == nullptr) return false;
  // The repeat values take no part: controls keep their own.
  constexpr uint32_t kRepeatBits = 0x3Fu << 6;
  // Works on copies, since the masking below must change neither the snapshot nor the style.
  runtime_base::LayerRecord before(snapshot->layers);
  runtime_base::LayerRecord after(state.style()->layers().first);
  constexpr uint16_t kRepeatSet = runtime_base::LayerFieldBit(runtime_base::LayerField::kRepeatX) |
                                  runtime_base::LayerFieldBit(runtime_base::LayerField::kRepeatY);
  // Bits 6 to 11 are cleared and then given the same fixed value in both copies, so they compare
  // equal whatever they held.
  before.bits = (before.bits & ~kRepeatBits) | (1u << 6) | (1u << 9);
  after.bits = (after.bits & ~kRepeatBits) | (1u << 6) | (1u << 9);
  // The "is set" marks go too, or a page that merely declared a repeat value would count as having
  // its own background.
  before.is_set &= static_cast<uint16_t>(~kRepeatSet);
  after.is_set &= static_cast<uint16_t>(~kRepeatSet);
  if (!(before == after)) return true;
  const runtime_base::StyleColor& a = snapshot->background_color;
  const runtime_base::StyleColor& b = state.style()->layers().color;
  return !(a == b);
}

CascadeCacheUse ApplyMatchedDeclarations(MatchedStyleCache* cache, StyleResolutionState& state,
                                         const MatchedDeclarationList& list) {
  MatchedStyleCacheInfo info = LookUpMatchedStyleCache(cache, state, list);
  DeclaredFlags declared;
  Cascade cascade(state, &declared);
  bool inherited_only = info.hit && !info.full_hit;
  MatchedDeclarationRange all{0, list.size()};
  // A full hit already holds the results of these passes. Otherwise they must run before the
  // animation test below, which reads the animation and transition lists they fill in.
  if (!info.full_hit) {
    ApplyCustomPropertyPasses(cascade, state, list, inherited_only, false);
    cascade.ApplyDeclarationRange(list, all, Group::kFirst, false, inherited_only, true);
    cascade.ApplyDeclarationRange(list, all, Group::kFirst, true, inherited_only, false);
  }
  // The animation and transition lists are known now: the update of the element's style-driven
  // animations is built, and animated custom properties send the style through the whole cascade
  // again with them.
  const StyleAnimationHooks* hooks = CurrentStyleAnimationHooks();
  if (hooks != nullptr && NeedsAnimationUpdate(state)) {
    hooks->build_animation_update(state, state.animating_element());
    if (state.animating_custom_properties()) {
      // The cached values were made without the animated custom properties, so none may be relied
      // on: the hit is withdrawn, which also forces the remaining groups to be applied in full.
      info.hit = false;
      info.full_hit = false;
      inherited_only = false;
      ApplyCustomPropertyPasses(cascade, state, list, false, true);
    }
  }
  if (info.full_hit) return CascadeCacheUse::kFullHit;
  ApplyPrioritizedDeclarations(cascade, state, list, info);
  // The images that survived the cascade load now, so that a stored style holds them.
  LoadPendingResources(state);
  // Tests the hit and not inherited_only, so a run that a changed zoom or font turned into a full
  // application is reported this way too, and is not stored.
  if (info.hit) return CascadeCacheUse::kInheritedOnly;
  // Stores only after a lookup that gave no entry. Cacheability is asked again because the cascade
  // has changed the state since then. Styles with animated custom properties stay out, as their
  // values hold for one moment of the animation.
  if (cache != nullptr && !state.animating_custom_properties() && info.entry == nullptr &&
      info.hash != 0 && MatchedStyleCache::IsCacheable(state)) {
    cache->Add(*state.style(), *state.parent_style(), info.hash, list);
    return CascadeCacheUse::kStored;
  }
  return CascadeCacheUse::kNone;
}

// Each walk records, so none depends on an earlier one to set its flag. Important declarations are
// marked but dropped by the importance test in ApplyDeclarations.
void ApplyPageDeclarations(StyleResolutionState& state, const MatchedDeclarationList& list) {
  DeclaredFlags declared;
  Cascade cascade(state, &declared);
  MatchedDeclarationRange all{0, list.size()};
  cascade.ApplyDeclarationRange(list, all, Group::kFirst, false, false, true);
  cascade.ApplyDeclarationRange(list, all, Group::kHigh, false, false, true);
  state.UpdateFont();
  cascade.ApplyDeclarationRange(list, all, Group::kLow, false, false, true);
  LoadPendingResources(state);
}

}  // namespace engine
