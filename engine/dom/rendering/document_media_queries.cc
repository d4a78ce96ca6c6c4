// What a change of a media value (the viewport's size, the device's) does to a document: the
// style that depends on media queries is recalculated, and the document's media query lists
// evaluate again, with the next style update when one is due (so they see the new styles).

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"

namespace engine {

void Document::MediaQueryAffectingValueChanged() {
  DomStyleHooks& style = *DomServices::Current().style;
  // An inactive master document keeps its scopes as they are: it is not restyled again. A
  // document loaded as an import still follows its master's viewport.
  bool loaded_as_import = imports_master_ != nullptr && imports_master_ != this;
  if (style_engine_ != nullptr && (IsActive() || loaded_as_import)) {
    style.MediaQueryAffectingValueChanged(style_engine_);
  }
  if (NeedsLayoutTreeUpdate()) {
    media_queries_changed_ = true;
    return;
  }
  if (style_engine_ != nullptr) style.EvaluateMediaQueryLists(style_engine_);
}

}  // namespace engine
