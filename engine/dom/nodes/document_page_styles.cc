// The styles of printed pages: a page's own style from the page rules, and what it changes in
// the page setup (the page box's visibility, its size and its margins). Also the table of styles
// computed during one recalculation.

#include <utility>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/style/style_length.h"

namespace engine {

// Distribution is brought up to date before the style is resolved. The result may be null;
// otherwise the caller must release it.
ComputedStyle* Document::StyleForPage(int32_t page_index) {
  UpdateDistribution();
  return DomServices::Current().style->ResolvePageStyle(*this, page_index);
}

bool Document::IsPageBoxVisible(int32_t page_index) {
  DomStyleHooks& style = *DomServices::Current().style;
  ComputedStyle* page = StyleForPage(page_index);
  // Visibility is read before the release, which may free the style.
  bool visible = style.VisibilityOf(page) != 1;
  if (page != nullptr) style.ReleaseStyle(page);
  return visible;
}

// Width, height and margins are in-out: the caller fills in its defaults, and whatever the page
// style does not set stays as it was.
void Document::PageSizeAndMargins(int32_t page_index, double* width, double* height,
                                  int32_t* margin_top, int32_t* margin_right,
                                  int32_t* margin_bottom, int32_t* margin_left) {
  ComputedStyle* page = StyleForPage(page_index);
  if (page == nullptr) return;
  const runtime_base::ExtraData& extra = page->extra();
  switch (extra.page_size_type) {
    case 1:  // landscape: wider than tall
      // Swaps only when the orientation is wrong: 600 by 800 becomes 800 by 600, and 800 by 600
      // stays.
      if (*width < *height) std::swap(*width, *height);
      break;
    case 2:  // portrait: taller than wide
      if (*width > *height) std::swap(*width, *height);
      break;
    case 3:
      *width = extra.page_width;
      *height = extra.page_height;
      break;
    default:
      break;
  }
  const runtime_base::Length* margins = page->box().margins;
  auto resolve = [&](int side, int32_t* margin) {
    // An auto margin keeps the caller's value.
    if (margins[side].IsAuto()) return;
    *margin = static_cast<int32_t>(
        runtime_base::ResolveLengthFloat(margins[side], static_cast<float>(*width)));
  };
  // All four margins, top and bottom included, resolve against the width, and only after the
  // switch has settled it. Fractions are cut off by the cast.
  resolve(runtime_base::kTopSide, margin_top);
  resolve(runtime_base::kRightSide, margin_right);
  resolve(runtime_base::kBottomSide, margin_bottom);
  resolve(runtime_base::kLeftSide, margin_left);
  DomServices::Current().style->ReleaseStyle(page);
}

void Document::StoreRecalcStyle(Element& element, ComputedStyle* style) {
  // Retained before the old entry is released: if the same style is stored again and the table
  // held its last reference, the other order would free it.
  if (style != nullptr) style->Retain();
  auto [it, inserted] = recalc_styles_.emplace(&element, style);
  if (inserted) return;
  if (it->second != nullptr) ComputedStyle::Release(it->second);
  it->second = style;
}

// The style is lent without a new reference. Null means either no entry or an entry stored as
// null.
ComputedStyle* Document::StoredRecalcStyle(const Element& element) const {
  auto it = recalc_styles_.find(&element);
  return it != recalc_styles_.end() ? it->second : nullptr;
}

void Document::ClearRecalcStyles() {
  // The entries are moved out first, so the member table is already empty while the styles are
  // released.
  std::map<const Element*, ComputedStyle*> styles = std::move(recalc_styles_);
  recalc_styles_.clear();
  for (auto& [element, style] : styles) {
    if (style != nullptr) ComputedStyle::Release(style);
  }
}

}  // namespace engine
