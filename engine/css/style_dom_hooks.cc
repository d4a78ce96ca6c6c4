#include "engine/css/style_dom_hooks.h"

#include "base/check/check.h"
#include "engine/css/computed/computed_style_difference.h"
#include "engine/css/property_predicates.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/resolver/style_flags.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/document.h"
#include "engine/dom/dom_services.h"
#include "engine/dom/element.h"
#include "engine/dom/node_flags.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

StyleResolutionEngine* CreateResolutionEngine(Document& document) {
  return new StyleResolutionEngine(&document);
}

// The state drops its engine right after this (sheets changed, or the document detaches).
void DropResolutionEngine(StyleResolutionEngine* engine) { delete engine; }

void TraceResolutionEngine(const StyleResolutionEngine* engine, GcTracer* tracer) {
  engine->Trace(tracer);
}

const StyleResolutionEngineHooks kResolutionEngineHooks = {
    .create = &CreateResolutionEngine,
    .clear_matched_style_cache = &DropResolutionEngine,
    .trace = &TraceResolutionEngine};

StyleResolutionEngine* ResolutionEngineOf(Document& document) {
  StyleEngineState* state = document.style_engine();
  return state != nullptr ? state->resolution_engine() : nullptr;
}

}  // namespace

void StyleDomHooks::RetainStyle(ComputedStyle* style) {
  if (style != nullptr) style->Retain();
}

void StyleDomHooks::ReleaseStyle(ComputedStyle* style) {
  if (style != nullptr) ComputedStyle::Release(style);
}

bool StyleDomHooks::StylesDiffer(const ComputedStyle* a, const ComputedStyle* b) {
  if (a == nullptr || b == nullptr) return a != b;
  return ComputeStyleChange(a, b) != kStyleChangeNone;
}

ComputedStyle* StyleDomHooks::StyleForDocument(Document& document) {
  StyleEngineState* state = document.style_engine();
  StyleResolutionEngine* engine = state != nullptr ? state->EnsureStyleResolutionEngine() : nullptr;
  return engine != nullptr ? engine->CreateDocumentStyle() : nullptr;
}

int32_t StyleDomHooks::DisplayOf(const ComputedStyle* style) {
  return style != nullptr ? static_cast<int32_t>(style->BoxKind()) : 0;
}

ComputedStyle* StyleDomHooks::ResolveStyleFor(Element& element, ComputedStyle* parent_style) {
  Document* document = element.document();
  StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr;
  if (state == nullptr) return nullptr;
  StyleResolutionEngine* engine = state->EnsureStyleResolutionEngine();
  if (engine == nullptr) return nullptr;
  MatchedDeclarationList list;
  // FIXME: the walk keeps an ancestor filter for fast rejection once it pushes and pops one.
  DeclarationCollector collector(element, nullptr, &list);
  CollectAllDeclarations(state, engine->InlineStyleFor(element), &collector);
  StyleResolveOptions options;
  options.ready_to_render = !state->HasRenderBlockingSheets();
  options.has_layout_object = element.GetLayoutNode() != nullptr;
  Element* root = document->documentElement();
  if (root != nullptr && root != &element)
    options.root_element_style = root->CurrentComputedStyle();
  ++state->element_style_count;
  return engine->ResolveElementStyle(&element, list, parent_style, options);
}

int32_t StyleDomHooks::PseudoKindOfStyle(const ComputedStyle* style) {
  return style != nullptr ? static_cast<int32_t>(PseudoKindOf(*style)) : 0;
}

void StyleDomHooks::SetPseudoKindOfStyle(ComputedStyle* style, int32_t kind) {
  SetPseudoKind(style, static_cast<uint32_t>(kind));
}

ComputedStyle* StyleDomHooks::CachedPseudoStyleOf(const ComputedStyle* style, int32_t kind) {
  const runtime_base::DerivedStyleList* derived = style != nullptr ? style->derived_styles() : nullptr;
  if (derived == nullptr) return nullptr;
  for (uint32_t i = 0; i < derived->size(); ++i) {
    ComputedStyle* entry = derived->at(i);
    if (entry != nullptr && static_cast<int32_t>(PseudoKindOf(*entry)) == kind) return entry;
  }
  return nullptr;
}

void StyleDomHooks::AddCachedPseudoStyle(ComputedStyle* style, ComputedStyle* pseudo_style) {
  style->EnsureDerivedStyles()->Append(pseudo_style);
}

