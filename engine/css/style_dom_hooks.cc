#include "engine/css/style_dom_hooks.h"

#include "base/check/check.h"
#include "engine/css/property_predicates.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/document.h"
#include "engine/dom/dom_services.h"
#include "engine/dom/node_flags.h"

namespace engine {

void StyleDomHooks::RetainStyle(ComputedStyle*) {
  KILN_CHECK(false, "a computed style reached the node tree before style resolution");
}

void StyleDomHooks::ReleaseStyle(ComputedStyle*) {
  KILN_CHECK(false, "a computed style reached the node tree before style resolution");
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

void InstallStyleDomHooks() {
  // The enabled-property set is taken from the switches now, before any worker parses style.
  EnabledPropertySet::Build();
  DomServices::Current().style = GetStyleDomHooks();
}

}  // namespace engine
