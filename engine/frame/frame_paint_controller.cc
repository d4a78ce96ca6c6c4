#include "engine/frame/frame_paint_controller.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/css/values/gradient_image.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/control_paint_state.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/gradient_pixels.h"
#include "engine/layout/layout_node.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/image.h"
#include "gfx2d/picture.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/layout/background_geometry.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {
namespace {

// The document element's box (a child of the layout view) and, in it, the body element's box.
runtime_base::CanvasRoots CanvasRootsOf(const LayoutNode& layout_view) {
  runtime_base::CanvasRoots roots;
  for (LayoutNode* child = layout_view.FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    if (!IsDocumentElementBox(*child)) continue;
    roots.root_box = child;
    for (LayoutNode* inner = child->FirstChild(); inner != nullptr; inner = inner->NextSibling()) {
      if (IsBodyElementBox(*inner)) {
        roots.body_box = inner;
        break;
      }
    }
    break;
  }
  return roots;
}

// The view being painted, for the viewport units of the images painted in it.
const FrameView* g_painting_view = nullptr;

// A conic gradient's sweep starts upwards, the library's rightwards: it is turned a quarter
// back about its centre. It is drawn into pixels of its own first and placed as an image, as the
// library's conic fill is made in device space.
void PaintConicLayer(base::RefPtr<gfx2d::Shader> shader, const gfx2d::Rect& positioning_area,
                     const gfx2d::Rect& paint_area, gfx2d::Canvas* canvas) {
  const int32_t width = static_cast<int32_t>(std::ceil(paint_area.width()));
  const int32_t height = static_cast<int32_t>(std::ceil(paint_area.height()));
  gfx2d::Bitmap pixels;
  if (width <= 0 || height <= 0 ||
      !pixels.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height))) {
    return;
  }
  {
    gfx2d::RasterCanvas offscreen(&pixels);
    offscreen.Clear(0);
    FillConicGradientUpward(
        &offscreen, std::move(shader),
        {positioning_area.left - paint_area.left, positioning_area.top - paint_area.top},
        paint_area.width(), paint_area.height());
  }
  base::RefPtr<gfx2d::Image> image = gfx2d::Image::MakeFromBitmap(pixels);
  if (image == nullptr) return;
  canvas->DrawImageRect(
      image.get(),
      gfx2d::Rect::MakeXYWH(paint_area.left, paint_area.top, static_cast<float>(width),
                            static_cast<float>(height)),
      nullptr);
}

// Asks a document for a new frame when an image one of its layers waits for changes. Both are
// watched weakly: a watch whose document or content is gone, or that has fired, is dropped at the
// next paint (never while the content notifies).
class LayerImageArrivalWatch final : public StyleImageObserver {
 public:
  LayerImageArrivalWatch(Document* document, StyleImageContent* content)
      : document_(document), content_(content) {
    content->AddObserver(this);
  }
  ~LayerImageArrivalWatch() {
    if (StyleImageContent* content = content_.Get()) content->RemoveObserver(this);
  }
  void StyleImageChanged() override {
    fired_ = true;
    if (Document* document = document_.Get()) document->ScheduleFrameUpdate();
  }
  bool StyleImageWillRender() override { return document_.Get() != nullptr; }
  bool Watches(const Document* document, const StyleImageContent* content) const {
    return document_.Get() == document && content_.Get() == content;
  }
  bool Done() const { return fired_ || document_.Get() == nullptr || content_.Get() == nullptr; }

 private:
  GcWeakRootHandle<Document> document_;
  GcWeakRootHandle<StyleImageContent> content_;
  bool fired_ = false;
};

// The watches of this thread; kept to the end of the process, like the documents they serve.
std::vector<std::unique_ptr<LayerImageArrivalWatch>>& ArrivalWatches() {
  static thread_local auto* const watches =
      new std::vector<std::unique_ptr<LayerImageArrivalWatch>>();
  return *watches;
}

