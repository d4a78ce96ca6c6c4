// DomServices: the per-thread record of the neighbours the node tree calls through its contract
// headers: the style engine, the layout engine, frames and views, editing, the HTML and
// vector-graphics element classes, the inspection probes, and the mutation observers and custom
// elements (the observers and custom folders above the node tree).
//
//   engine::DomServices& services = engine::DomServices::Current();
//   services.style->HasPendingStyleWork(state);
//
//   engine::ScopedDomServices scope({.frame = &test_frames});   // tests: for the scope only
//
// Each thread starts with the inert stand-ins (no style, no layout, no frame views, no editing
// record, generic elements, silent probes, no mutation observers, no custom-element reactions),
// which keep a frameless document in state 1 and turn every update entry point into a no-op, so
// the tree works as the DOM Standard describes it without the layers above. The higher layers
// install their implementations at start-up; what they install must outlive its use. Read and
// written on the thread whose tree it serves.

#ifndef ENGINE_DOM_HOOKS_DOM_SERVICES_H_
#define ENGINE_DOM_HOOKS_DOM_SERVICES_H_

#include "engine/dom/hooks/dom_custom_element_hooks.h"
#include "engine/dom/hooks/dom_editing_hooks.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_mutation_hooks.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_style_hooks.h"

namespace engine {

struct DomServices {
  DomStyleHooks* style = nullptr;
  DomLayoutHooks* layout = nullptr;
  DomFrameHooks* frame = nullptr;
  DomEditingHooks* editing = nullptr;
  DomHtmlHooks* html = nullptr;
  DomProbes* probes = nullptr;
  DomMutationHooks* mutations = nullptr;
  DomCustomElementHooks* custom_elements = nullptr;

  // The calling thread's record (the inert stand-ins until something is installed).
  static DomServices& Current();
  // The inert stand-ins, for restoring a default.
  static DomServices Inert();
};

namespace dom_services_internal {
// The record of each thread; constant-initialised, so it is reached with no first-use guard.
extern constinit thread_local DomServices t_services;
}  // namespace dom_services_internal

// Optimization: inline, as the record is read on every tree change.
inline DomServices& DomServices::Current() { return dom_services_internal::t_services; }

// Replaces the members given (non-null) for the scope, then restores the previous record.
class ScopedDomServices {
 public:
  explicit ScopedDomServices(const DomServices& replacements);
  ~ScopedDomServices();
  ScopedDomServices(const ScopedDomServices&) = delete;
  ScopedDomServices& operator=(const ScopedDomServices&) = delete;

 private:
  DomServices saved_;
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_SERVICES_H_
