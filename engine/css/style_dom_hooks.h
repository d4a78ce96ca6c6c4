// StyleDomHooks: the style layer's answers to what the node tree asks of it (DomStyleHooks):
// each document gets a StyleEngineState, whose sheet bookkeeping says when style work is pending
// and which the document's style update brings up to date.
//
//   engine::InstallStyleDomHooks();                   // once per thread, at start-up
//   engine::ScopedDomServices scope({.style = engine::GetStyleDomHooks()});   // tests
//
// The computed-style members (retaining, comparing, the document's style) belong to style
// resolution; until it installs its own they answer as the inert hooks do (no style reaches the
// tree). Main thread.

#ifndef ENGINE_CSS_STYLE_DOM_HOOKS_H_
#define ENGINE_CSS_STYLE_DOM_HOOKS_H_

#include "engine/dom/dom_style_hooks.h"

namespace engine {

class StyleDomHooks : public DomStyleHooks {
 public:
  void RetainStyle(ComputedStyle* style) override;
  void ReleaseStyle(ComputedStyle* style) override;
  bool StylesDiffer(const ComputedStyle* a, const ComputedStyle* b) override { return a != b; }
  StyleEngineState* CreateStyleEngineState(Document& document) override;
  void TraceStyleEngineState(const StyleEngineState* state, GcTracer* tracer) override;
  void DetachStyleEngineState(StyleEngineState* state) override;
  bool HasPendingStyleWork(StyleEngineState* state) override;
  bool HasPendingScriptBlockingSheets(StyleEngineState* state) override;
  bool IgnoresPendingSheets(StyleEngineState* state) override;
  void SetIgnoresPendingSheets(StyleEngineState* state, bool ignore) override;
  void MarkAllScopesDirty(StyleEngineState* state) override;
  uint32_t ResolvedStyleCount(StyleEngineState* state) override;
  void PrepareForStyleUpdate(Document& document) override {}
  void UpdateActiveStyle(StyleEngineState* state) override;
  void InvalidateStyle(StyleEngineState* state, Document& document) override;
  void ProcessPendingInvalidations(StyleEngineState* state) override;
  ComputedStyle* StyleForDocument(Document& document) override { return nullptr; }
  void ClearResolverRecalcCache(StyleEngineState* state) override {}
  bool TimelineNeedsAnimationUpdate(Document& document) override { return false; }
};

// The calling thread's hooks, and their installation into the thread's DomServices.
StyleDomHooks* GetStyleDomHooks();
void InstallStyleDomHooks();

}  // namespace engine

#endif  // ENGINE_CSS_STYLE_DOM_HOOKS_H_