void WatchForArrival(Document& document, StyleImageContent* content) {
  std::vector<std::unique_ptr<LayerImageArrivalWatch>>& watches = ArrivalWatches();
  std::erase_if(watches, [](const auto& watch) { return watch->Done(); });
  for (const auto& watch : watches) {
    if (watch->Watches(&document, content)) return;
  }
  watches.push_back(std::make_unique<LayerImageArrivalWatch>(&document, content));
}

// Past this many tiles a layer is drawn as one repeating fill (without the gaps of spacing),
// so that a tiny image over a large box costs one draw.
constexpr double kMaxSeparateTiles = 16384;

// The tiles of `placed` that reach into `draw_area`, each given to `draw` (its rectangle).
// False, and nothing given, when there are more than kMaxSeparateTiles of them.
template <typename Draw>
bool ForEachTile(const runtime_base::LayerTile& placed, const gfx2d::Rect& draw_area, Draw draw) {
  const gfx2d::Rect& tile = placed.tile;
  const float step_x = tile.width() + placed.gap_x;
  const float step_y = tile.height() + placed.gap_y;
  // The first and last tile (column, row) that reach into the area.
  const float first_x = placed.repeat_x ? std::floor((draw_area.left - tile.left) / step_x) : 0;
  const float last_x = placed.repeat_x ? std::ceil((draw_area.right - tile.left) / step_x) : 0;
  const float first_y = placed.repeat_y ? std::floor((draw_area.top - tile.top) / step_y) : 0;
  const float last_y = placed.repeat_y ? std::ceil((draw_area.bottom - tile.top) / step_y) : 0;
  const double tiles =
      (static_cast<double>(last_x) - first_x + 1) * (static_cast<double>(last_y) - first_y + 1);
  if (tiles > kMaxSeparateTiles) return false;
  for (float row = first_y; row <= last_y; ++row) {
    for (float column = first_x; column <= last_x; ++column) {
      const gfx2d::Rect at = gfx2d::Rect::MakeXYWH(
          tile.left + column * step_x, tile.top + row * step_y, tile.width(), tile.height());
      if (at.right <= draw_area.left || at.left >= draw_area.right || at.bottom <= draw_area.top ||
          at.top >= draw_area.bottom) {
        continue;
      }
      draw(at);
    }
  }
  return true;
}

// Draws `image` into `tile` repeated as `placed` says, within `draw_area`: each tile that
// reaches into the area is drawn on its own, clipped to the area.
void DrawImageTiles(base::RefPtr<gfx2d::Image> image, const runtime_base::LayerTile& placed,
                    const gfx2d::Rect& draw_area, gfx2d::Canvas* canvas) {
  const gfx2d::Rect& tile = placed.tile;
  canvas->Save();
  canvas->ClipRect(draw_area);
  if (ForEachTile(placed, draw_area, [&](const gfx2d::Rect& at) {
        canvas->DrawImageRect(image.get(), at, nullptr);
      })) {
    canvas->Restore();
    return;
  }
  // One fill: the image repeats in its own space, scaled and moved onto the first tile.
  // FIXME: the raster backend's image fill can leave parts of such a fill out.
  const float scale_x = tile.width() / static_cast<float>(image->width());
  const float scale_y = tile.height() / static_cast<float>(image->height());
  canvas->Translate(tile.left, tile.top);
  canvas->Scale(scale_x, scale_y);
  gfx2d::Paint paint;
  paint.SetShader(gfx2d::Shader::MakeImage(std::move(image), gfx2d::TileMode::kRepeat,
                                           gfx2d::TileMode::kRepeat));
  canvas->DrawRect(gfx2d::Rect::MakeLTRB((draw_area.left - tile.left) / scale_x,
                                         (draw_area.top - tile.top) / scale_y,
                                         (draw_area.right - tile.left) / scale_x,
                                         (draw_area.bottom - tile.top) / scale_y),
                   paint);
  canvas->Restore();
}

