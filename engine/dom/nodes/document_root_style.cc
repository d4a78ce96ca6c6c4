// The viewport's share of the root element's and the body's computed styles: writing mode and
// direction, background, overflow with the column gap and snap destination reach the layout view's
// style during each recalculation.

#include <new>

#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/style/style_layer_images.h"
#include "runtime_base/style/style_length.h"

namespace engine {
namespace {

constexpr int32_t kOverflowVisible = 0;
constexpr int32_t kOverflowAuto = 3;

bool IsHtmlElementNamed(const Element* element, const char* name) {
  return element != nullptr && element->IsHtmlElement() &&
         element->localName().string().EqualsCString(name);
}

// The background colour as painted: a style inside a visited link shows the visited colour with
// the unvisited colour's alpha.
uint32_t VisitedDependentBackgroundColor(const ComputedStyle& style) {
  uint32_t current = style.font().color;
  uint32_t unvisited = style.layers().color.Resolve(current);
  if (!style.UsesVisitedColors()) return unvisited;
  uint32_t visited = style.extra().visited_colors[runtime_base::kVisitedBackgroundColor].Resolve(
      style.font().visited_color);
  return (visited & 0x00FFFFFF) | (unvisited & 0xFF000000);
}

// The overflow source's values the viewport scrolls and pages with besides its overflow: the
// column gap (with its normal flag), which paged overflow lays pages apart by, and the snap
// destination of the older scroll snapping.
struct ViewportScrollValues {
  float column_gap = 0;
  bool column_gap_normal = true;
  runtime_base::LengthPair snap_destination;

  explicit ViewportScrollValues(const ComputedStyle& style)
      : column_gap(style.extra().columns->gap),
        column_gap_normal((style.extra().columns->flags & kColumnGapNormalFlag) != 0),
        snap_destination(style.extra().scroll_snap_destination) {}
  bool operator==(const ViewportScrollValues& other) const = default;

  void ApplyTo(ComputedStyle* style) const {
    runtime_base::ExtraData* extra = style->MutableExtra();
    runtime_base::ColumnData* columns = runtime_base::ColumnData::MutableAccess(&extra->columns);
    columns->gap = column_gap;
    columns->flags = column_gap_normal ? columns->flags | kColumnGapNormalFlag
                                       : columns->flags & ~kColumnGapNormalFlag;
    extra->scroll_snap_destination = snap_destination;
  }

  static constexpr uint32_t kColumnGapNormalFlag = 0x4;
};

// The layers the viewport paints: the source's, each scrolling with the viewport.
runtime_base::LayerRecord ViewportLayers(const runtime_base::LayerRecord& source) {
  runtime_base::LayerRecord copy(source);
  for (runtime_base::LayerRecord* layer = &copy; layer != nullptr; layer = layer->next()) {
    layer->bits = (layer->bits & ~0xCu) | (1u << 30);
    if ((layer->bits & 0x3u) == 0) layer->bits = (layer->bits & ~0x2u) | 0x1u | (1u << 29);
  }
  return copy;
}

}  // namespace

bool Document::HasBackground(const ComputedStyle& style) {
  if (VisitedDependentBackgroundColor(style) >= 0x1000000) return true;
  return runtime_base::ScopeChainHasEntry(&style.layers().first);
}

Element* Document::ViewportDefiningElement(const ComputedStyle* root_style) const {
  Element* root = document_element_;
  if (root == nullptr) return nullptr;
  if (root_style == nullptr) root_style = root->CurrentComputedStyle();
  if (root_style == nullptr) return nullptr;
  Element* body = Body();
  if (body != nullptr && IsHtmlElementNamed(root, "html") &&
      DomServices::Current().style->OverflowOf(root_style, false) == kOverflowVisible) {
    return body;
  }
  return root;
}

void Document::PropagateStyleToViewport(int32_t change) {
  if (document_element_ == nullptr || layout_view_ == nullptr) return;
  DomServices& services = DomServices::Current();
  // The walk that runs before this step resolved the styles; an element the walk left without
  // one (no box, nothing kept) gives nothing to take.
  ComputedStyle* root_style = document_element_->CurrentComputedStyle();
  if (root_style == nullptr) return;
  ComputedStyle* view_style = services.layout->LayoutViewStyle(layout_view_);
  if (view_style == nullptr) return;
  Element* body = Body();
  const ComputedStyle* body_style = body != nullptr ? body->CurrentComputedStyle() : nullptr;

  const ComputedStyle& mode_source = body_style != nullptr ? *body_style : *root_style;
  uint32_t writing_mode = mode_source.GetWritingMode();
  bool right_to_left = mode_source.IsRightToLeft();

  const ComputedStyle* background_source = root_style;
  if (IsHtmlElementNamed(document_element_, "html") && IsHtmlElementNamed(body, "body") &&
      body_style != nullptr && !HasBackground(*root_style)) {
    background_source = body_style;
  }
  runtime_base::StyleColor background_color =
      runtime_base::StyleColor::FromArgb(VisitedDependentBackgroundColor(*background_source));
  runtime_base::LayerRecord layers = ViewportLayers(background_source->layers().first);

  const ComputedStyle* overflow_source = root_style;
  if (ViewportDefiningElement(root_style) == body && body_style != nullptr) {
    overflow_source = body_style;
  } else if (body_style != nullptr &&
             services.style->OverflowOf(body_style, false) != kOverflowVisible) {
    // The body's own overflow is not the viewport's here.
    CountFeatureUse(kBodyOverflowNotPropagatedFeature);
  }
  int32_t overflow_x = services.style->OverflowOf(overflow_source, false);
  int32_t overflow_y = services.style->OverflowOf(overflow_source, true);
  if (overflow_x == kOverflowVisible) overflow_x = kOverflowAuto;
  if (overflow_y == kOverflowVisible) overflow_y = kOverflowAuto;

  const ViewportScrollValues scroll_values(*overflow_source);

  (void)change;
  if (view_style->GetWritingMode() == writing_mode &&
      view_style->IsRightToLeft() == right_to_left &&
      view_style->layers().color == background_color && view_style->layers().first == layers &&
      services.style->OverflowOf(view_style, false) == overflow_x &&
      services.style->OverflowOf(view_style, true) == overflow_y &&
      ViewportScrollValues(*view_style) == scroll_values) {
    return;
  }
  ComputedStyle* updated = runtime_base::ComputedStyle::CreateCopy(*view_style);
  updated->SetWritingMode(writing_mode);
  updated->SetRightToLeft(right_to_left);
  runtime_base::LayerData* updated_layers = updated->MutableLayers();
  updated_layers->color = background_color;
  updated_layers->first.~LayerRecord();
  new (&updated_layers->first) runtime_base::LayerRecord(layers);
  services.style->SetOverflowOf(updated, false, overflow_x);
  services.style->SetOverflowOf(updated, true, overflow_y);
  scroll_values.ApplyTo(updated);
  services.layout->SetLayoutViewStyle(layout_view_, updated);
  runtime_base::ComputedStyle::Release(updated);
  ++viewport_style_updates_;
}

}  // namespace engine
