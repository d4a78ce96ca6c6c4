// Style queries a document answers outside the recalculation walk: an element's style resolved
// as though no sheet were pending, and whether a change of the root's font must restyle the
// elements below it.

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

ComputedStyle* Document::StyleForElementIgnoringPendingSheets(Element& element) {
  DomStyleHooks& style = *DomServices::Current().style;
  bool ignored = style.IgnoresPendingSheets(style_engine_);
  style.SetIgnoresPendingSheets(style_engine_, true);
  // A slot or insertion point that distributes nodes is styled without a parent.
  ComputedStyle* parent_style =
      element.IsActiveSlotOrInsertionPoint() ? nullptr : element.ParentComputedStyle();
  ComputedStyle* resolved = style.ResolveStyleFor(element, parent_style);
  style.SetIgnoresPendingSheets(style_engine_, ignored);
  return resolved;
}

bool Document::RootFontChangeNeedsRestyle(const ComputedStyle* old_root,
                                          const ComputedStyle* new_root, bool reattach) {
  DomStyleHooks& style = *DomServices::Current().style;
  if (new_root == nullptr || !style.UsesRootFontUnits(style_engine_)) return false;
  bool font_changed = reattach || old_root == nullptr ||
                      old_root->FontSize() != new_root->FontSize() ||
                      !(old_root->FontDescription() == new_root->FontDescription());
  if (!font_changed) return false;
  style.InvalidateRootFontDependentStyles(style_engine_);
  return true;
}

}  // namespace engine