// Draws a fetched layer image once its content has a decoded image: sized, placed and repeated
// as the layer says, within the paint area. Before the image is there the layer shows nothing,
// and the document is asked for a frame when it changes.
void PaintFetchedLayer(Document& document, const StyleImage& fetched,
                       const runtime_base::LayerRecord& layer, const gfx2d::Rect& positioning_area,
                       const gfx2d::Rect& paint_area, gfx2d::Canvas* canvas) {
  StyleImageContent* content = fetched.Content();
  if (content == nullptr) return;
  base::RefPtr<gfx2d::Image> decoded = content->DecodedImage();
  if (decoded == nullptr || decoded->width() <= 0 || decoded->height() <= 0) {
    if (content->LoadingState() == StyleImageContent::kLoading ||
        content->LoadingState() == StyleImageContent::kNotStarted) {
      WatchForArrival(document, content);
    }
    return;
  }
  const runtime_base::LayerTile placed =
      runtime_base::PlaceLayerImage(layer, positioning_area, static_cast<float>(decoded->width()),
                                    static_cast<float>(decoded->height()));
  if (placed.IsEmpty()) return;
  DrawImageTiles(std::move(decoded), placed, paint_area, canvas);
}

// The shader of `gradient` made for an image of `size`, its lengths resolved against the box's
// style, the root's and the painted view.
base::RefPtr<gfx2d::Shader> GradientShaderFor(Document& document,
                                              runtime_base::ComputedStyle* style,
                                              GradientStyleValue& gradient,
                                              const gfx2d::ISize& size) {
  const runtime_base::ComputedStyle* root_style = nullptr;
  if (document.documentElement() != nullptr) {
    root_style = document.documentElement()->CurrentComputedStyle();
  }
  ViewportSizeForUnits viewport;
  if (g_painting_view != nullptr) {
    viewport.width = static_cast<float>(g_painting_view->size().width);
    viewport.height = static_cast<float>(g_painting_view->size().height);
  }
  const LengthConversionData conversion = LengthConversionData::Init(
      style, root_style, g_painting_view != nullptr ? &viewport : nullptr, style->EffectiveZoom());
  const BoxGradientClient client(document, style);
  if (gradient.IsA(StyleValueClass::kLinearGradient)) {
    return CreateLinearGradient(gradient, conversion, size, client);
  }
  if (gradient.IsA(StyleValueClass::kRadialGradient)) {
    return CreateRadialGradient(gradient, conversion, size, client);
  }
  if (gradient.IsA(StyleValueClass::kConicGradient)) {
    return CreateConicGradient(gradient, conversion, size, client);
  }
  return nullptr;
}

// Asks for a frame when an operand of `fade` that is still loading arrives.
void WatchCrossFadeOperands(Document& document, const CrossFadeImageValue& fade) {
  for (StyleImageContent* content : {fade.from_content(), fade.to_content()}) {
    if (content != nullptr && (content->LoadingState() == StyleImageContent::kLoading ||
                               content->LoadingState() == StyleImageContent::kNotStarted)) {
      WatchForArrival(document, content);
    }
  }
}

// The blend of a cross-fade's two fetched images at `size` (CrossFadePixels); an operand still
// loading asks for a frame when it arrives.
base::RefPtr<gfx2d::Image> CrossFadeImageOf(Document& document, const CrossFadeImageValue& fade,
                                            const gfx2d::ISize& size) {
  WatchCrossFadeOperands(document, fade);
  return CrossFadePixels(fade, size);
}

// Draws a cross-faded layer image: the blend at the size between its operands' sizes (a
// container-sized operand taking the positioning area's), placed, sized and repeated as the
// layer says.
void PaintCrossFadeLayer(Document& document, runtime_base::ComputedStyle* style,
                         const CrossFadeImageValue& fade, const runtime_base::LayerRecord& layer,
                         const gfx2d::Rect& positioning_area, const gfx2d::Rect& paint_area,
                         gfx2d::Canvas* canvas) {
  const BoxGradientClient client(document, style);
  const gfx2d::ISize size =
      fade.FixedSize(client, {positioning_area.width(), positioning_area.height()});
  base::RefPtr<gfx2d::Image> image = CrossFadeImageOf(document, fade, size);
  if (image == nullptr) return;
  const runtime_base::LayerTile placed = runtime_base::PlaceLayerImage(
      layer, positioning_area, static_cast<float>(size.width), static_cast<float>(size.height));
  if (placed.IsEmpty()) return;
  DrawImageTiles(std::move(image), placed, paint_area, canvas);
}