void StyleDomHooks::RemoveCachedPseudoStyle(ComputedStyle* style, int32_t kind) {
  runtime_base::DerivedStyleList* derived = style->EnsureDerivedStyles();
  for (uint32_t i = 0; i < derived->size(); ++i) {
    ComputedStyle* entry = derived->at(i);
    if (entry != nullptr && static_cast<int32_t>(PseudoKindOf(*entry)) == kind) {
      derived->RemoveAt(i);
      return;
    }
  }
}

int32_t StyleDomHooks::CompareStyles(const ComputedStyle* old_style,
                                     const ComputedStyle* new_style) {
  return static_cast<int32_t>(ComputeStyleChange(old_style, new_style));
}

void StyleDomHooks::OfferSharingCandidate(Element& element) {
  Document* document = element.document();
  if (document == nullptr) return;
  if (StyleResolutionEngine* engine = ResolutionEngineOf(*document)) {
    engine->AddSharingCandidate(&element);
  }
}

void StyleDomHooks::SetSharingDepth(Document& document, uint32_t depth) {
  if (StyleResolutionEngine* engine = ResolutionEngineOf(document)) engine->SetSharingDepth(depth);
}

void StyleDomHooks::CountRecalculatedStyle(Document& document, bool changed) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr) return;
  if (changed) {
    ++state->styles_changed;
  } else {
    ++state->styles_unchanged;
  }
}

StyleEngineState* StyleDomHooks::CreateStyleEngineState(Document& document) {
  return StyleEngineState::Construct(document);
}

void StyleDomHooks::TraceStyleEngineState(const StyleEngineState* state, GcTracer* tracer) {
  tracer->TraceMember(state);
}

void StyleDomHooks::DetachStyleEngineState(StyleEngineState* state) {
  if (state != nullptr) state->Detach();
}

bool StyleDomHooks::HasPendingStyleWork(StyleEngineState* state) {
  return state != nullptr && state->HasPendingStyleWork();
}

bool StyleDomHooks::HasPendingScriptBlockingSheets(StyleEngineState* state) {
  return state != nullptr && state->pending_sheets() > 0;
}

bool StyleDomHooks::IgnoresPendingSheets(StyleEngineState* state) {
  return state != nullptr && state->ignore_pending_sheets();
}

void StyleDomHooks::SetIgnoresPendingSheets(StyleEngineState* state, bool ignore) {
  if (state != nullptr) state->set_ignore_pending_sheets(ignore);
}

void StyleDomHooks::MarkAllScopesDirty(StyleEngineState* state) {
  if (state != nullptr) state->MarkAllScopesDirty();
}

uint32_t StyleDomHooks::ResolvedStyleCount(StyleEngineState* state) {
  return state == nullptr ? 0 : static_cast<uint32_t>(state->element_style_count);
}

void StyleDomHooks::UpdateActiveStyle(StyleEngineState* state) {
  if (state != nullptr) state->UpdateActiveStyle();
}

void StyleDomHooks::InvalidateStyle(StyleEngineState* state, Document& document) {
  // Invalidation stays coarse (changes mark whole subtrees), so no targeted invalidation is ever
  // scheduled; the marks are only cleared.
  // FIXME: invalidation sets schedule and apply targeted invalidations once they exist.
  document.ClearFlag(kNodeNeedsStyleInvalidation | kNodeChildNeedsStyleInvalidation);
}

void StyleDomHooks::ProcessPendingInvalidations(StyleEngineState* state) {
  if (state != nullptr) state->EnsureStyleResolutionEngine();
}

StyleDomHooks* GetStyleDomHooks() {
  static thread_local StyleDomHooks hooks;
  return &hooks;
}

void InstallStyleResolutionEngineHooks() { SetStyleResolutionEngineHooks(&kResolutionEngineHooks); }

void InstallStyleDomHooks() {
  // The enabled-property set is taken from the switches now, before any worker parses style.
  EnabledPropertySet::Build();
  InstallStyleResolutionEngineHooks();
  DomServices::Current().style = GetStyleDomHooks();
}

void UninstallStyleDomHooks() {
  DomServices::Current().style = DomServices::Inert().style;
  SetStyleResolutionEngineHooks(nullptr);
}

}  // namespace engine