// Draws a painted layer image: it has no size of its own, so an auto size is the positioning
// area's; the painter draws one tile at the tile's size, placed and repeated as the layer says.
void PaintPaintedLayer(Document& document, runtime_base::ComputedStyle* style,
                       const PaintImageValue& value, const runtime_base::LayerRecord& layer,
                       const gfx2d::Rect& positioning_area, const gfx2d::Rect& paint_area,
                       gfx2d::Canvas* canvas) {
  const runtime_base::LayerTile placed = runtime_base::PlaceLayerImage(
      layer, positioning_area, positioning_area.width(), positioning_area.height());
  if (placed.IsEmpty()) return;
  const gfx2d::ISize size{std::max(1, static_cast<int32_t>(std::lround(placed.tile.width()))),
                          std::max(1, static_cast<int32_t>(std::lround(placed.tile.height())))};
  base::RefPtr<gfx2d::Image> image = PaintedImagePixels(document, style, value, size);
  if (image == nullptr) return;
  DrawImageTiles(std::move(image), placed, paint_area, canvas);
}

// Draws a layer image: a gradient made for the positioning area, filling the paint area, a
// cross-fade of fetched images, a painted image, or a fetched image.
void PaintLayerImage(const runtime_base::LayoutNodeBase& box,
                     const runtime_base::LayerRecord& layer, const gfx2d::Rect& positioning_area,
                     const gfx2d::Rect& paint_area, gfx2d::Canvas* canvas) {
  const LayoutNode& node = static_cast<const LayoutNode&>(box);
  Document* document = node.GetDocument();
  runtime_base::ComputedStyle* style = node.style();
  const runtime_base::StyleImage* image = layer.image;
  if (document == nullptr || style == nullptr || image == nullptr) return;
  const ComputedImage& computed = *ComputedImageOfSlot(image);
  if (const StyleImage* fetched = computed.AsStyleImage()) {
    return PaintFetchedLayer(*document, *fetched, layer, positioning_area, paint_area, canvas);
  }
  // A placeholder left in a finished style shows nothing.
  if (computed.kind() != ComputedImage::kGenerated) return;
  const StyleValue* value = static_cast<const GeneratedComputedImage&>(computed).value();
  if (value != nullptr && value->IsA(StyleValueClass::kCrossFade)) {
    return PaintCrossFadeLayer(*document, style, To<CrossFadeImageValue>(*value), layer,
                               positioning_area, paint_area, canvas);
  }
  if (value != nullptr && value->IsA(StyleValueClass::kPaintImage)) {
    return PaintPaintedLayer(*document, style, To<PaintImageValue>(*value), layer, positioning_area,
                             paint_area, canvas);
  }
  if (value == nullptr || !IsGradientValue(*value)) return;
  GradientStyleValue& gradient =
      const_cast<GradientStyleValue&>(static_cast<const GradientStyleValue&>(*value));
  // A gradient has no size of its own: an auto size is the positioning area's, and the layer's
  // size, position and repeat place its tiles as they place an image's.
  const runtime_base::LayerTile placed = runtime_base::PlaceLayerImage(
      layer, positioning_area, positioning_area.width(), positioning_area.height());
  if (placed.IsEmpty()) return;
  const gfx2d::ISize size{std::max(1, static_cast<int32_t>(std::lround(placed.tile.width()))),
                          std::max(1, static_cast<int32_t>(std::lround(placed.tile.height())))};
  base::RefPtr<gfx2d::Shader> shader = GradientShaderFor(*document, style, gradient, size);
  if (shader == nullptr) return;
  const bool conic = shader->kind() == gfx2d::Shader::Kind::kConic;
  // Each tile draws the gradient made for the tile, its top-left at the tile's, within the part
  // of the paint area the tile covers.
  auto draw_tile = [&](const gfx2d::Rect& at) {
    const gfx2d::Rect within = gfx2d::Rect::MakeLTRB(
        std::max(at.left, paint_area.left), std::max(at.top, paint_area.top),
        std::min(at.right, paint_area.right), std::min(at.bottom, paint_area.bottom));
    if (within.IsEmpty()) return;
    if (conic) {
      PaintConicLayer(shader, at, within, canvas);
      return;
    }
    canvas->Save();
    canvas->Translate(at.left, at.top);
    gfx2d::Paint paint;
    paint.SetShader(shader);
    canvas->DrawRect(gfx2d::Rect::MakeLTRB(within.left - at.left, within.top - at.top,
                                           within.right - at.left, within.bottom - at.top),
                     paint);
    canvas->Restore();
  };
  // Tiles too many to draw one by one: the gradient of the first tile fills the area once.
  if (!ForEachTile(placed, paint_area, draw_tile)) draw_tile(paint_area);
}

// Largest border image area a gradient is drawn into pixels for (per side).
constexpr int32_t kMaxGeneratedEdgeImageSide = 8192;

// The image a box's border image or mask box image draws (`record`, one of its style's edge
// images): a fetched image once decoded (until then none, and the document is asked for a frame
// when it arrives), a gradient or a painted image drawn into pixels the size of the area it fills,
// or a cross-fade of fetched images.
base::RefPtr<gfx2d::Image> EdgeImageSourceOf(const runtime_base::LayoutNodeBase& box,
                                             const runtime_base::EdgeImageData& record,
                                             const gfx2d::ISize& area_size) {
  const LayoutNode& node = static_cast<const LayoutNode&>(box);
  Document* document = node.GetDocument();
  runtime_base::ComputedStyle* style = node.style();
  if (document == nullptr || style == nullptr || record.image() == nullptr) return nullptr;
  const ComputedImage& computed = *ComputedImageOfSlot(record.image());
  if (const StyleImage* fetched = computed.AsStyleImage()) {
    StyleImageContent* content = fetched->Content();
    if (content == nullptr) return nullptr;
    base::RefPtr<gfx2d::Image> decoded = content->DecodedImage();
    if (decoded == nullptr || decoded->width() <= 0 || decoded->height() <= 0) {
      if (content->LoadingState() == StyleImageContent::kLoading ||
          content->LoadingState() == StyleImageContent::kNotStarted) {
        WatchForArrival(*document, content);
      }
      return nullptr;
    }
    return decoded;
  }
  if (computed.kind() != ComputedImage::kGenerated) return nullptr;
  const StyleValue* value = static_cast<const GeneratedComputedImage&>(computed).value();
  if (value != nullptr && value->IsA(StyleValueClass::kCrossFade)) {
    // A cross-fade of the sizes of its images (container-sized ones taking the area's).
    const CrossFadeImageValue& fade = To<CrossFadeImageValue>(*value);
    const BoxGradientClient client(*document, style);
    return CrossFadeImageOf(*document, fade,
                            fade.FixedSize(client, {static_cast<float>(area_size.width),
                                                    static_cast<float>(area_size.height)}));
  }
  // A painted image is drawn at the size of the area, as a gradient is.
  if (value != nullptr && value->IsA(StyleValueClass::kPaintImage)) {
    return PaintedImagePixels(*document, style, To<PaintImageValue>(*value), area_size);
  }
  if (value == nullptr || !IsGradientValue(*value)) return nullptr;
  if (area_size.width <= 0 || area_size.height <= 0 ||
      area_size.width > kMaxGeneratedEdgeImageSide ||
      area_size.height > kMaxGeneratedEdgeImageSide) {
    return nullptr;
  }
  GradientStyleValue& gradient =
      const_cast<GradientStyleValue&>(static_cast<const GradientStyleValue&>(*value));
  base::RefPtr<gfx2d::Shader> shader = GradientShaderFor(*document, style, gradient, area_size);
  if (shader == nullptr) return nullptr;
  gfx2d::Bitmap pixels;
  if (!pixels.Allocate(gfx2d::ImageInfo::MakeN32Premul(area_size.width, area_size.height))) {
    return nullptr;
  }
  const gfx2d::Rect whole = gfx2d::Rect::MakeXYWH(0, 0, static_cast<float>(area_size.width),
                                                  static_cast<float>(area_size.height));
  {
    gfx2d::RasterCanvas canvas(&pixels);
    canvas.Clear(0);
    if (shader->kind() == gfx2d::Shader::Kind::kConic) {
      PaintConicLayer(shader, whole, whole, &canvas);
    } else {
      gfx2d::Paint paint;
      paint.SetShader(std::move(shader));
      canvas.DrawRect(whole, paint);
    }
  }
  return gfx2d::Image::MakeFromBitmap(pixels);
}

// An overlay scrollbar draws its thumb alone, translucent over the contents.
constexpr uint32_t kOverlayThumbColor = 0x80606060u;

gfx2d::IntRect ToThemeRect(const IntRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

// The marks of the matches of a search on the vertical scrollbar's track: each at the share of
// the track that its match's top is of the contents' height, across the track a little inside
// it, over the thumb.
constexpr int32_t kTickmarkHeight = 2;
constexpr int32_t kTickmarkInset = 2;

void PaintTickmarks(const FrameView& view, const Scrollbar& bar, gfx2d::Canvas* canvas) {
  std::vector<IntRect> marks;
  view.GetTickmarks(&marks, FrameView::kTickmarksOfTextMatches);
  const int32_t total = bar.total_size();
  if (marks.empty() || total <= 0) return;
  const IntRect frame = bar.frame_rect();
  const runtime_base::ScrollbarParts parts =
      runtime_base::NativeTheme::Get().ScrollbarLayout(bar.ThemeState(), frame.width, frame.height);
  const gfx2d::IntRect& track = parts.track;
  if (track.height < kTickmarkHeight || track.width <= 2 * kTickmarkInset) return;
  for (const IntRect& mark : marks) {
    const int64_t along = static_cast<int64_t>(std::max(0, mark.y)) * track.height / total;
    const int32_t y = std::min(static_cast<int32_t>(std::min<int64_t>(along, track.height)),
                               track.height - kTickmarkHeight);
    const gfx2d::IntRect tick{frame.x + track.x + kTickmarkInset, frame.y + track.y + y,
                              track.width - 2 * kTickmarkInset, kTickmarkHeight};
    canvas->DrawRect(tick.ToRect(), gfx2d::Paint(kFindTickmarkColour));
  }
}

// The view's scrollbars and the corner between them over everything else, in the view's frame
// (scrolling does not move them), drawn by the native theme, the vertical one with its tick
// marks.
void PaintViewScrollbars(const FrameView& view, gfx2d::DisplayList* list) {
  const Scrollbar* bars[] = {view.HorizontalScrollbar(), view.VerticalScrollbar()};
  const IntRect corner = view.ScrollCornerRect();
  if (bars[0] == nullptr && bars[1] == nullptr) return;
  const runtime_base::NativeTheme& theme = runtime_base::NativeTheme::Get();
  const gfx2d::IntRect visual{0, 0, view.size().width, view.size().height};
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(visual.ToRect());
  for (const Scrollbar* bar : bars) {
    if (bar == nullptr) continue;
    const IntRect frame = bar->frame_rect();
    if (!bar->IsOverlayScrollbar()) {
      theme.PaintScrollbar(bar->ThemeState(), ToThemeRect(frame), canvas);
      if (bar == view.VerticalScrollbar()) PaintTickmarks(view, *bar, canvas);
      continue;
    }
    IntRect thumb = bar->ThumbRect();
    if (thumb.width <= 0 || thumb.height <= 0) continue;
    // An overlay thumb sits a little inside its track.
    thumb = {frame.x + thumb.x + 2, frame.y + thumb.y + 2, std::max(0, thumb.width - 4),
             std::max(0, thumb.height - 4)};
    canvas->DrawRect(ToThemeRect(thumb).ToRect(), gfx2d::Paint(kOverlayThumbColor));
  }
  theme.PaintScrollCorner(ToThemeRect(corner), canvas);
  list->AppendDrawing(recorder.FinishRecordingAsPicture(), visual);
}

}  // namespace

void PaintListBuilder::CommitDisplayList(base::RefPtr<gfx2d::DisplayList> list) {
  display_list_ = std::move(list);
  ++paint_count_;
}

namespace {

// The view's document painted into `list`, moved back by `scroll` (the canvas colour fills the
// view's size either way).
void PaintDocumentInto(
    const FrameView& view, IntPoint scroll, gfx2d::DisplayList* list, const gfx2d::IntRect& canvas,
    const runtime_base::BackgroundPainting& backgrounds = runtime_base::BackgroundPainting()) {
  const LayoutNode* layout_view =
      view.document() != nullptr ? view.document()->layout_view() : nullptr;
  runtime_base::SetLayerImagePainter(&PaintLayerImage);
  runtime_base::SetEdgeImageSource(&EdgeImageSourceOf);
  InstallControlPaintState();
  g_painting_view = &view;
  // What the frame's selection shows as selected, brought up to date first.
  runtime_base::PaintedSelectionEnds selection;
  InProcessFrame* painted_frame = view.frame();
  if (painted_frame != nullptr && painted_frame->selection() != nullptr && layout_view != nullptr) {
    painted_frame->selection()->CommitPaintedSelection(&selection);
  }
  runtime_base::SetPaintedSelectionEnds(selection.start != nullptr ? &selection : nullptr);
  runtime_base::PaintLayoutTree(
      layout_view,
      layout_view != nullptr ? CanvasRootsOf(*layout_view) : runtime_base::CanvasRoots(), canvas,
      list, scroll.x, scroll.y, backgrounds);
  g_painting_view = nullptr;
  runtime_base::SetPaintedSelectionEnds(nullptr);
  // The caret over the document, where the frame's selection shows one.
  if (InProcessFrame* frame = view.frame(); frame != nullptr && frame->selection() != nullptr) {
    frame->selection()->PaintCaret(list, scroll);
  }
}

}  // namespace

base::RefPtr<gfx2d::DisplayList> PaintViewDocument(const FrameView& view) {
  auto list = base::MakeRefCounted<gfx2d::DisplayList>();
  PaintDocumentInto(view, view.FlooredScrollOffset(), list.get(),
                    {0, 0, view.size().width, view.size().height});
  PaintViewScrollbars(view, list.get());
  list->Finalize();
  return list;
}

base::RefPtr<gfx2d::DisplayList> PaintViewDocumentUnscrolled(const FrameView& view) {
  return view.PaintWithContext({0, 0, view.size().width, view.size().height});
}

base::RefPtr<gfx2d::DisplayList> PaintViewDocumentPage(
    const FrameView& view, const gfx2d::IntRect& page,
    const runtime_base::BackgroundPainting& backgrounds) {
  auto list = base::MakeRefCounted<gfx2d::DisplayList>();
  PaintDocumentInto(view, {page.x, page.y}, list.get(), {0, 0, page.width, page.height},
                    backgrounds);
  list->Finalize();
  return list;
}

base::RefPtr<gfx2d::DisplayList> FrameView::PaintWithContext() const {
  return PaintViewDocument(*this);
}

base::RefPtr<gfx2d::DisplayList> FrameView::PaintWithContext(const gfx2d::IntRect& area) const {
  return PaintViewDocumentPage(*this, area, runtime_base::BackgroundPainting());
}

base::RefPtr<gfx2d::DisplayList> FrameView::PaintWithContext(
    const gfx2d::IntRect& area, const runtime_base::BackgroundPainting& backgrounds) const {
  return PaintViewDocumentPage(*this, area, backgrounds);
}

std::string LayoutRecordOfView(const FrameView& view) {
  const LayoutNode* layout_view =
      view.document() != nullptr ? view.document()->layout_view() : nullptr;
  return runtime_base::LayoutRecordJson(
      layout_view,
      layout_view != nullptr ? CanvasRootsOf(*layout_view) : runtime_base::CanvasRoots(),
      {0, 0, view.size().width, view.size().height});
}

base::RefPtr<gfx2d::DisplayList> PaintFrameViewContents(FrameView* view) {
  if (view == nullptr || view->document() == nullptr) return nullptr;
  view->RunFullLifecycle();
  if (view->paint_controller() == nullptr) return nullptr;
  return view->paint_controller()->display_list();
}

}  // namespace engine
