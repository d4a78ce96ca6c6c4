#include "runtime_base/layout/box_tree_painter.h"

#include <stdio.h>

#include <math.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "gfx2d/blend_mode.h"
#include "gfx2d/image.h"
#include "gfx2d/matrix.h"
#include "gfx2d/paint.h"
#include "gfx2d/picture.h"
#include "gfx2d/text_blob.h"
#include "gfx2d/text_encoding.h"
#include "gfx2d/typeface.h"
#include "runtime_base/layout/background_geometry.h"
#include "runtime_base/layout/box_decoration_break.h"
#include "runtime_base/layout/box_effects.h"
#include "runtime_base/layout/clip_path_geometry.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/layout/layout_text_record.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/native_theme.h"
#include "runtime_base/layout/nine_part_image.h"
#include "runtime_base/layout/paint_layers.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/style_groups.h"

namespace runtime_base {
namespace {

// Inside a visited link the painted colours are the visited ones, with the alpha of the
// unvisited ones (so that transparency cannot tell the two apart).
uint32_t WithVisitedColor(const ComputedStyle& style, uint32_t unvisited, uint32_t visited) {
  if (!style.UsesVisitedColors()) return unvisited;
  return (visited & 0x00FFFFFF) | (unvisited & 0xFF000000);
}

// How the paint under way treats backgrounds (null: as the screen shows them).
const BackgroundPainting* g_background_painting = nullptr;

// Whether the paint under way leaves the background of a box of `style` out: a print without
// backgrounds does, unless the style asks for exact colours in print.
bool BackgroundLeftOut(const ComputedStyle& style) {
  if (g_background_painting == nullptr || g_background_painting->backgrounds) return false;
  constexpr uint32_t kExactPrintColorsBit = 1u << 13;
  return (style.inherited_extra().bits_b & kExactPrintColorsBit) == 0;
}

uint32_t BackgroundColorOfStyle(const ComputedStyle* style) {
  if (style == nullptr || BackgroundLeftOut(*style)) return kTransparentColor;
  return WithVisitedColor(
      *style, style->layers().color.Resolve(style->font().color),
      style->extra().visited_colors[kVisitedBackgroundColor].Resolve(style->font().visited_color));
}

uint32_t BackgroundColorOf(const LayoutNodeBase& node) {
  return BackgroundColorOfStyle(node.style());
}

bool IsTransparent(uint32_t argb) { return (argb >> 24) == 0; }

// A box's border box in tree coordinates, given the offset of the box it is placed in (its
// frame location made physical there: a vertical-rl box measures its children's from its right).
SubpixelRect BorderBoxAt(const LayoutNodeBase& node, SubpixelPair container_offset) {
  const LayoutBoxGeometry& geometry = *node.box_geometry();
  SubpixelRect rect = geometry.frame_rect;
  rect.location = PhysicalFrameLocation(node) + container_offset;
  return rect;
}

gfx2d::Rect ToRect(const gfx2d::IntRect& r) { return r.ToRect(); }

// One side of a frame of four sides to draw: its width in whole pixels, line style and colour.
struct SidePaint {
  int32_t width = 0;
  uint32_t style = kEdgeStyleNone;
  uint32_t color = 0;
};

// The shade of `argb` that a sunken or raised edge draws its dark half with: each channel
// halved, the alpha kept.
uint32_t DarkerShade(uint32_t argb) {
  const uint32_t r = ((argb >> 16) & 0xFF) / 2;
  const uint32_t g = ((argb >> 8) & 0xFF) / 2;
  const uint32_t b = (argb & 0xFF) / 2;
  return (argb & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// The rectangle of side `side` between the fractions `from` and `to` of the frame's widths
// (0 the outer edge, 1 the inner edge), reaching the corners at that depth.
gfx2d::Rect SideBand(const gfx2d::IntRect& rect, const SidePaint (&sides)[4], int side, float from,
                     float to) {
  const float left = static_cast<float>(rect.x);
  const float top = static_cast<float>(rect.y);
  const float right = static_cast<float>(rect.right());
  const float bottom = static_cast<float>(rect.bottom());
  auto depth = [&](int s, float f) { return std::round(sides[s].width * f); };
  switch (side) {
    case kTopSide:
      return gfx2d::Rect::MakeLTRB(left + depth(kLeftSide, from), top + depth(kTopSide, from),
                                   right - depth(kRightSide, from), top + depth(kTopSide, to));
    case kBottomSide:
      return gfx2d::Rect::MakeLTRB(left + depth(kLeftSide, from), bottom - depth(kBottomSide, to),
                                   right - depth(kRightSide, from),
                                   bottom - depth(kBottomSide, from));
    case kLeftSide:
      return gfx2d::Rect::MakeLTRB(left + depth(kLeftSide, from), top + depth(kTopSide, from),
                                   left + depth(kLeftSide, to), bottom - depth(kBottomSide, from));
    default:
      return gfx2d::Rect::MakeLTRB(right - depth(kRightSide, to), top + depth(kTopSide, from),
                                   right - depth(kRightSide, from),
                                   bottom - depth(kBottomSide, from));
  }
}

void FillBand(const gfx2d::Rect& band, uint32_t color, gfx2d::Canvas* canvas) {
  if (band.IsEmpty() || IsTransparent(color)) return;
  canvas->DrawRect(band, gfx2d::Paint(color));
}

// Dashes or dots along a side's band: marks `width` thick, each `mark` long with `gap` between,
// spread so that the side starts and ends with a mark.
void DrawBroken(const gfx2d::Rect& band, bool horizontal, float thickness, bool dots,
                uint32_t color, gfx2d::Canvas* canvas) {
  if (band.IsEmpty() || IsTransparent(color) || thickness <= 0) return;
  const float length = horizontal ? band.width() : band.height();
  const float mark = dots ? thickness : thickness * 2;
  const float gap = thickness;
  if (length <= mark) {
    FillBand(band, color, canvas);
    return;
  }
  // n marks and n - 1 gaps; the gaps stretch to take what is left.
  const int32_t count = std::max<int32_t>(2, static_cast<int32_t>((length + gap) / (mark + gap)));
  const float step = (length - mark) / static_cast<float>(count - 1);
  gfx2d::Paint paint(color);
  if (dots && thickness >= 3) paint.SetAntiAlias(true);
  for (int32_t i = 0; i < count; ++i) {
    const float at = std::round(static_cast<float>(i) * step);
    gfx2d::Rect piece = horizontal
                            ? gfx2d::Rect::MakeXYWH(band.left + at, band.top, mark, thickness)
                            : gfx2d::Rect::MakeXYWH(band.left, band.top + at, thickness, mark);
    if (dots && thickness >= 3) {
      canvas->DrawOval(piece, paint);
    } else {
      canvas->DrawRect(piece, paint);
    }
  }
}

// Draws a frame of four sides inside `rect`, each in its own line style: solid, double (two
// lines a third of the width each), dashed and dotted marks, and the shaded styles (inset and
// outset darken the top-left or bottom-right sides; groove and ridge split the width in two
// halves shaded oppositely).
void DrawFrame(const gfx2d::IntRect& rect, const SidePaint (&sides)[4], gfx2d::Canvas* canvas) {
  for (int side : {kTopSide, kBottomSide, kLeftSide, kRightSide}) {
    const SidePaint& paint = sides[side];
    if (paint.width <= 0 || paint.style <= kEdgeStyleHidden || IsTransparent(paint.color)) {
      continue;
    }
    const bool top_left = side == kTopSide || side == kLeftSide;
    const bool horizontal = side == kTopSide || side == kBottomSide;
    const uint32_t dark = DarkerShade(paint.color);
    switch (paint.style) {
      case kEdgeStyleDouble:
        if (paint.width >= 3) {
          FillBand(SideBand(rect, sides, side, 0, 1.0f / 3), paint.color, canvas);
          FillBand(SideBand(rect, sides, side, 2.0f / 3, 1), paint.color, canvas);
        } else {
          FillBand(SideBand(rect, sides, side, 0, 1), paint.color, canvas);
        }
        break;
      case kEdgeStyleDashed:
      case kEdgeStyleDotted:
        DrawBroken(SideBand(rect, sides, side, 0, 1), horizontal, static_cast<float>(paint.width),
                   paint.style == kEdgeStyleDotted, paint.color, canvas);
        break;
      case kEdgeStyleInset:
        FillBand(SideBand(rect, sides, side, 0, 1), top_left ? dark : paint.color, canvas);
        break;
      case kEdgeStyleOutset:
        FillBand(SideBand(rect, sides, side, 0, 1), top_left ? paint.color : dark, canvas);
        break;
      case kEdgeStyleGroove:
      case kEdgeStyleRidge: {
        const bool groove = paint.style == kEdgeStyleGroove;
        const uint32_t outer = (top_left == groove) ? dark : paint.color;
        const uint32_t inner = (top_left == groove) ? paint.color : dark;
        FillBand(SideBand(rect, sides, side, 0, 0.5f), outer, canvas);
        FillBand(SideBand(rect, sides, side, 0.5f, 1), inner, canvas);
        break;
      }
      default:
        FillBand(SideBand(rect, sides, side, 0, 1), paint.color, canvas);
        break;
    }
  }
}

int32_t PixelWidth(float used) {
  return used <= 0 ? 0 : std::max<int32_t>(1, static_cast<int32_t>(used + 0.5f));
}

// The four border sides of a style, their widths limited to what the box has room for.
void BorderSides(const ComputedStyle& style, const gfx2d::IntRect& rect, SidePaint (&sides)[4]) {
  const EdgeSet& edges = style.box().edges;
  for (int side = 0; side < 4; ++side) {
    const EdgeRecord& edge = edges.edges[side];
    sides[side].width = PixelWidth(edge.UsedWidth());
    sides[side].style = edge.LineStyle();
    sides[side].color = edge.IsCurrentColor() ? style.font().color : edge.color;
  }
  sides[kTopSide].width = std::min(sides[kTopSide].width, rect.height);
  sides[kBottomSide].width =
      std::min(sides[kBottomSide].width, rect.height - sides[kTopSide].width);
  sides[kLeftSide].width = std::min(sides[kLeftSide].width, rect.width);
  sides[kRightSide].width = std::min(sides[kRightSide].width, rect.width - sides[kLeftSide].width);
}

LayerImagePainter g_layer_image_painter = nullptr;

bool HasLayerImage(const ComputedStyle& style) {
  if (BackgroundLeftOut(style)) return false;
  for (const LayerRecord* layer = &style.layers().first; layer != nullptr; layer = layer->next()) {
    if (layer->image != nullptr) return true;
  }
  return false;
}

class TypefaceTable;

// Where a box's background is drawn: its border box in tree coordinates before snapping (its
// text's glyphs sit against it), the viewport, and the faces of the walk.
struct BackgroundSetting {
  SubpixelRect border_box;
  gfx2d::Rect viewport;
  TypefaceTable* faces = nullptr;
  // For an inline box: the block whose lines hold its text, and where the block is placed.
  const LayoutNodeBase* block = nullptr;
  SubpixelPair block_offset;
  // For one piece of an inline box broken across lines (null otherwise): the box is painted as
  // the strip of all its pieces side by side, and this piece shows its own part of that strip.
  const gfx2d::Rect* slice = nullptr;
};

// Draws the box's background colour and layer images (defined with the walk, further down).
void DrawBoxBackground(const LayoutNodeBase& box, const gfx2d::IntRect& rect,
                       const BackgroundSetting& setting, gfx2d::Canvas* canvas);
// Draws the box's mask layers' images, placed and clipped as background layers are.
void DrawBoxMaskLayers(const LayoutNodeBase& box, const gfx2d::IntRect& rect,
                       const BackgroundSetting& setting, gfx2d::Canvas* canvas);

EdgeImageSource g_edge_image_source = nullptr;

// The edge image record when it has an image to draw and a source is installed.
const EdgeImageData* DrawableRecord(const EdgeImageData* record) {
  if (g_edge_image_source == nullptr || record == nullptr || record->image() == nullptr) {
    return nullptr;
  }
  return record;
}

// The style's border image record when it has an image to draw and a source is installed.
const EdgeImageData* DrawableEdgeImage(const ComputedStyle& style) {
  return DrawableRecord(style.box().edges.image.get());
}

// The border widths a border image measures its numbers in: the widths the borders draw with.
void EdgeImageBorderWidths(const SidePaint (&sides)[4], float (&widths)[4]) {
  for (int side = 0; side < 4; ++side) {
    widths[side] = sides[side].style > kEdgeStyleHidden ? static_cast<float>(sides[side].width) : 0;
  }
}

// The pixels one of a box's edge images (`record`, null: none) reaches with the box: its border
// box, grown by the image's outsets.
gfx2d::IntRect EdgeImageBounds(const ComputedStyle& style, const EdgeImageData* record,
                               const gfx2d::IntRect& rect) {
  if (record == nullptr) return rect;
  SidePaint sides[4];
  BorderSides(style, rect, sides);
  float widths[4];
  EdgeImageBorderWidths(sides, widths);
  const gfx2d::Rect area = BorderImageArea(*record, rect.ToRect(), widths);
  const gfx2d::Rect bounds = gfx2d::Rect::MakeLTRB(
      std::min(area.left, rect.ToRect().left), std::min(area.top, rect.ToRect().top),
      std::max(area.right, rect.ToRect().right), std::max(area.bottom, rect.ToRect().bottom));
  // Outsets too large for pixel coordinates keep the border box.
  if (!(bounds.left >= -1e8f && bounds.top >= -1e8f && bounds.right <= 1e8f &&
        bounds.bottom <= 1e8f)) {
    return rect;
  }
  return gfx2d::IntRect::Enclosing(bounds);
}

// The pixels a box's decorations reach: its border box, grown by its border image's outsets.
gfx2d::IntRect DecorationBounds(const ComputedStyle& style, const gfx2d::IntRect& rect) {
  gfx2d::IntRect bounds = EdgeImageBounds(style, DrawableEdgeImage(style), rect);
  float reach[4];
  OuterShadowReach(style, reach);
  // Top, right, bottom, left; each within the effect bound, so the sums stay in range.
  const auto whole = [](float v) { return static_cast<int64_t>(std::ceil(v)); };
  const int64_t left = std::min<int64_t>(bounds.x, int64_t{rect.x} - whole(reach[3]));
  const int64_t top = std::min<int64_t>(bounds.y, int64_t{rect.y} - whole(reach[0]));
  const int64_t right = std::max<int64_t>(bounds.right(), int64_t{rect.right()} + whole(reach[1]));
  const int64_t bottom =
      std::max<int64_t>(bounds.bottom(), int64_t{rect.bottom()} + whole(reach[2]));
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  return {clamp(left), clamp(top), clamp(right - left), clamp(bottom - top)};
}

// The rounded box inside a rounded border box's borders (`sides`, as BorderSides gives them).
gfx2d::RoundedRectangle PaddingBoxRounding(const gfx2d::RoundedRectangle& outer,
                                           const SidePaint (&sides)[4]) {
  const float insets[4] = {
      static_cast<float>(sides[kTopSide].width), static_cast<float>(sides[kRightSide].width),
      static_cast<float>(sides[kBottomSide].width), static_cast<float>(sides[kLeftSide].width)};
  return InsetRounding(outer, insets);
}

// Draws one of the box's edge images (`record`, from DrawableRecord) in the area it takes
// around the border box `rect`; false (nothing drawn) while it has no image ready. Within
// `clip` alone when that is given.
bool DrawEdgeImage(const LayoutNodeBase& box, const EdgeImageData& record,
                   const gfx2d::IntRect& rect, const SidePaint (&sides)[4], gfx2d::Canvas* canvas,
                   const gfx2d::Rect* clip = nullptr) {
  float widths[4];
  EdgeImageBorderWidths(sides, widths);
  const gfx2d::Rect area = BorderImageArea(record, rect.ToRect(), widths);
  if (area.IsEmpty() || !(area.width() < 1e6f) || !(area.height() < 1e6f)) return false;
  const gfx2d::ISize size{std::max(1, static_cast<int32_t>(std::lround(area.width()))),
                          std::max(1, static_cast<int32_t>(std::lround(area.height())))};
  base::RefPtr<gfx2d::Image> image = g_edge_image_source(box, record, size);
  if (image == nullptr) return false;
  if (clip != nullptr) {
    canvas->Save();
    canvas->ClipRect(*clip);
  }
  DrawNinePartImage(record, *image, area, widths, canvas);
  if (clip != nullptr) canvas->Restore();
  return true;
}

// Draws the box's border image in place of its borders; false (nothing drawn) while it has none
// ready.
bool DrawBorderImage(const LayoutNodeBase& box, const gfx2d::IntRect& rect,
                     const SidePaint (&sides)[4], gfx2d::Canvas* canvas,
                     const gfx2d::Rect* clip = nullptr) {
  const EdgeImageData* record = DrawableEdgeImage(*box.style());
  return record != nullptr && DrawEdgeImage(box, *record, rect, sides, canvas, clip);
}

// Draws the box's background (unless `background` is null) and its four borders, or its border
// image in their place once that is ready. With `alpha` below 255 the box is one whose opacity
// goes into its colours (FoldsOpacity): its plain background colour and its outer shadows are
// drawn at that alpha of their own.
void DrawBoxDecorations(const LayoutNodeBase& box, const gfx2d::IntRect& rect,
                        const BackgroundSetting* background, gfx2d::Canvas* canvas,
                        uint8_t alpha = 255) {
  const ComputedStyle& style = *box.style();
  SidePaint sides[4];
  BorderSides(style, rect, sides);
  // A box that paints its borders another way draws its background alone.
  const bool own_borders = !box.ReplacesOwnBorders(nullptr);
  if (!own_borders) {
    for (SidePaint& side : sides) side = SidePaint();
  }
  // Rounded corners cut the background and the borders; the outer shadows lie under both, the
  // inset ones over the background, inside the borders.
  const gfx2d::RoundedRectangle outer = BorderBoxRounding(style, rect.ToRect());
  const bool rounded = !outer.IsRect();
  const gfx2d::RoundedRectangle inner = PaddingBoxRounding(outer, sides);
  DrawOuterBoxShadows(style, outer, canvas, alpha);
  if (background != nullptr) {
    // Optimization: a plain colour filling the border box is the rounded shape filled, with no
    // clip to make.
    const LayerRecord& first = style.layers().first;
    if ((rounded || alpha != 255) && !HasLayerImage(style) && LayerClipOf(first) == 0) {
      uint32_t color = BackgroundColorOf(box);
      if (alpha != 255) color = (color & 0xFFFFFFu) | ((((color >> 24) * alpha + 127) / 255) << 24);
      if (!IsTransparent(color)) {
        gfx2d::Paint fill(color);
        fill.SetAntiAlias(true);
        canvas->DrawRRect(outer, fill);
      }
    } else {
      if (rounded) {
        canvas->Save();
        canvas->ClipRRect(outer, true);
      }
      DrawBoxBackground(box, rect, *background, canvas);
      if (rounded) canvas->Restore();
    }
  }
  DrawInsetBoxShadows(style, inner, canvas);
  if (!own_borders || DrawBorderImage(box, rect, sides, canvas)) return;
  if (!rounded) {
    DrawFrame(rect, sides, canvas);
    return;
  }
  // Optimization: four solid sides of one colour are the ring between the two rounded boxes.
  bool ring = true;
  bool any = false;
  for (const SidePaint& side : sides) {
    any = any || (side.width > 0 && side.style > kEdgeStyleHidden);
    ring = ring && side.style == kEdgeStyleSolid && side.color == sides[0].color;
  }
  if (!any) return;
  if (ring) {
    gfx2d::Paint fill(sides[0].color);
    fill.SetAntiAlias(true);
    if (inner.IsEmpty()) {
      canvas->DrawRRect(outer, fill);
    } else {
      canvas->DrawDRRect(outer, inner, fill);
    }
    return;
  }
  canvas->Save();
  canvas->ClipRRect(outer, true);
  if (!inner.IsEmpty()) canvas->ClipRRect(inner, gfx2d::ClipOp::kDifference, true);
  DrawFrame(rect, sides, canvas);
  canvas->Restore();
}
bool HasDecorations(const LayoutNodeBase& box, bool background) {
  const ComputedStyle* style = box.style();
  if (style == nullptr) return false;
  if (background && !IsTransparent(BackgroundColorOf(box))) return true;
  if (background && g_layer_image_painter != nullptr && HasLayerImage(*style)) return true;
  if (DrawableEdgeImage(*style) != nullptr) return true;
  if (style->extra().box_shadows.get() != nullptr) return true;
  for (const EdgeRecord& edge : style->box().edges.edges) {
    if (edge.UsedWidth() > 0) return true;
  }
  return false;
}

}  // namespace

void SetLayerImagePainter(LayerImagePainter painter) { g_layer_image_painter = painter; }

void SetEdgeImageSource(EdgeImageSource source) { g_edge_image_source = source; }

gfx2d::Font GlyphRunFont(const Font& font, base::RefPtr<gfx2d::Typeface> typeface) {
  gfx2d::Font run_font;
  run_font.typeface = std::move(typeface);
  run_font.size = font.description().size;
  run_font.embolden = font.description().synthetic_bold;
  run_font.skew_x = font.description().synthetic_italic ? kSyntheticItalicSkew : 0;
  return run_font;
}

namespace {

// The typefaces of the fonts met in one walk, so each face file is looked up once.
class TypefaceTable {
 public:
  const base::RefPtr<gfx2d::Typeface>& For(const Font& font) {
    auto it = faces_.find(&font);
    if (it != faces_.end()) return it->second;
    base::RefPtr<gfx2d::Typeface> face = gfx2d::Typeface::MakeFromFace(font.shared_face());
    return faces_.emplace(&font, std::move(face)).first->second;
  }

 private:
  std::map<const Font*, base::RefPtr<gfx2d::Typeface>> faces_;
};

// The style a node paints with on a line: its first-line style on a line laid out with those.
const ComputedStyle* PaintStyleOf(const LayoutNodeBase& node, bool first_line) {
  return first_line ? node.FirstLineStyle() : node.style();
}

uint32_t TextColorOf(const TextBox& box, const LayoutNodeBase& block, bool first_line) {
  const LayoutNodeBase* node = box.node != nullptr ? box.node : &block;
  const ComputedStyle* style =
      PaintStyleOf(*node, first_line) != nullptr ? PaintStyleOf(*node, first_line) : block.style();
  if (style == nullptr) return kBlackColor;
  return WithVisitedColor(*style, style->font().color, style->font().visited_color);
}

// The glyphs of one text box as a blob, in tree coordinates; null without glyphs or a face.
base::RefPtr<gfx2d::TextBlob> BlobFor(const TextBox& box, SubpixelPair block_offset,
                                      TypefaceTable* faces) {
  if (box.glyphs.empty() || box.font == nullptr) return nullptr;
  // Text waiting for a font still downloading keeps its place on the line but is not drawn.
  if (box.font->ShouldSkipDrawing()) return nullptr;
  // Optimization: a box painted again where its glyphs, font and place are what they were
  // reuses the blob it was painted as; layout makes a new box (without one) when it lays the
  // line out again.
  PaintedTextBlob& painted = box.painted;
  if (painted.blob != nullptr && painted.block_offset == block_offset && painted.font == box.font &&
      painted.glyphs == box.glyphs.data() && painted.glyph_count == box.glyphs.size() &&
      painted.x == box.rect.x() && painted.baseline == box.baseline) {
    return painted.blob;
  }
  const base::RefPtr<gfx2d::Typeface>& face = faces->For(*box.font);
  if (face == nullptr) return nullptr;
  gfx2d::TextBlob::Run run;
  run.font = GlyphRunFont(*box.font, face);
  run.glyphs.reserve(box.glyphs.size());
  run.positions.reserve(box.glyphs.size());
  // Pen positions in 1/64 px, 64-bit so that long runs cannot wrap.
  int64_t pen = int64_t{box.rect.x().Raw()} + block_offset.first.Raw();
  const int64_t baseline = int64_t{box.baseline.Raw()} + block_offset.second.Raw();
  for (const ShapedGlyph& glyph : box.glyphs) {
    // Upright glyphs are drawn apart, unturned (UprightBlobFor).
    if (!glyph.upright) {
      run.glyphs.push_back(glyph.glyph);
      run.positions.push_back({static_cast<float>(pen + glyph.x_offset) / 64.0f,
                               static_cast<float>(baseline + glyph.y_offset) / 64.0f});
    }
    pen += glyph.x_advance;
  }
  std::vector<gfx2d::TextBlob::Run> runs;
  runs.push_back(std::move(run));
  base::RefPtr<gfx2d::TextBlob> blob = gfx2d::TextBlob::Make(std::move(runs));
  painted.blob = blob;
  painted.block_offset = block_offset;
  painted.font = box.font;
  painted.glyphs = box.glyphs.data();
  painted.glyph_count = box.glyphs.size();
  painted.x = box.rect.x();
  painted.baseline = box.baseline;
  return blob;
}

// The matrix that undoes the quarter turn a vertical line is painted with, leaving only its move:
// what is drawn under it stands as on a horizontal line.
gfx2d::Matrix UprightTurn() { return gfx2d::Matrix::MakeAll(0, 1, 0, -1, 0, 0, 0, 0, 1); }

// The glyphs of a text box that stand upright on its vertical line, as a blob to be drawn under
// UprightTurn within the line's turn: each glyph's em box starts where its advance starts down the
// line, and the glyph is centred across the line by its own width. Null without upright glyphs.
base::RefPtr<gfx2d::TextBlob> UprightBlobFor(const TextBox& box, SubpixelPair block_offset,
                                             TypefaceTable* faces) {
  if (box.glyphs.empty() || box.font == nullptr || box.font->ShouldSkipDrawing()) return nullptr;
  if (std::none_of(box.glyphs.begin(), box.glyphs.end(),
                   [](const ShapedGlyph& glyph) { return glyph.upright; })) {
    return nullptr;
  }
  const base::RefPtr<gfx2d::Typeface>& face = faces->For(*box.font);
  if (face == nullptr) return nullptr;
  gfx2d::TextBlob::Run run;
  run.font = GlyphRunFont(*box.font, face);
  const float ascent = box.font->metrics().float_ascent;
  const float descent = box.font->metrics().float_descent;
  // A point (x, y) of the line stands at (-y, x) under UprightTurn: the line's centre across is
  // at y = baseline + (descent - ascent) / 2.
  const float centre = (box.baseline + block_offset.second).ToFloat() + (descent - ascent) / 2;
  int64_t pen = int64_t{box.rect.x().Raw()} + block_offset.first.Raw();
  for (const ShapedGlyph& glyph : box.glyphs) {
    if (glyph.upright) {
      run.glyphs.push_back(glyph.glyph);
      run.positions.push_back(
          {-centre - static_cast<float>(glyph.upright_width) / 128.0f +
               static_cast<float>(glyph.x_offset) / 64.0f,
           static_cast<float>(pen) / 64.0f + ascent + static_cast<float>(glyph.y_offset) / 64.0f});
    }
    pen += glyph.x_advance;
  }
  std::vector<gfx2d::TextBlob::Run> runs;
  runs.push_back(std::move(run));
  return gfx2d::TextBlob::Make(std::move(runs));
}

}  // namespace

base::RefPtr<gfx2d::TextBlob> TextBoxBlob(const TextBox& box, SubpixelPair block_offset) {
  TypefaceTable faces;
  return BlobFor(box, block_offset, &faces);
}

namespace {

// Style readers of the paint walk: visibility (word 2 bits 25-26: visible, hidden, collapse) and
// position (word 2 bits 0-2: static, relative, absolute, fixed, sticky).
bool IsVisible(const ComputedStyle* style) {
  return style == nullptr || style->Bits(2, 25, 2) == 0;
}
bool IsPositioned(const ComputedStyle* style) {
  return style != nullptr && style->Bits(2, 0, 3) != 0;
}

// A fixed length in pixels; other lengths count as 0 here (the painter has no containing block
// to resolve percentages against).
float FixedPixels(const Length& length) { return length.IsFixed() ? length.Value() : 0; }

// The text decorations a text box draws: each decorating box's lines with its colour.
struct Decoration {
  uint32_t lines = 0;  // bit 0 underline, bit 1 overline, bit 2 line-through
  uint32_t color = 0;
  uint32_t style = 0;  // 0 solid, 1 double, 2 dotted, 3 dashed, 4 wavy
  // Given by the block whose lines the text is on (or by a box around it): drawn at the line's
  // baseline with the block's font, whatever vertical-align does to the text.
  bool from_block = false;
};

// Decorations reach text from every box it sits in, up to a box that starts its own painting
// (positioned, floating or an atomic inline); those from `block` and above are the block's.
std::vector<Decoration> DecorationsFor(const LayoutNodeBase* node, const LayoutNodeBase& block,
                                       bool first_line) {
  std::vector<Decoration> found;
  bool from_block = false;
  for (const LayoutNodeBase* n = node; n != nullptr; n = n->parent()) {
    from_block = from_block || n == &block;
    const ComputedStyle* style = PaintStyleOf(*n, first_line);
    if (style != nullptr) {
      const uint32_t lines = style->rect().decoration_lines & 7u;
      if (lines != 0) {
        found.push_back({lines, style->extra().text_decoration_color.Resolve(style->font().color),
                         (style->extra().bits_a >> 17) & 7u, from_block});
      }
    }
    if (n != node && (IsPositioned(style) || n->IsFloating() ||
                      n->HasFlagA(LayoutNodeBase::kAtomicInlineLevel))) {
      break;
    }
  }
  return found;
}

// Draws one decoration line from `left` to `right` whose top edge is at `top`, `thickness` thick,
// in the line style: two lines a thickness apart, round dots, dashes of three thicknesses or a
// wave, each pattern starting at the left end. Only the part within the clip is drawn, so a
// line across a huge box draws a bounded number of dots.
void DrawDecorationLine(float left, float right, float top, float thickness, uint32_t style,
                        uint32_t color, gfx2d::Canvas* canvas) {
  const gfx2d::Paint paint(color);
  if (style == 0) {
    canvas->DrawRect(gfx2d::Rect::MakeLTRB(left, top, right, top + thickness), paint);
    return;
  }
  if (style == 1) {
    canvas->DrawRect(gfx2d::Rect::MakeLTRB(left, top, right, top + thickness), paint);
    canvas->DrawRect(gfx2d::Rect::MakeLTRB(left, top + 2 * thickness, right, top + 3 * thickness),
                     paint);
    return;
  }
  // The patterns: a period along the line, drawn from the first period the clip shows.
  const float period = style == 2 ? 2 * thickness : style == 3 ? 5 * thickness : 4 * thickness;
  const gfx2d::Rect clip = canvas->GetLocalClipBounds();
  float start = left;
  if (clip.left > left && std::isfinite(clip.left)) {
    start = left + std::floor((clip.left - left) / period) * period;
  }
  const float end = std::isfinite(clip.right) ? std::min(right, clip.right + period) : right;
  if (!(start < end) || !((end - start) / period < 1e6f)) return;
  if (style == 2) {
    const float radius = thickness / 2;
    for (float x = start; x + thickness <= right && x < end; x += period) {
      // Note: a dot of a pixel or less is a square pixel; a smaller circle would only blur.
      if (thickness <= 1) {
        canvas->DrawRect(gfx2d::Rect::MakeLTRB(x, top, x + thickness, top + thickness), paint);
      } else {
        canvas->DrawCircle(x + radius, top + radius, radius, paint);
      }
    }
    return;
  }
  if (style == 3) {
    for (float x = start; x < end; x += period) {
      canvas->DrawRect(
          gfx2d::Rect::MakeLTRB(x, top, std::min(x + 3 * thickness, right), top + thickness),
          paint);
    }
    return;
  }
  // A wave about the line's middle, a thickness up and down, stroked a thickness wide, cut at
  // the line's ends.
  gfx2d::Path wave;
  const float middle = top + thickness / 2;
  wave.MoveTo(start, middle);
  for (float x = start; x < end; x += period) {
    wave.QuadTo(x + period / 4, middle - 2 * thickness, x + period / 2, middle);
    wave.QuadTo(x + 3 * period / 4, middle + 2 * thickness, x + period, middle);
  }
  gfx2d::Paint stroke(color);
  stroke.SetStyle(gfx2d::Paint::Style::kStroke);
  stroke.SetStrokeWidth(thickness);
  stroke.SetAntiAlias(true);
  canvas->Save();
  canvas->ClipRect(gfx2d::Rect::MakeLTRB(left, top - 2 * thickness, right, top + 3 * thickness));
  canvas->DrawPath(wave, stroke);
  canvas->Restore();
}

// Where decoration lines are drawn along a text box: at a baseline, sized by a font.
struct DecorationPlace {
  const Font* font = nullptr;
  SubpixelLength baseline;
};

// Draws the decoration lines of `box` that sit on one side of the glyphs: under them (underline
// and overline, drawn first) or over them (line-through, drawn after). The box's own decorating
// boxes draw at its baseline with its font, the block's at `block_place`.
void DrawDecorations(const TextBox& box, SubpixelPair block_offset,
                     const std::vector<Decoration>& decorations, const DecorationPlace& block_place,
                     bool over_text, gfx2d::Canvas* canvas) {
  if (decorations.empty() || box.font == nullptr) return;
  const float left = static_cast<float>((box.rect.x() + block_offset.first).Round());
  const float right =
      static_cast<float>((box.rect.x() + box.rect.width() + block_offset.first).Round());
  if (right <= left) return;
  for (const Decoration& decoration : decorations) {
    const bool at_block = decoration.from_block && block_place.font != nullptr;
    const Font& font = at_block ? *block_place.font : *box.font;
    const FontMetrics& metrics = font.metrics();
    const float size = font.description().size;
    const float thickness = std::max(1.0f, std::round(size / 16));
    const float baseline = static_cast<float>(
        ((at_block ? block_place.baseline : box.baseline) + block_offset.second).Round());
    auto line_at = [&](float top) {
      DrawDecorationLine(left, right, top, thickness, decoration.style, decoration.color, canvas);
    };
    if (!over_text) {
      if (decoration.lines & 1) {
        line_at(baseline + std::max(1.0f, std::round(metrics.descent / 3.0f)));
      }
      if (decoration.lines & 2) line_at(baseline - static_cast<float>(metrics.ascent));
    } else if (decoration.lines & 4) {
      const float half_x = metrics.x_height > 0 ? metrics.x_height / 2 : metrics.ascent * 0.3f;
      line_at(std::round(baseline - half_x - thickness / 2));
    }
  }
}

// The emphasis marks of a text box's style: its mark (0: none), fill, colour, the side of the
// line it goes on and its string.
struct Emphasis {
  uint32_t mark = 0;
  bool open = false;
  bool under = false;
  uint32_t color = 0;
  const std::u16string* text = nullptr;
};

Emphasis EmphasisOf(const ComputedStyle* style) {
  Emphasis emphasis;
  if (style == nullptr) return emphasis;
  const InheritedExtraData& data = style->inherited_extra();
  emphasis.mark = data.emphasis_mark;
  // Auto stands for a dot across horizontal lines and for sesame down vertical ones.
  if (emphasis.mark == 1) emphasis.mark = style->IsHorizontalWritingMode() ? 2 : 6;
  if (emphasis.mark == 7 && data.emphasis_string.empty()) emphasis.mark = 0;
  emphasis.open = data.emphasis_fill != 0;
  emphasis.under = ((data.bits_b >> 27) & 1u) != 0;
  emphasis.color = (data.bits_a & 4u) != 0 ? style->font().color : data.text_emphasis_color;
  emphasis.text = &data.emphasis_string;
  return emphasis;
}

// Whether `c` is punctuation: the ASCII and Latin-1 marks, the general punctuation block and
// the ideographic and full-width marks (symbols such as + or $ are not punctuation).
bool IsPunctuationMark(char16_t c) {
  if (c < 0x80) {
    return (c >= '!' && c <= '#') || (c >= '%' && c <= '*') || (c >= ',' && c <= '/') || c == ':' ||
           c == ';' || c == '?' || c == '@' || (c >= '[' && c <= ']') || c == '_' || c == '{' ||
           c == '}';
  }
  if (c < 0x100) {
    return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB || c == 0xBF;
  }
  if (c >= 0x2010 && c <= 0x205E) {
    return c != 0x2044 && c != 0x2052 && !(c >= 0x2028 && c <= 0x202F);
  }
  if (c >= 0x3001 && c <= 0x303D) {
    return c <= 0x3003 || (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301F) ||
           c == 0x3030 || c == 0x303D;
  }
  if (c == 0x30A0 || c == 0x30FB) return true;
  if (c >= 0xFF01 && c <= 0xFF65) {
    return (c >= 0xFF01 && c <= 0xFF03) || (c >= 0xFF05 && c <= 0xFF0A) ||
           (c >= 0xFF0C && c <= 0xFF0F) || c == 0xFF1A || c == 0xFF1B || c == 0xFF1F ||
           c == 0xFF20 || (c >= 0xFF3B && c <= 0xFF3D) || c == 0xFF3F || c == 0xFF5B ||
           c == 0xFF5D || c >= 0xFF5F;
  }
  return false;
}

// Whether a character takes no emphasis mark: spaces, separators, controls and punctuation.
bool SkipsEmphasis(char16_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || c == 0x205F || c == 0x3000 || c == 0xFEFF ||
         (c >= 0xDC00 && c <= 0xDFFF) || IsPunctuationMark(c);
}

// Draws one emphasis shape of `size` pixels centred on (`x`, `y`), filled or as an outline.
void DrawEmphasisShape(uint32_t mark, bool open, float x, float y, float size, uint32_t color,
                       gfx2d::Canvas* canvas) {
  gfx2d::Paint paint(color);
  paint.SetAntiAlias(true);
  const float stroke = std::max(1.0f, size / 10);
  if (open) {
    paint.SetStyle(gfx2d::Paint::Style::kStroke);
    paint.SetStrokeWidth(stroke);
  }
  gfx2d::Path path;
  auto circle = [&](float radius) {
    path.AddOval(gfx2d::Rect::MakeLTRB(x - radius, y - radius, x + radius, y + radius));
  };
  switch (mark) {
    case 2:  // dot
      circle(size * 0.2f);
      break;
    case 3:  // circle
      circle(size * 0.4f);
      break;
    case 4: {  // double circle: a ring around a dot (two rings when open)
      gfx2d::Paint ring(color);
      ring.SetAntiAlias(true);
      ring.SetStyle(gfx2d::Paint::Style::kStroke);
      ring.SetStrokeWidth(stroke);
      gfx2d::Path outer;
      outer.AddOval(gfx2d::Rect::MakeLTRB(x - size * 0.4f, y - size * 0.4f, x + size * 0.4f,
                                          y + size * 0.4f));
      canvas->DrawPath(outer, ring);
      circle(size * 0.2f);
      break;
    }
    case 5:  // triangle, pointing up
      path.MoveTo(x, y - size * 0.4f);
      path.LineTo(x + size * 0.4f, y + size * 0.3f);
      path.LineTo(x - size * 0.4f, y + size * 0.3f);
      path.Close();
      break;
    case 6:  // sesame: a narrow drop leaning right
      path.MoveTo(x + size * 0.15f, y - size * 0.4f);
      path.LineTo(x + size * 0.2f, y - size * 0.1f);
      path.LineTo(x - size * 0.05f, y + size * 0.4f);
      path.LineTo(x - size * 0.2f, y + size * 0.3f);
      path.Close();
      break;
    default:
      return;
  }
  canvas->DrawPath(path, paint);
}

// Draws the emphasis marks of a text box: one over (or under) each character that takes one,
// centred on it, half the font's size, just outside the box's ascent (or descent). A string mark
// draws its first character in the text's font at that size.
void DrawEmphasisMarks(const TextBox& box, SubpixelPair block_offset, const Emphasis& emphasis,
                       TypefaceTable* faces, gfx2d::Canvas* canvas) {
  if (emphasis.mark == 0 || box.font == nullptr || box.node == nullptr || box.length == 0) return;
  const LayoutTextRecord* record = box.node->layout_text();
  if (record == nullptr) return;
  const std::u16string& text = record->collapsed().text();
  if (box.start < 0 || static_cast<size_t>(box.start) + box.length > text.size()) return;
  const float size = box.font->description().size / 2;
  if (!(size >= 1)) return;
  const float left = (box.rect.x() + block_offset.first).ToFloat();
  const float width = box.rect.width().ToFloat();
  const float top = (box.rect.y() + block_offset.second).ToFloat();
  const float y = emphasis.under ? top + box.rect.height().ToFloat() + size / 2 : top - size / 2;
  const bool measured = box.character_edges.size() == static_cast<size_t>(box.length) + 1;
  const bool rtl = (box.bidi_level & 1) != 0;
  // A string mark's glyph, looked up once.
  gfx2d::TextBlob::Run run;
  if (emphasis.mark == 7) {
    const base::RefPtr<gfx2d::Typeface>& face = faces->For(*box.font);
    if (face == nullptr) return;
    const std::u16string& mark = *emphasis.text;
    const size_t units = mark.size() > 1 && mark[0] >= 0xD800 && mark[0] <= 0xDBFF ? 2 : 1;
    const std::vector<uint16_t> glyphs = gfx2d::TextToGlyphs(mark.data(), units * sizeof(char16_t),
                                                             gfx2d::TextEncoding::kUtf16, *face);
    if (glyphs.empty()) return;
    run.font = GlyphRunFont(*box.font, face);
    run.font.size = size;
    run.glyphs.push_back(glyphs.front());
    run.positions.push_back({0, 0});
  }
  const FontMetrics& metrics = box.font->metrics();
  const float glyph_half = size / 2;
  const float baseline_shift = static_cast<float>(metrics.ascent - metrics.descent) / 4;
  for (uint16_t i = 0; i < box.length; ++i) {
    if (SkipsEmphasis(text[static_cast<size_t>(box.start) + i])) continue;
    const float from = measured ? box.character_edges[i].ToFloat() : width * i / box.length;
    const float to = measured ? box.character_edges[i + 1].ToFloat() : width * (i + 1) / box.length;
    const float middle = (from + to) / 2;
    const float x = rtl ? left + width - middle : left + middle;
    if (emphasis.mark != 7) {
      DrawEmphasisShape(emphasis.mark, emphasis.open, x, y, size, emphasis.color, canvas);
      continue;
    }
    run.positions.front() = {x - glyph_half, y + baseline_shift};
    std::vector<gfx2d::TextBlob::Run> runs{run};
    base::RefPtr<gfx2d::TextBlob> blob = gfx2d::TextBlob::Make(std::move(runs));
    if (blob == nullptr) continue;
    gfx2d::Paint paint(emphasis.color);
    paint.SetAntiAlias(true);
    canvas->DrawTextBlob(blob.get(), 0, 0, paint);
  }
}

const PaintedSelectionEnds* g_painted_selection = nullptr;
TextMarkerSource g_text_marker_source = nullptr;

// Where the DOM text offsets [from, to) of a text box's node lie in the box, as offsets from its
// left edge; false when the box shows none of them.
bool BoxSpanOfDomRange(const TextBox& box, const CollapsedText& collapsed, int32_t from, int32_t to,
                       float* left, float* right) {
  // DOM offsets to offsets in the collapsed text the box shows.
  const int32_t text_from = std::max(collapsed.TextOffsetFor(from), box.start);
  const int32_t text_to = std::min(collapsed.TextOffsetFor(to), box.start + box.length);
  if (text_from >= text_to) return false;
  const int32_t first = text_from - box.start;
  const int32_t last = text_to - box.start;
  const float width = box.rect.width().ToFloat();
  const bool measured = box.character_edges.size() == static_cast<size_t>(box.length) + 1;
  *left = measured ? box.character_edges[static_cast<size_t>(first)].ToFloat()
                   : width * static_cast<float>(first) / box.length;
  *right = measured ? box.character_edges[static_cast<size_t>(last)].ToFloat()
                    : width * static_cast<float>(last) / box.length;
  if ((box.bidi_level & 1) != 0) {
    const float mirrored_left = width - *right;
    *right = width - *left;
    *left = mirrored_left;
  }
  return *right > *left;
}

// The highlight under the selected characters of one text box: from the edge of the first
// selected character to that after the last, as tall as the line's selection extent.
void DrawSelectionHighlight(const TextBox& box, const RootLineBox& line, SubpixelPair block_offset,
                            gfx2d::Canvas* canvas) {
  if (g_painted_selection == nullptr || box.node == nullptr || box.length == 0) return;
  if (box.node->selection_state() == 0) return;
  const LayoutTextRecord* record = box.node->layout_text();
  if (record == nullptr) return;
  const CollapsedText& collapsed = record->collapsed();
  int32_t from = 0;
  int32_t to = 0;
  if (!SelectedTextRange(*box.node, collapsed.data_length(), *g_painted_selection, &from, &to)) {
    return;
  }
  float left = 0;
  float right = 0;
  if (!BoxSpanOfDomRange(box, collapsed, from, to, &left, &right)) return;
  const float x = (box.rect.x() + block_offset.first).ToFloat();
  const float top = (line.selection_top() + block_offset.second).ToFloat();
  const float bottom = (line.selection_bottom() + block_offset.second).ToFloat();
  if (!(bottom > top)) return;
  canvas->DrawRect(gfx2d::Rect::MakeLTRB(x + left, top, x + right, bottom),
                   gfx2d::Paint(g_painted_selection->color));
}

// The marks over one text box's characters: a find match's highlight across the line's
// selection extent (the active match in its own colour), and a line under a misspelled word or a
// grammar problem at the foot of the box.
void DrawTextMarkers(const TextBox& box, const RootLineBox& line, SubpixelPair block_offset,
                     gfx2d::Canvas* canvas) {
  if (g_text_marker_source == nullptr || box.node == nullptr || box.length == 0) return;
  const LayoutTextRecord* record = box.node->layout_text();
  if (record == nullptr) return;
  std::vector<PaintedTextMarker> markers;
  g_text_marker_source(*box.node, &markers);
  if (markers.empty()) return;
  const CollapsedText& collapsed = record->collapsed();
  const float x = (box.rect.x() + block_offset.first).ToFloat();
  for (const PaintedTextMarker& marker : markers) {
    float left = 0;
    float right = 0;
    if (marker.start < 0 || marker.end <= marker.start ||
        !BoxSpanOfDomRange(box, collapsed, marker.start, marker.end, &left, &right)) {
      continue;
    }
    if (marker.kind == PaintedTextMarker::kFindMatch ||
        marker.kind == PaintedTextMarker::kActiveFindMatch) {
      const float top = (line.selection_top() + block_offset.second).ToFloat();
      const float bottom = (line.selection_bottom() + block_offset.second).ToFloat();
      if (!(bottom > top)) continue;
      const uint32_t colour = marker.kind == PaintedTextMarker::kActiveFindMatch
                                  ? kActiveFindMatchColour
                                  : kFindMatchColour;
      canvas->DrawRect(gfx2d::Rect::MakeLTRB(x + left, top, x + right, bottom),
                       gfx2d::Paint(colour));
      continue;
    }
    // A line two pixels thick along the box's foot.
    const float bottom = (box.rect.y() + box.rect.height() + block_offset.second).ToFloat();
    const uint32_t colour =
        marker.kind == PaintedTextMarker::kGrammar ? kGrammarMarkColour : kSpellingMarkColour;
    canvas->DrawRect(gfx2d::Rect::MakeLTRB(x + left, bottom - 2, x + right, bottom),
                     gfx2d::Paint(colour));
  }
}

// Where one piece of an inline box lies in the box's strip: the box's pieces on the lines of a
// block laid side by side in visual order (in line order from left to right, from the last line
// on the left from right to left), so that a box broken across lines is painted as one box
// sliced at the breaks.
struct StripPlace {
  SubpixelLength before;  // the widths of the pieces left of this one
  SubpixelLength after;   // and right of it
};

std::vector<StripPlace> StripPlacesOf(const std::vector<InlineBoxArea>& areas) {
  std::map<const LayoutNodeBase*, std::vector<size_t>> pieces;
  for (size_t i = 0; i < areas.size(); ++i) pieces[areas[i].box].push_back(i);
  std::vector<StripPlace> places(areas.size());
  for (auto& [box, indices] : pieces) {
    if (box->style()->IsRightToLeft()) std::reverse(indices.begin(), indices.end());
    SubpixelLength total;
    for (size_t i : indices) total += areas[i].rect.width();
    SubpixelLength before;
    for (size_t i : indices) {
      places[i].before = before;
      before += areas[i].rect.width();
      places[i].after = total - before;
    }
  }
  return places;
}

// Where one piece of an inline box is painted: the piece as snapped, in the block's painted
// place, and the strip it is painted as part of (whole pixels, so that each piece's part of the
// strip is the piece as snapped). A piece of a box that clones its decorations is its own strip.
struct PiecePlace {
  SubpixelRect moved;
  gfx2d::IntRect rect;
  gfx2d::IntRect strip;
  bool whole = true;
};

bool PlacePiece(const InlineBoxArea& area, const StripPlace& place, SubpixelPair block_offset,
                PiecePlace* out) {
  out->moved = area.rect;
  out->moved.location = out->moved.location + block_offset;
  out->rect = PixelSnappedRect(out->moved);
  if (out->rect.IsEmpty()) return false;
  const bool clone = ClonesBoxDecorations(*area.box->style());
  const gfx2d::IntRect& rect = out->rect;
  const int64_t strip_left = clone ? rect.x : int64_t{rect.x} - place.before.Round();
  const int64_t strip_right = clone ? rect.right() : int64_t{rect.right()} + place.after.Round();
  out->strip = {static_cast<int32_t>(std::max<int64_t>(strip_left, INT32_MIN)), rect.y,
                static_cast<int32_t>(std::min<int64_t>(strip_right - strip_left, INT32_MAX)),
                rect.height};
  out->whole = out->strip.x == rect.x && out->strip.width == rect.width;
  return true;
}

// Whether a style names a mask layer image.
bool HasMaskLayerImage(const ComputedStyle& style) {
  for (const LayerRecord* layer = &style.extra().mask_layers; layer != nullptr;
       layer = layer->next()) {
    if (layer->image != nullptr) return true;
  }
  return false;
}

// Whether what an inline box and all inside it paint on its block's lines is drawn apart and then
// cut: its mask layers or its mask box image name an image (one still loading covers nothing),
// or it is clipped to a shape.
bool MasksInlineContent(const ComputedStyle& style) {
  const EdgeImageData* box_image = style.extra().mask_image.get();
  return HasMaskLayerImage(style) || (box_image != nullptr && box_image->image() != nullptr);
}
// Or it blends with what lies under it.
bool CutsInlineContent(const ComputedStyle& style) {
  return MasksInlineContent(style) || style.extra().clip_path.get() != nullptr ||
         BoxBlendModeOf(style) != gfx2d::BlendMode::kSrcOver;
}

// The outermost inline box (not an atomic one) around `node`, itself included, below `block`
// whose content is cut (CutsInlineContent): what it and all inside it paint on the block's lines
// shows only where its mask covers it and inside its clip path. Null when no such box is around
// it.
const LayoutNodeBase* MaskedInlineOwner(const LayoutNodeBase* node, const LayoutNodeBase& block) {
  const LayoutNodeBase* owner = nullptr;
  for (const LayoutNodeBase* n = node; n != nullptr && n != &block; n = n->parent()) {
    if (n->IsInlineLevel() && !n->IsBox() && n->style() != nullptr &&
        CutsInlineContent(*n->style())) {
      owner = n;
    }
  }
  return owner;
}

// The part of an edge image drawn around a strip that one piece of it shows (`slice`, the piece
// at `rect` within `strip`): out to the image's outsets at the strip's ends and above and below,
// cut at the breaks.
gfx2d::Rect StripSliceClip(const gfx2d::IntRect& rect, const gfx2d::IntRect& strip,
                           const gfx2d::Rect& area, const gfx2d::Rect& slice) {
  return gfx2d::Rect::MakeLTRB(
      rect.x == strip.x ? std::min(area.left, slice.left) : slice.left,
      std::min(area.top, slice.top),
      rect.right() == strip.right() ? std::max(area.right, slice.right) : slice.right,
      std::max(area.bottom, slice.bottom));
}

// The backgrounds, vertical padding and borders of the inline boxes on a block's lines, over
// the areas InlineBoxAreasOf gives listed in `which` whose masked owner (`owners`, one per area)
// is `owner`. Each
// piece of a sliced box paints its part of the box's strip (StripPlace): the layers are placed
// in the strip and clipped to its boxes, a border image is cut from the one drawn around the
// strip; the start and end borders show on the pieces that hold those edges. Each piece of a box
// that clones its decorations is painted as a whole box of its own: its layers placed in it, its
// border image around it, all four borders.
void DrawInlineBoxDecorations(const LayoutNodeBase& block, const std::vector<InlineBoxArea>& areas,
                              const std::vector<StripPlace>& places,
                              const std::vector<const LayoutNodeBase*>& owners,
                              const LayoutNodeBase* owner, const std::vector<size_t>& which,
                              SubpixelPair block_offset, TypefaceTable* faces,
                              const gfx2d::Rect& viewport, gfx2d::Canvas* canvas) {
  for (const size_t i : which) {
    const InlineBoxArea& area = areas[i];
    if (owners[i] != owner) continue;
    const ComputedStyle& style = *area.box->style();
    if (!IsVisible(&style) || !HasDecorations(*area.box, true)) continue;
    PiecePlace piece;
    if (!PlacePiece(area, places[i], block_offset, &piece)) continue;
    const gfx2d::IntRect& rect = piece.rect;
    const gfx2d::IntRect& strip = piece.strip;
    const bool clone = ClonesBoxDecorations(style);
    const gfx2d::Rect slice = rect.ToRect();
    BackgroundSetting background{piece.moved, viewport, faces, &block, block_offset};
    if (!piece.whole) background.slice = &slice;
    SidePaint sides[4];
    BorderSides(style, strip, sides);
    // Rounded corners and shadows belong to the whole strip, seen through this piece: its
    // shadows cut at the breaks, its corners rounded at the strip's ends (each piece's own when
    // it clones its decorations).
    const gfx2d::RoundedRectangle outer = BorderBoxRounding(style, strip.ToRect());
    const bool rounded = !outer.IsRect();
    const gfx2d::RoundedRectangle inner = PaddingBoxRounding(outer, sides);
    const bool shadowed = style.extra().box_shadows.get() != nullptr;
    if (shadowed) {
      constexpr float kFar = 1e6f;
      canvas->Save();
      canvas->ClipRect(
          StripSliceClip(rect, strip, gfx2d::Rect::MakeLTRB(-kFar, -kFar, kFar, kFar), slice));
      DrawOuterBoxShadows(style, outer, canvas);
      canvas->Restore();
    }
    if (rounded) {
      canvas->Save();
      canvas->ClipRRect(outer, true);
    }
    DrawBoxBackground(*area.box, strip, background, canvas);
    if (rounded) canvas->Restore();
    if (shadowed) {
      canvas->Save();
      canvas->ClipRect(slice);
      DrawInsetBoxShadows(style, inner, canvas);
      canvas->Restore();
    }
    if (const EdgeImageData* record = DrawableEdgeImage(style)) {
      // The border image around the whole strip, seen through this piece: out to the image's
      // outsets at the strip's ends and above and below, cut at the breaks.
      float widths[4];
      EdgeImageBorderWidths(sides, widths);
      const gfx2d::Rect clip =
          StripSliceClip(rect, strip, BorderImageArea(*record, strip.ToRect(), widths), slice);
      if (DrawEdgeImage(*area.box, *record, strip, sides, canvas, &clip)) continue;
    }
    BorderSides(style, rect, sides);
    // A box's start border is its left one from left to right, its right one from right to
    // left; each shows only on the piece that holds that edge.
    const bool rtl = style.IsRightToLeft();
    if (!clone && !(rtl ? area.last : area.first)) sides[kLeftSide].width = 0;
    if (!clone && !(rtl ? area.first : area.last)) sides[kRightSide].width = 0;
    if (rounded) {
      // The frame within the ring between the rounded boxes.
      canvas->Save();
      canvas->ClipRRect(outer, true);
      if (!inner.IsEmpty()) canvas->ClipRRect(inner, gfx2d::ClipOp::kDifference, true);
      DrawFrame(rect, sides, canvas);
      canvas->Restore();
    } else {
      DrawFrame(rect, sides, canvas);
    }
  }
}

// The mask of a masked inline box, drawn for each of its pieces as its background is: its mask
// layers placed in the box's strip (or in the piece, when it clones its decorations) and seen
// through the piece, and its mask box image drawn around the strip and cut at the breaks, as a
// border image is.
void DrawInlineBoxMask(const LayoutNodeBase& block, const std::vector<InlineBoxArea>& areas,
                       const std::vector<StripPlace>& places, const LayoutNodeBase& owner,
                       SubpixelPair block_offset, TypefaceTable* faces, const gfx2d::Rect& viewport,
                       gfx2d::Canvas* canvas) {
  const ComputedStyle& style = *owner.style();
  const EdgeImageData* box_image = DrawableRecord(style.extra().mask_image.get());
  for (size_t i = 0; i < areas.size(); ++i) {
    if (areas[i].box != &owner) continue;
    PiecePlace piece;
    if (!PlacePiece(areas[i], places[i], block_offset, &piece)) continue;
    const gfx2d::Rect slice = piece.rect.ToRect();
    BackgroundSetting setting{piece.moved, viewport, faces, &block, block_offset};
    if (!piece.whole) setting.slice = &slice;
    DrawBoxMaskLayers(owner, piece.strip, setting, canvas);
    if (box_image == nullptr) continue;
    SidePaint sides[4];
    BorderSides(style, piece.strip, sides);
    float widths[4];
    EdgeImageBorderWidths(sides, widths);
    const gfx2d::Rect clip = StripSliceClip(
        piece.rect, piece.strip, BorderImageArea(*box_image, piece.strip.ToRect(), widths), slice);
    DrawEdgeImage(owner, *box_image, piece.strip, sides, canvas, &clip);
  }
}

// The clip path of an inline box (one that names a shape), drawn opaque for each of its pieces:
// the shape placed in the box's strip (or in the piece, when it clones its decorations), seen
// through the piece.
void DrawInlineBoxClip(const std::vector<InlineBoxArea>& areas,
                       const std::vector<StripPlace>& places, const LayoutNodeBase& owner,
                       SubpixelPair block_offset, gfx2d::Canvas* canvas) {
  for (size_t i = 0; i < areas.size(); ++i) {
    if (areas[i].box != &owner) continue;
    PiecePlace piece;
    if (!PlacePiece(areas[i], places[i], block_offset, &piece)) continue;
    gfx2d::Path shape;
    if (!ClipPathOfInlineBox(owner, piece.strip.ToRect(), &shape)) continue;
    canvas->Save();
    canvas->ClipRect(piece.rect.ToRect());
    gfx2d::Paint fill(kBlackColor);
    fill.SetAntiAlias(true);
    canvas->DrawPath(shape, fill);
    canvas->Restore();
  }
}

// The background colour of a block's ::first-line: behind the first line's text, from the line's
// start to the end of its content, as tall as the text boxes on it.
void DrawFirstLineBackground(const LayoutNodeBase& block, SubpixelPair block_offset,
                             gfx2d::Canvas* canvas) {
  const LineBoxSequence* lines = block.line_boxes();
  if (lines == nullptr || lines->empty() || !lines->lines().front().first_line_style) return;
  // Only the block's own ::first-line style (pseudo kind 1, word 0 bits 20-24) has a background
  // of the line: a style inherited from an outer block's line keeps the block's own background.
  const ComputedStyle* line_style = block.FirstLineStyle();
  if (line_style == nullptr || line_style == block.style() || line_style->Bits(0, 20, 5) != 1) {
    return;
  }
  const uint32_t color = BackgroundColorOfStyle(line_style);
  if (IsTransparent(color)) return;
  const RootLineBox& line = lines->lines().front();
  if (line.text_boxes.empty()) return;
  SubpixelRect area = line.text_boxes.front().rect;
  for (const TextBox& box : line.text_boxes) area.Unite(box.rect);
  area.location = area.location + block_offset;
  const gfx2d::IntRect rect = PixelSnappedRect(area);
  if (rect.IsEmpty()) return;
  canvas->DrawRect(rect.ToRect(), gfx2d::Paint(color));
}

// Records one block's inline content as one drawing, line by line: the line's inline boxes'
// decorations, then its text with the text's decorations. What an inline box with a mask or a clip
// path holds (its own decorations, the boxes and text inside it) is drawn after the rest, into a
// layer that the box's mask then keeps only where it covers it, and its clip path only inside its
// shape, and that blends with what lies under it in the box's blend mode.
// FIXME: atomic inline boxes (inline blocks, images) are painted with the boxes' backgrounds,
// before every block's lines: an inline box's background covers the atomic boxes inside it, and
// its mask does not reach them.
void PaintLines(const LayoutNodeBase& block, SubpixelPair block_offset, TypefaceTable* faces,
                const gfx2d::Rect& viewport, gfx2d::DisplayList* list, size_t first_line = 0,
                size_t end_line = SIZE_MAX) {
  const LineBoxSequence* lines = block.line_boxes();
  if (lines == nullptr || lines->empty()) return;
  end_line = std::min(end_line, lines->lines().size());
  if (first_line >= end_line) return;
  struct TextPaint {
    const TextBox* box;
    base::RefPtr<gfx2d::TextBlob> blob;
    uint32_t color;
    std::vector<Decoration> decorations;
    Emphasis emphasis;
    const LayoutNodeBase* owner = nullptr;  // the masked inline box around it, if any
    int32_t line = 0;                       // the index of its line
    DecorationPlace block_place;            // where the block's decorations go along it
    const ComputedStyle* style = nullptr;   // the style its text shadows come from
    base::RefPtr<gfx2d::TextBlob> upright;  // its glyphs standing upright on a vertical line
  };
  // The block's decorations are sized by its own font, on both kinds of line.
  std::shared_ptr<const Font> block_fonts[2];
  for (int first = 0; first < 2; ++first) {
    if (const ComputedStyle* style = PaintStyleOf(block, first == 1)) {
      block_fonts[first] = FontForStyle(*style);
    }
  }
  std::vector<TextPaint> texts;
  SubpixelRect covered;
  bool any = false;
  int32_t line_index = static_cast<int32_t>(first_line);
  for (size_t l = first_line; l < end_line; ++l) {
    const RootLineBox& line = lines->lines()[l];
    SubpixelRect line_rect = line.rect;
    for (const TextBox& box : line.text_boxes) line_rect.Unite(box.rect);
    if (line.ellipsis) line_rect.Unite(line.ellipsis->rect);
    if (!any) {
      covered = line_rect;
      any = true;
    } else {
      covered.Unite(line_rect);
    }
    // A cut line's ellipsis paints after its text, as the text it follows would.
    const TextBox* ellipsis = line.ellipsis ? &*line.ellipsis : nullptr;
    for (size_t b = 0; b < line.text_boxes.size() + (ellipsis != nullptr ? 1 : 0); ++b) {
      const TextBox& box = b < line.text_boxes.size() ? line.text_boxes[b] : *ellipsis;
      const LayoutNodeBase* node = box.node != nullptr ? box.node : &block;
      if (!IsVisible(node->style())) continue;
      texts.push_back(
          {&box,
           BlobFor(box, block_offset, faces),
           TextColorOf(box, block, line.first_line_style),
           DecorationsFor(node, block, line.first_line_style),
           EmphasisOf(PaintStyleOf(*node, line.first_line_style)),
           nullptr,
           line_index,
           {block_fonts[line.first_line_style ? 1 : 0].get(), line.baseline},
           PaintStyleOf(*node, line.first_line_style),
           HasVerticalLines(block) ? UprightBlobFor(box, block_offset, faces) : nullptr});
    }
    ++line_index;
  }
  if (!any) return;
  covered.location.first = covered.location.first + block_offset.first;
  covered.location.second = covered.location.second + block_offset.second;
  gfx2d::IntRect visual = PixelSnappedRect(covered);
  // Room for decorations, inline box padding and borders and glyphs reaching past their boxes.
  visual.Outset(std::max<int32_t>(16, visual.height));
  for (const TextPaint& text : texts) {
    if (text.blob == nullptr) continue;
    gfx2d::IntRect bounds = gfx2d::IntRect::Enclosing(
        text.style != nullptr ? TextShadowBounds(*text.style, text.blob->bounds())
                              : text.blob->bounds());
    bounds.Outset(1);
    visual.Union(bounds);
  }
  const std::vector<InlineBoxArea> areas = InlineBoxAreasOf(block);
  const std::vector<StripPlace> places = StripPlacesOf(areas);
  // Room for the inline boxes' shadows.
  float shadow_reach = 0;
  for (const InlineBoxArea& area : areas) {
    float reach[4];
    OuterShadowReach(*area.box->style(), reach);
    for (float side : reach) shadow_reach = std::max(shadow_reach, side);
  }
  if (shadow_reach > 0) visual.Outset(static_cast<int32_t>(std::ceil(shadow_reach)));
  // The masked inline boxes, outermost, in the order their first pieces come.
  // Optimization: lines without a masked box skip the walks up from their text.
  std::vector<const LayoutNodeBase*> owners(areas.size(), nullptr);
  std::vector<const LayoutNodeBase*> masked;
  bool any_masked = false;
  for (const InlineBoxArea& area : areas) {
    any_masked = any_masked || CutsInlineContent(*area.box->style());
  }
  if (any_masked) {
    for (size_t i = 0; i < areas.size(); ++i) {
      owners[i] = MaskedInlineOwner(areas[i].box, block);
      if (owners[i] != nullptr &&
          std::find(masked.begin(), masked.end(), owners[i]) == masked.end()) {
        masked.push_back(owners[i]);
      }
    }
    for (TextPaint& text : texts) text.owner = MaskedInlineOwner(text.box->node, block);
  }
  // Lines are laid out horizontally; a block of vertical lines paints each turned to where it
  // shows (LineRectToPhysical): a quarter turn clockwise about the block, and in vertical-lr
  // each line moved to stand as far from the left edge as it stood from the right.
  const bool vertical = HasVerticalLines(block);
  const bool from_left =
      vertical && block.style()->GetWritingMode() == kVerticalLeftToRightWritingMode;
  const float block_width = vertical ? block.box_geometry()->frame_rect.size.first.ToFloat() : 0;
  const auto turn_for = [&](const RootLineBox* line) {
    const float x = block_offset.first.ToFloat();
    const float y = block_offset.second.ToFloat();
    float shift = 0;
    if (from_left && line != nullptr) {
      shift =
          (line->line_top() + line->line_top() + line->logical_height()).ToFloat() - block_width;
    }
    return gfx2d::Matrix::MakeAll(0, -1, y + x + block_width + shift, 1, 0, y - x, 0, 0, 1);
  };
  if (vertical) {
    const gfx2d::Rect turned = turn_for(nullptr).MapRect(visual.ToRect());
    visual = gfx2d::IntRect::Enclosing(turned);
    if (from_left) {
      // Lines moved across the block stay within its mirror image.
      const float mirror = 2 * block_offset.first.ToFloat() + block_width;
      visual.Union(gfx2d::IntRect::Enclosing(gfx2d::Rect::MakeLTRB(
          mirror - turned.right, turned.top, mirror - turned.left, turned.bottom)));
    }
  }
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(visual.ToRect());
  const auto begin_line = [&](const RootLineBox* line) {
    if (!vertical) return;
    canvas->Save();
    canvas->Concat(turn_for(line));
  };
  const auto finish_line = [&] {
    if (vertical) canvas->Restore();
  };
  // Line by line, each line's inline boxes' backgrounds and borders, then its text: the boxes
  // of a line paint over the lines before it where their padding and borders reach up.
  // The areas of each line, outer boxes first.
  std::vector<std::vector<size_t>> line_areas(lines->lines().size());
  for (size_t i = 0; i < areas.size(); ++i) {
    line_areas[static_cast<size_t>(areas[i].line)].push_back(i);
  }
  auto draw_content = [&](const LayoutNodeBase* owner) {
    size_t next_text = 0;
    for (int32_t line = static_cast<int32_t>(first_line); line < line_index; ++line) {
      begin_line(&lines->lines()[static_cast<size_t>(line)]);
      DrawInlineBoxDecorations(block, areas, places, owners, owner,
                               line_areas[static_cast<size_t>(line)], block_offset, faces, viewport,
                               canvas);
      for (; next_text < texts.size() && texts[next_text].line == line; ++next_text) {
        const TextPaint& text = texts[next_text];
        if (text.owner != owner) continue;
        DrawTextMarkers(*text.box, lines->lines()[static_cast<size_t>(line)], block_offset, canvas);
        DrawSelectionHighlight(*text.box, lines->lines()[static_cast<size_t>(line)], block_offset,
                               canvas);
        DrawDecorations(*text.box, block_offset, text.decorations, text.block_place, false, canvas);
        if (text.blob != nullptr) {
          gfx2d::Paint paint(text.color);
          paint.SetAntiAlias(true);
          // The text's shadows go under its glyphs, the first given on top.
          if (text.style != nullptr) {
            DrawTextShadows(*text.style, text.blob->bounds(), canvas, [&](float dx, float dy) {
              canvas->DrawTextBlob(text.blob.get(), dx, dy, paint);
            });
          }
          canvas->DrawTextBlob(text.blob.get(), 0, 0, paint);
        }
        if (text.upright != nullptr) {
          gfx2d::Paint paint(text.color);
          paint.SetAntiAlias(true);
          canvas->Save();
          canvas->Concat(UprightTurn());
          if (text.style != nullptr) {
            DrawTextShadows(*text.style, text.upright->bounds(), canvas, [&](float dx, float dy) {
              canvas->DrawTextBlob(text.upright.get(), dx, dy, paint);
            });
          }
          canvas->DrawTextBlob(text.upright.get(), 0, 0, paint);
          canvas->Restore();
        }
        DrawDecorations(*text.box, block_offset, text.decorations, text.block_place, true, canvas);
        DrawEmphasisMarks(*text.box, block_offset, text.emphasis, faces, canvas);
      }
      finish_line();
    }
  };
  begin_line(&lines->lines().front());
  DrawFirstLineBackground(block, block_offset, canvas);
  finish_line();
  draw_content(nullptr);
  const gfx2d::Rect bounds = visual.ToRect();
  for (const LayoutNodeBase* owner : masked) {
    // What the box paints, cut by its mask and clip path, then blends with what lies under it.
    gfx2d::Paint blend;
    blend.SetBlendMode(BoxBlendModeOf(*owner->style()));
    canvas->SaveLayer(&bounds, &blend);
    draw_content(owner);
    gfx2d::Paint keep;
    keep.SetBlendMode(gfx2d::BlendMode::kDstIn);
    if (MasksInlineContent(*owner->style())) {
      canvas->SaveLayer(&bounds, &keep);
      begin_line(nullptr);
      DrawInlineBoxMask(block, areas, places, *owner, block_offset, faces, viewport, canvas);
      finish_line();
      canvas->Restore();
    }
    // The clip path keeps what the mask left only inside the shape.
    gfx2d::Path probe;
    if (ClipPathOfInlineBox(*owner, gfx2d::Rect::MakeWH(1, 1), &probe)) {
      canvas->SaveLayer(&bounds, &keep);
      begin_line(nullptr);
      DrawInlineBoxClip(areas, places, *owner, block_offset, canvas);
      finish_line();
      canvas->Restore();
    }
    canvas->Restore();
  }
  list->AppendDrawing(recorder.FinishRecordingAsPicture(), visual);
}

// Calls `visit(box, border_box)` for every box under (and including) `tree_root` in tree order,
// the border box in tree coordinates. The walk keeps its own stack.
template <typename Visit>
void ForEachBox(const LayoutNodeBase& tree_root, Visit visit) {
  struct Pending {
    const LayoutNodeBase* node;
    SubpixelPair container_offset;
  };
  std::vector<Pending> stack;
  stack.push_back({&tree_root, SubpixelPair()});
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    const LayoutNodeBase& node = *pending.node;
    SubpixelPair children_offset = pending.container_offset;
    if (const LayoutBoxGeometry* geometry = node.box_geometry()) {
      const SubpixelRect border_box = &node == &tree_root
                                          ? SubpixelRect{SubpixelPair(), geometry->frame_rect.size}
                                          : BorderBoxAt(node, pending.container_offset);
      children_offset = border_box.location;
      visit(node, border_box);
    }
    // Children go on the stack last first, so they come off in tree order.
    for (const LayoutNodeBase* child = node.last_child(); child != nullptr;
         child = child->previous_sibling()) {
      stack.push_back({child, children_offset});
    }
  }
}

// Whether a box has a background of its own: a colour that shows, or a layer image.
bool HasBackground(const LayoutNodeBase& box) {
  return !IsTransparent(BackgroundColorOf(box)) ||
         (box.style() != nullptr && HasLayerImage(*box.style()));
}

// The box whose background the canvas takes: the root's when it has one, else the body's (null
// when neither box is there).
const LayoutNodeBase* CanvasSourceBox(const CanvasRoots& roots) {
  if (roots.root_box != nullptr && HasBackground(*roots.root_box)) return roots.root_box;
  return roots.body_box != nullptr ? roots.body_box : roots.root_box;
}

// The box whose background the canvas took, besides the root's: the body's when the root had
// none.
const LayoutNodeBase* PropagatedBody(const CanvasRoots& roots) {
  const LayoutNodeBase* source = CanvasSourceBox(roots);
  return source != nullptr && source == roots.body_box ? source : nullptr;
}

}  // namespace

uint32_t CanvasBackgroundColor(const CanvasRoots& roots) {
  const LayoutNodeBase* source = CanvasSourceBox(roots);
  if (source == nullptr) return kWhiteColor;
  const uint32_t color = BackgroundColorOf(*source);
  return IsTransparent(color) ? kWhiteColor : color;
}

namespace {

struct PaintContext {
  const LayoutNodeBase* tree_root;
  const CanvasRoots* roots;
  const LayoutNodeBase* propagated_body;
  TypefaceTable faces;
  gfx2d::DisplayList* list;
  // The view's scroll offset, by which the tree is painted moved back.
  SubpixelPair view_scroll = SubpixelPair();
  // How many layers are being painted, one inside the other.
  int32_t layer_depth = 0;
  // The innermost box whose clipped contents are being painted (null: none): positioned boxes
  // that escape its clip are left to the layer that paints it.
  const LayoutNodeBase* clipper = nullptr;
  // The clips open in the display list around what is being painted, the innermost last: the
  // CSS clip rectangles of the boxes they belong to (`owner` set) and the shapes and masks
  // (`owner` null), which a box inside never escapes.
  struct OpenClip {
    const LayoutNodeBase* owner;
    gfx2d::IntRect rect;
  };
  std::vector<OpenClip> open_clips = {};
  // A reflection is being painted: the reflected boxes inside it show no reflections of their
  // own, so that nested reflections cost a copy each rather than doubling at every level.
  bool in_reflection = false;
  // How many translucent groups are open, one inside the other (each a layer of pixels).
  int32_t open_groups = 0;
  // The translucent box whose opacity goes into its colours in place of a group (FoldsOpacity),
  // and that opacity.
  const LayoutNodeBase* folded_box = nullptr;
  uint8_t folded_alpha = 255;
};

// Translucent groups nested deeper than this paint without a layer of their own (their opacity
// left out), so that deep nests of translucent boxes keep their layers' pixels bounded.
inline constexpr int32_t kMaxOpenGroups = 32;

// Layers nested deeper than this are not painted, so that painting's recursion through
// positioned boxes and clipping boxes stays within the native stack however deep the tree is.
inline constexpr int32_t kMaxPaintedLayerDepth = 512;

// The paddings of an inline box on the lines of `block`: percentages of the block's content
// width, as its lines resolved them.
BoxOutsets InlinePaddingsOf(const LayoutNodeBase& box, const LayoutNodeBase& block) {
  SubpixelLength base;
  if (const LayoutBoxGeometry* geometry = block.box_geometry()) {
    const EdgeSet& edges = block.style()->box().edges;
    const BoxOutsets block_padding = block.UsedPaddings();
    base = geometry->frame_rect.size.first -
           SubpixelLength::FromFloat(edges.edges[kLeftSide].UsedWidth()) -
           SubpixelLength::FromFloat(edges.edges[kRightSide].UsedWidth()) - block_padding.left -
           block_padding.right;
  }
  const Length* paddings = box.style()->box().paddings;
  auto side = [&](int s) {
    return std::max(SubpixelLength(), LengthMinimumValue(paddings[s], base));
  };
  return {side(kTopSide), side(kRightSide), side(kBottomSide), side(kLeftSide)};
}

// The background boxes of `box` with its border box at `border_box`: its borders as wide as they
// are drawn, its used paddings (for an inline box, those it has on the lines of `block`).
BackgroundBoxes BackgroundBoxesOf(const LayoutNodeBase& box, const gfx2d::Rect& border_box,
                                  const LayoutNodeBase* block = nullptr) {
  const EdgeSet& edges = box.style()->box().edges;
  auto width = [&](int side) {
    return static_cast<float>(PixelWidth(edges.edges[side].UsedWidth()));
  };
  const BoxOutsets padding =
      block != nullptr && !box.IsBox() ? InlinePaddingsOf(box, *block) : box.UsedPaddings();
  return BackgroundBoxes::Of(
      border_box, {width(kTopSide), width(kRightSide), width(kBottomSide), width(kLeftSide)},
      {padding.top.ToFloat(), padding.right.ToFloat(), padding.bottom.ToFloat(),
       padding.left.ToFloat()});
}

// The padding box of a box whose border box is at `border_box`, in whole pixels as its overflow
// clip is.
gfx2d::Rect ClipPaddingBox(const LayoutNodeBase& node, const SubpixelRect& border_box) {
  return BackgroundBoxesOf(node, PixelSnappedRect(border_box).ToRect()).padding_box;
}

// What the layers of `box` (painted at `rect`) are placed against. A box that scrolls its overflow
// also has the boxes around its scrolled contents: its scrollable area as the padding box, moved
// back by the scroll offset as its contents are.
BackgroundFrame BackgroundFrameOf(const LayoutNodeBase& box, const gfx2d::IntRect& rect,
                                  const BackgroundSetting& setting) {
  BackgroundFrame frame;
  frame.boxes = BackgroundBoxesOf(box, ToRect(rect), setting.block);
  frame.viewport = setting.viewport;
  if (!ClipsContents(box)) return frame;
  const SubpixelRect contents = box.ScrolledContentsRect();
  if (contents.IsEmpty()) return frame;
  const SubpixelRect scrolled{
      setting.border_box.location + contents.location - box.ContentsScrollOffset(), contents.size};
  const gfx2d::Rect padding_box = PixelSnappedRect(scrolled).ToRect();
  const BackgroundBoxes& own = frame.boxes;
  const gfx2d::Rect border_box =
      gfx2d::Rect::MakeLTRB(padding_box.left - (own.padding_box.left - own.border_box.left),
                            padding_box.top - (own.padding_box.top - own.border_box.top),
                            padding_box.right + (own.border_box.right - own.padding_box.right),
                            padding_box.bottom + (own.border_box.bottom - own.padding_box.bottom));
  frame.scrolled = BackgroundBoxesOf(box, border_box);
  frame.scrolls_contents = true;
  return frame;
}

// One run of glyphs that a background clipped to the text shows through, in tree coordinates,
// within `clip` when a box it sits in clips its overflow.
struct TextMaskRun {
  base::RefPtr<gfx2d::TextBlob> blob;
  bool clipped = false;
  gfx2d::Rect clip;
};

// The glyphs of the text an inline box holds, on its block's lines.
std::vector<TextMaskRun> InlineTextMaskOf(const LayoutNodeBase& box,
                                          const BackgroundSetting& setting) {
  std::vector<TextMaskRun> runs;
  const LineBoxSequence* lines = setting.block->line_boxes();
  if (lines == nullptr) return runs;
  auto inside = [&](const LayoutNodeBase* node) {
    for (; node != nullptr && node != setting.block; node = node->parent()) {
      if (node == &box) return true;
    }
    return false;
  };
  for (const RootLineBox& line : lines->lines()) {
    for (const TextBox& text : line.text_boxes) {
      if (text.node == nullptr || !inside(text.node) || !IsVisible(text.node->style())) continue;
      base::RefPtr<gfx2d::TextBlob> blob = BlobFor(text, setting.block_offset, setting.faces);
      if (blob != nullptr) runs.push_back({std::move(blob), false, gfx2d::Rect()});
    }
  }
  return runs;
}

// The glyphs of the text of `box`: its own lines and those of the boxes in its flow (floats and
// inline blocks among them), where they are painted. Positioned boxes paint apart and are left
// out with what they hold, as is text that its visibility hides.
std::vector<TextMaskRun> TextMaskOf(const LayoutNodeBase& box, const BackgroundSetting& setting) {
  struct Pending {
    const LayoutNodeBase* node;
    SubpixelPair container_offset;
    bool clipped;
    gfx2d::Rect clip;
  };
  std::vector<TextMaskRun> runs;
  if (setting.block != nullptr) return InlineTextMaskOf(box, setting);
  std::vector<Pending> stack;
  stack.push_back({&box, SubpixelPair(), false, gfx2d::Rect()});
  while (!stack.empty()) {
    Pending pending = stack.back();
    stack.pop_back();
    const LayoutNodeBase& node = *pending.node;
    if (&node != &box && node.IsBox() && IsPositioned(node.style())) continue;
    SubpixelRect border_box{pending.container_offset, SubpixelPair()};
    if (&node == &box) {
      border_box = setting.border_box;
    } else if (node.box_geometry() != nullptr) {
      border_box = BorderBoxAt(node, pending.container_offset);
    }
    // A box that clips its overflow shows its lines and children scrolled, within its padding box.
    SubpixelPair origin = border_box.location;
    if (ClipsContents(node)) {
      const gfx2d::Rect padding_box = ClipPaddingBox(node, border_box);
      if (!pending.clipped) {
        pending.clip = padding_box;
      } else if (!pending.clip.Intersect(padding_box)) {
        pending.clip = gfx2d::Rect();
      }
      pending.clipped = true;
      origin = origin - node.ContentsScrollOffset();
    }
    if (const LineBoxSequence* lines = node.line_boxes()) {
      for (const RootLineBox& line : lines->lines()) {
        for (const TextBox& text : line.text_boxes) {
          const LayoutNodeBase* owner = text.node != nullptr ? text.node : &node;
          if (!IsVisible(owner->style())) continue;
          base::RefPtr<gfx2d::TextBlob> blob = BlobFor(text, origin, setting.faces);
          if (blob != nullptr) runs.push_back({std::move(blob), pending.clipped, pending.clip});
        }
      }
    }
    for (const LayoutNodeBase* child = node.last_child(); child != nullptr;
         child = child->previous_sibling()) {
      stack.push_back({child, origin, pending.clipped, pending.clip});
    }
  }
  return runs;
}

// Runs `draw` within `area` so that what it draws shows only through the glyphs of `mask`: the
// glyphs go into a layer, and what `draw` draws goes onto them keeping their coverage.
template <typename Draw>
void DrawThroughText(const std::vector<TextMaskRun>& mask, const gfx2d::Rect& area,
                     gfx2d::Canvas* canvas, Draw draw) {
  canvas->Save();
  canvas->ClipRect(area);
  canvas->SaveLayer(&area, nullptr);
  gfx2d::Paint glyphs(kBlackColor);
  glyphs.SetAntiAlias(true);
  for (const TextMaskRun& run : mask) {
    if (run.clipped) {
      canvas->Save();
      canvas->ClipRect(run.clip);
    }
    canvas->DrawTextBlob(run.blob.get(), 0, 0, glyphs);
    if (run.clipped) canvas->Restore();
  }
  gfx2d::Paint through;
  through.SetBlendMode(gfx2d::BlendMode::kSrcIn);
  canvas->SaveLayer(&area, &through);
  draw();
  canvas->Restore();
  canvas->Restore();
  canvas->Restore();
}

// A filter whose alpha is the luminance of the colour times its alpha: the colour is laid over
// black first (what is transparent becomes black), then its luminance becomes the alpha.
base::RefPtr<gfx2d::ColorFilter> LuminanceToAlphaFilter() {
  static constexpr float kLuminance[20] = {0, 0, 0, 0, 0, 0,       0,       0,       0, 0,
                                           0, 0, 0, 0, 0, 0.2125f, 0.7154f, 0.0721f, 0, 0};
  return gfx2d::ColorFilter::MakeCompose(
      gfx2d::ColorFilter::MakeMatrix(kLuminance),
      gfx2d::ColorFilter::MakeMode(0xFF000000u, gfx2d::BlendMode::kDstOver));
}

// Draws the chain of layers that starts at `first` (the box's background or mask layers): the
// colour (unless transparent) within the areas of the bottom layer, then the layers' images from
// the last layer up, each in the areas of its attachment, origin and clip; what is clipped to the
// text shows through the glyphs of the box's text alone. Each background image blends with what
// the layers beneath it and the colour drew, in its blend mode, the whole background drawn apart
// from what lies under the box when any layer blends; each mask image but the bottom one meets
// those beneath it by its composite operator.
void DrawLayerChain(const LayoutNodeBase& box, const gfx2d::IntRect& rect,
                    const BackgroundSetting& setting, const LayerRecord& first, uint32_t color,
                    bool mask_chain, gfx2d::Canvas* canvas) {
  const BackgroundFrame frame = BackgroundFrameOf(box, rect, setting);
  // The image list says how many layers there are; records past it (made by a longer list of
  // another field) are not layers.
  std::vector<const LayerRecord*> layers;
  const uint32_t count = first.ImageLayerCount();
  for (const LayerRecord* layer = &first; layer != nullptr && layers.size() < count;
       layer = layer->next()) {
    layers.push_back(layer);
  }
  // The glyphs are gathered once, for the first paint clipped to them.
  bool gathered = false;
  std::vector<TextMaskRun> mask;
  auto draw_within = [&](LayerAreas& areas, auto draw) {
    if (setting.slice != nullptr && !areas.paint_area.Intersect(*setting.slice)) return;
    if (areas.paint_area.IsEmpty()) return;
    if (!areas.clips_to_text) return draw();
    if (!gathered) {
      mask = TextMaskOf(box, setting);
      gathered = true;
    }
    if (!mask.empty()) DrawThroughText(mask, areas.paint_area, canvas, draw);
  };
  auto mode_of = [&](const LayerRecord& layer) {
    if (!mask_chain) return LayerBlendModeOf(layer);
    return &layer == layers.back() ? gfx2d::BlendMode::kSrcOver : LayerCompositeOf(layer);
  };
  bool blends = false;
  if (!mask_chain && g_layer_image_painter != nullptr) {
    for (const LayerRecord* layer : layers) {
      blends = blends || (layer->image != nullptr && mode_of(*layer) != gfx2d::BlendMode::kSrcOver);
    }
  }
  if (blends) canvas->SaveLayer(nullptr, nullptr);
  if (!IsTransparent(color)) {
    LayerAreas areas = LayerAreasOf(*layers.back(), frame);
    draw_within(areas, [&] { canvas->DrawRect(areas.paint_area, gfx2d::Paint(color)); });
  }
  if (g_layer_image_painter != nullptr) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      const LayerRecord& layer = **it;
      if (layer.image == nullptr) continue;
      LayerAreas areas = LayerAreasOf(layer, frame);
      if (areas.positioning_area.IsEmpty()) continue;
      const gfx2d::BlendMode mode = mode_of(layer);
      if (mode != gfx2d::BlendMode::kSrcOver) {
        gfx2d::Paint meet;
        meet.SetBlendMode(mode);
        canvas->SaveLayer(nullptr, &meet);
      }
      const bool luminance = mask_chain && LayerMaskSourceOf(layer) == MaskSource::kLuminance;
      if (luminance) {
        gfx2d::Paint to_alpha;
        to_alpha.SetColorFilter(LuminanceToAlphaFilter());
        canvas->SaveLayer(nullptr, &to_alpha);
      }
      draw_within(areas, [&] {
        g_layer_image_painter(box, layer, areas.positioning_area, areas.paint_area, canvas);
      });
      if (luminance) canvas->Restore();
      if (mode != gfx2d::BlendMode::kSrcOver) canvas->Restore();
    }
  }
  if (blends) canvas->Restore();
}

// The box's background colour and layer images.
void DrawBoxBackground(const LayoutNodeBase& box, const gfx2d::IntRect& rect,
                       const BackgroundSetting& setting, gfx2d::Canvas* canvas) {
  if (BackgroundLeftOut(*box.style())) return;
  DrawLayerChain(box, rect, setting, box.style()->layers().first, BackgroundColorOf(box), false,
                 canvas);
}

void DrawBoxMaskLayers(const LayoutNodeBase& box, const gfx2d::IntRect& rect,
                       const BackgroundSetting& setting, gfx2d::Canvas* canvas) {
  DrawLayerChain(box, rect, setting, box.style()->extra().mask_layers, kTransparentColor, true,
                 canvas);
}

// The viewport in painted coordinates: the tree root's size at the origin, the tree scrolling
// under it.
gfx2d::Rect ViewportOf(const LayoutNodeBase& tree_root) {
  const LayoutBoxGeometry* geometry = tree_root.box_geometry();
  if (geometry == nullptr) return gfx2d::Rect();
  return gfx2d::Rect::MakeWH(geometry->frame_rect.size.first.ToFloat(),
                             geometry->frame_rect.size.second.ToFloat());
}

// The content box of a border box: its borders and fixed paddings taken off.
gfx2d::Rect ContentRect(const ComputedStyle& style, const gfx2d::IntRect& border_box) {
  const EdgeSet& edges = style.box().edges;
  auto inset = [&](int side) {
    return static_cast<float>(PixelWidth(edges.edges[side].UsedWidth())) +
           FixedPixels(style.box().paddings[side]);
  };
  gfx2d::Rect rect = border_box.ToRect();
  return gfx2d::Rect::MakeLTRB(rect.left + inset(kLeftSide), rect.top + inset(kTopSide),
                               rect.right - inset(kRightSide), rect.bottom - inset(kBottomSide));
}

void AppendPicture(gfx2d::PictureRecorder* recorder, const gfx2d::IntRect& rect,
                   gfx2d::DisplayList* list) {
  list->AppendDrawing(recorder->FinishRecordingAsPicture(), rect);
}

// The outline of a visible box: a frame of the outline's width and style around its border box,
// `outline-offset` away from it.
void PaintOutline(const LayoutNodeBase& node, const gfx2d::IntRect& border_box,
                  gfx2d::DisplayList* list) {
  const ComputedStyle& style = *node.style();
  const OutlineRecord& outline = style.extra().outline;
  const int32_t width = PixelWidth(outline.edge.UsedWidth());
  if (width <= 0) return;
  const uint32_t color = outline.edge.IsCurrentColor() ? style.font().color : outline.color;
  if (IsTransparent(color)) return;
  gfx2d::IntRect rect = border_box;
  rect.Outset(width + static_cast<int32_t>(std::round(outline.offset)));
  if (rect.IsEmpty()) return;
  SidePaint sides[4];
  // An auto outline keeps the dotted style beside its flag and draws as a solid line.
  const uint32_t line_style = outline.LineStyleIsAuto() ? kEdgeStyleSolid : outline.LineStyleKind();
  for (SidePaint& side : sides) side = {width, line_style, color};
  gfx2d::PictureRecorder recorder;
  DrawFrame(rect, sides, recorder.BeginRecording(rect.ToRect()));
  AppendPicture(&recorder, rect, list);
}

void PaintLayerTree(const LayoutNodeBase& start, SubpixelPair container_offset,
                    PaintContext* context);

// Where a positioned box's layer is painted from. It does not follow the scroll offsets of the
// boxes between it and its containing block; a fixed box laid out against the viewport stays
// where the view shows it however far the view is scrolled, so the view's scroll is added back.
SubpixelPair PositionedContainerOffset(const PaintLayer::Positioned& positioned,
                                       const PaintContext& context) {
  const SubpixelPair offset = PositionedBoxContainerOffset(positioned);
  return FixedToTreeRoot(*positioned.node) ? offset + context.view_scroll : offset;
}

// Paints the layer a positioned box (or a box of the top layer) starts.
void PaintPositionedLayer(const PaintLayer::Positioned& positioned, PaintContext* context) {
  if (context->layer_depth >= kMaxPaintedLayerDepth) return;
  ++context->layer_depth;
  // A fixed box laid out against a block above the boxes whose clip rectangles are open is
  // painted with those clips closed, and they open again after it, so the paint order stays.
  std::vector<PaintContext::OpenClip>& open = context->open_clips;
  size_t kept = open.size();
  while (kept > 0 && open[kept - 1].owner != nullptr &&
         EscapesCssClipOf(*positioned.node, *open[kept - 1].owner)) {
    --kept;
  }
  const std::vector<PaintContext::OpenClip> closed(open.begin() + kept, open.end());
  open.resize(kept);
  for (size_t i = 0; i < closed.size(); ++i) {
    context->list->AppendEnd(gfx2d::PaintOpKind::kClipEnd);
  }
  PaintLayerTree(*positioned.node, PositionedContainerOffset(positioned, *context), context);
  for (const PaintContext::OpenClip& clip : closed) {
    context->list->AppendBegin<gfx2d::ClipBeginOp>(clip.rect, clip.rect,
                                                   std::vector<gfx2d::RoundedRectangle>{}, false);
    open.push_back(clip);
  }
  --context->layer_depth;
}

// The layers of a box whose children share its 3D space in the order they paint: farthest
// from the viewer first, by the depth of their middles; equal depths (and boxes whose depth is
// not finite, taken as the plane's) keep their z-index and tree order.
std::vector<PaintLayer::Positioned> SortedByDepth(const std::vector<PaintLayer::Positioned>& all,
                                                  const PaintContext& context) {
  std::vector<std::pair<double, PaintLayer::Positioned>> placed;
  placed.reserve(all.size());
  for (const PaintLayer::Positioned& positioned : all) {
    double depth = 0;
    if (positioned.node->box_geometry() != nullptr) {
      const gfx2d::Rect border_box =
          PixelSnappedRect(
              BorderBoxAt(*positioned.node, PositionedContainerOffset(positioned, context)))
              .ToRect();
      if (!BoxDepthOf(*positioned.node, border_box, &depth)) depth = 0;
    }
    placed.emplace_back(depth, positioned);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PaintLayer::Positioned> sorted;
  sorted.reserve(placed.size());
  for (const auto& entry : placed) sorted.push_back(entry.second);
  return sorted;
}

void PaintPositioned(const PaintLayer& layer, bool negative, PaintContext* context) {
  const LayoutNodeBase* start = layer.boxes.empty() ? nullptr : layer.boxes.front().node;
  if (start != nullptr && layer.positioned.size() > 1 && UsedPreserves3D(*start)) {
    for (const PaintLayer::Positioned& positioned : SortedByDepth(layer.positioned, *context)) {
      if ((positioned.z_index < 0) != negative) continue;
      PaintPositionedLayer(positioned, context);
    }
    return;
  }
  for (const PaintLayer::Positioned& positioned : layer.positioned) {
    if ((positioned.z_index < 0) != negative) continue;
    PaintPositionedLayer(positioned, context);
  }
}

// The smallest rectangle holding both; an empty one adds nothing.
gfx2d::IntRect UnionOf(const gfx2d::IntRect& a, const gfx2d::IntRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  const int64_t left = std::min(a.x, b.x);
  const int64_t top = std::min(a.y, b.y);
  const int64_t right = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t bottom = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
  };
  return {static_cast<int32_t>(left), static_cast<int32_t>(top), clamp(right - left),
          clamp(bottom - top)};
}

// A box's own paint in its layer: its background, borders, replaced content and, for a control
// with an appearance, the theme's drawing.
void PaintBoxOfLayer(const PaintLayer::Placed& placed, PaintContext* context) {
  const LayoutNodeBase& node = *placed.node;
  // The tree's root stands for the viewport, which the canvas fills: it draws nothing itself.
  if (&node == context->tree_root || (node.IsInlineLevel() && !node.IsBox())) return;
  if (node.style() == nullptr || !IsVisible(node.style()) || node.HidesOwnDecorations()) return;
  const bool paints_background =
      &node != context->roots->root_box && &node != context->propagated_body;
  // A field set's decorations start where its border stands behind the legend.
  SubpixelRect decorated = placed.border_box;
  SubpixelLength caption_inset;
  SubpixelRect caption_gap;
  const bool behind_caption = node.DecorationsBehindCaption(&caption_inset, &caption_gap);
  if (behind_caption) decorated.ShiftYEdgeTo(decorated.y() + caption_inset);
  const gfx2d::IntRect rect = PixelSnappedRect(decorated);
  if (rect.IsEmpty()) return;
  const gfx2d::Image* image = node.replaced_image();
  // A control with an appearance the theme draws: the theme paints it in place of its CSS
  // background and borders, unless the author gave it a background or border of their own.
  const NativeTheme& theme = NativeTheme::Get();
  const uint32_t appearance = ThemeAppearanceOf(*node.style());
  const bool themed = appearance != kAppearanceNone && theme.Draws(appearance);
  if (!themed && !HasDecorations(node, paints_background) && image == nullptr) return;
  gfx2d::PictureRecorder recorder;
  gfx2d::IntRect bounds = DecorationBounds(*node.style(), rect);
  if (themed) bounds = UnionOf(bounds, theme.InflateRect(appearance, rect));
  gfx2d::Canvas* canvas = recorder.BeginRecording(bounds.ToRect());
  const BackgroundSetting background{decorated, ViewportOf(*context->tree_root), &context->faces,
                                     nullptr, SubpixelPair()};
  const uint8_t alpha = &node == context->folded_box ? context->folded_alpha : uint8_t{255};
  if (behind_caption && !caption_gap.IsEmpty() && !themed) {
    // The border is broken where the legend stands; the background still shows there.
    const SubpixelRect gap_box{placed.border_box.location + caption_gap.location, caption_gap.size};
    const gfx2d::Rect gap = PixelSnappedRect(gap_box).ToRect();
    canvas->Save();
    canvas->ClipRect(gap, gfx2d::ClipOp::kDifference);
    DrawBoxDecorations(node, rect, paints_background ? &background : nullptr, canvas, alpha);
    canvas->Restore();
    if (paints_background) {
      canvas->Save();
      canvas->ClipRect(gap);
      DrawBoxBackground(node, rect, background, canvas);
      canvas->Restore();
    }
  } else if (!themed || ThemeAuthorStyledBox(*node.style())) {
    DrawBoxDecorations(node, rect, paints_background ? &background : nullptr, canvas, alpha);
  }
  if (themed) {
    ControlState state;
    if (ControlStateSource source = GetControlStateSource()) source(node, &state);
    (void)theme.Paint(appearance, state, *node.style(), rect, canvas);
  }
  if (image != nullptr) {
    const gfx2d::Rect content = ContentRect(*node.style(), rect);
    if (!content.IsEmpty()) {
      gfx2d::Paint paint;
      paint.SetFilterQuality(gfx2d::FilterQuality::kLow);
      // Rounded corners cut the image too, along the inner edge of the borders.
      const gfx2d::RoundedRectangle outer = BorderBoxRounding(*node.style(), rect.ToRect());
      const bool rounded = !outer.IsRect();
      if (rounded) {
        SidePaint sides[4];
        BorderSides(*node.style(), rect, sides);
        canvas->Save();
        canvas->ClipRRect(PaddingBoxRounding(outer, sides), true);
      }
      canvas->DrawImageRect(image, content, &paint);
      if (rounded) canvas->Restore();
    }
  }
  AppendPicture(&recorder, bounds, context->list);
}

// The scrollbars of a box that scrolls its overflow, drawn by the native theme over its contents
// in the room `gutters` keeps inside its borders (`inside`, its border box less its borders),
// and the corner where the two meet.
void PaintBoxScrollbars(const LayoutNodeBase& node, const gfx2d::IntRect& inside,
                        const ScrollbarGutters& gutters, gfx2d::DisplayList* list) {
  if (gutters.vertical <= 0 && gutters.horizontal <= 0) return;
  if (inside.width <= 0 || inside.height <= 0) return;
  const NativeTheme& theme = NativeTheme::Get();
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(inside.ToRect());
  const int32_t vertical_x =
      gutters.vertical_on_left ? inside.x : inside.x + std::max(0, inside.width - gutters.vertical);
  const int32_t horizontal_y = inside.y + std::max(0, inside.height - gutters.horizontal);
  ScrollbarState state;
  if (gutters.vertical > 0 && node.ScrollbarThemeState(/*vertical=*/true, &state)) {
    theme.PaintScrollbar(state,
                         {vertical_x, inside.y, std::min(gutters.vertical, inside.width),
                          std::max(0, inside.height - gutters.horizontal)},
                         canvas);
  }
  state = ScrollbarState();
  if (gutters.horizontal > 0 && node.ScrollbarThemeState(/*vertical=*/false, &state)) {
    theme.PaintScrollbar(
        state,
        {inside.x + (gutters.vertical_on_left ? gutters.vertical : 0), horizontal_y,
         std::max(0, inside.width - gutters.vertical), std::min(gutters.horizontal, inside.height)},
        canvas);
  }
  if (gutters.vertical > 0 && gutters.horizontal > 0) {
    theme.PaintScrollCorner({vertical_x, horizontal_y, std::min(gutters.vertical, inside.width),
                             std::min(gutters.horizontal, inside.height)},
                            canvas);
  }
  AppendPicture(&recorder, inside, list);
}

// The contents of a box that clips them: its lines and its children's layers, scrolled by the
// box's scroll offset and clipped to its padding box.
void PaintClippedContents(const LayoutNodeBase& node, const SubpixelRect& border_box,
                          PaintContext* context) {
  const gfx2d::IntRect outer = PixelSnappedRect(border_box);
  const EdgeSet& edges = node.style()->box().edges;
  const int32_t left = PixelWidth(edges.edges[kLeftSide].UsedWidth());
  const int32_t top = PixelWidth(edges.edges[kTopSide].UsedWidth());
  const int32_t right = PixelWidth(edges.edges[kRightSide].UsedWidth());
  const int32_t bottom = PixelWidth(edges.edges[kBottomSide].UsedWidth());
  // The scrollbars sit inside the borders, beside the padding box the contents are clipped to.
  const ScrollbarGutters gutters = node.ScrollbarRoom();
  const gfx2d::IntRect inside{outer.x + left, outer.y + top,
                              std::max(0, outer.width - left - right),
                              std::max(0, outer.height - top - bottom)};
  const gfx2d::IntRect clip{inside.x + (gutters.vertical_on_left ? gutters.vertical : 0), inside.y,
                            std::max(0, inside.width - gutters.vertical),
                            std::max(0, inside.height - gutters.horizontal)};
  // Rounded corners clip the contents to the rounded box inside the borders.
  std::vector<gfx2d::RoundedRectangle> rounded_clip;
  const gfx2d::RoundedRectangle rounded_outer = BorderBoxRounding(*node.style(), outer.ToRect());
  if (!rounded_outer.IsRect()) {
    SidePaint sides[4];
    BorderSides(*node.style(), outer, sides);
    const gfx2d::RoundedRectangle inner = PaddingBoxRounding(rounded_outer, sides);
    if (!inner.IsRect()) rounded_clip.push_back(inner);
  }
  const bool anti_alias = !rounded_clip.empty();
  context->list->AppendBegin<gfx2d::ClipBeginOp>(clip, clip, std::move(rounded_clip), anti_alias);
  // The boxes that escape this clip are not painted inside it: it closes for none of them.
  context->open_clips.push_back({nullptr, gfx2d::IntRect()});
  const SubpixelPair origin = border_box.location - node.ContentsScrollOffset();
  if (node.line_boxes() != nullptr && !node.line_boxes()->empty()) {
    PaintLines(node, origin, &context->faces, ViewportOf(*context->tree_root), context->list);
  }
  // Each clipping box paints its children's layers from within its own frame, as a positioned
  // box does: the same depth bound holds.
  if (context->layer_depth < kMaxPaintedLayerDepth) {
    ++context->layer_depth;
    const LayoutNodeBase* outer_clipper = context->clipper;
    context->clipper = &node;
    for (const LayoutNodeBase* child = node.first_child(); child != nullptr;
         child = child->next_sibling()) {
      // A positioned child that escapes the clip is the enclosing layer's.
      if (child->IsBox() && IsPositioned(child->style()) && EscapesOverflowClipOf(*child, node)) {
        continue;
      }
      PaintLayerTree(*child, origin, context);
    }
    context->clipper = outer_clipper;
    --context->layer_depth;
  }
  context->open_clips.pop_back();
  context->list->AppendEnd(gfx2d::PaintOpKind::kClipEnd);
  PaintBoxScrollbars(node, inside, gutters, context->list);
}

// What a box that shows its content in columns paints right after its own background: the
// rules in its gaps, then for each column its lines and its children's layers moved to where the
// column stands, shown only inside that column's piece.
void PaintColumnContents(const LayoutNodeBase& node, const SubpixelRect& border_box,
                         PaintContext* context) {
  const SubpixelPair at = border_box.location;
  std::vector<LayoutNodeBase::ColumnRuleLine> rules;
  node.CollectColumnRules(&rules);
  for (const LayoutNodeBase::ColumnRuleLine& rule : rules) {
    if (rule.line_style <= kEdgeStyleHidden || IsTransparent(rule.color)) continue;
    const gfx2d::IntRect rect =
        PixelSnappedRect(SubpixelRect{at + rule.rect.location, rule.rect.size});
    if (rect.IsEmpty()) continue;
    gfx2d::PictureRecorder recorder;
    gfx2d::Canvas* canvas = recorder.BeginRecording(rect.ToRect());
    if (rule.line_style == kEdgeStyleDotted || rule.line_style == kEdgeStyleDashed) {
      DrawBroken(rect.ToRect(), /*horizontal=*/false, static_cast<float>(rect.width),
                 rule.line_style == kEdgeStyleDotted, rule.color, canvas);
    } else {
      FillBand(rect.ToRect(), rule.color, canvas);
    }
    AppendPicture(&recorder, rect, context->list);
  }
  std::vector<LayoutNodeBase::ColumnPiece> pieces;
  node.CollectColumnPieces(&pieces);
  if (context->layer_depth >= kMaxPaintedLayerDepth) return;
  ++context->layer_depth;
  const LayoutNodeBase* outer_clipper = context->clipper;
  context->clipper = &node;
  for (const LayoutNodeBase::ColumnPiece& piece : pieces) {
    const SubpixelPair origin = at + piece.offset;
    const gfx2d::IntRect clip =
        PixelSnappedRect(SubpixelRect{origin + piece.content.location, piece.content.size});
    if (clip.IsEmpty()) continue;
    context->list->AppendBegin<gfx2d::ClipBeginOp>(clip, clip,
                                                   std::vector<gfx2d::RoundedRectangle>{}, false);
    context->open_clips.push_back({nullptr, gfx2d::IntRect()});
    if (node.line_boxes() != nullptr && !node.line_boxes()->empty()) {
      PaintLines(node, origin, &context->faces, ViewportOf(*context->tree_root), context->list);
    }
    for (const LayoutNodeBase* child = node.first_child(); child != nullptr;
         child = child->next_sibling()) {
      // A positioned child laid out against a box outside is the enclosing layer's.
      if (child->IsBox() && IsPositioned(child->style()) && EscapesOverflowClipOf(*child, node)) {
        continue;
      }
      PaintLayerTree(*child, origin, context);
    }
    context->open_clips.pop_back();
    context->list->AppendEnd(gfx2d::PaintOpKind::kClipEnd);
  }
  context->clipper = outer_clipper;
  --context->layer_depth;
}

// Whether `node` is `box` or inside it, below `block`.
bool IsWithin(const LayoutNodeBase* node, const LayoutNodeBase& box, const LayoutNodeBase& block) {
  for (; node != nullptr && node != &block; node = node->parent()) {
    if (node == &box) return true;
  }
  return false;
}

// Draws one stretch of border in its line style, in tree coordinates. The shaded styles take
// the shading of a top or left side; inset and outset draw as ridge and groove, as borders
// shared between boxes do.
void DrawBorderStretch(const BorderStretch& stretch, const gfx2d::Rect& band,
                       gfx2d::Canvas* canvas) {
  const float thickness = stretch.horizontal ? band.height() : band.width();
  auto part = [&](float from, float to) {
    const float a = std::round(thickness * from);
    const float b = std::round(thickness * to);
    return stretch.horizontal
               ? gfx2d::Rect::MakeLTRB(band.left, band.top + a, band.right, band.top + b)
               : gfx2d::Rect::MakeLTRB(band.left + a, band.top, band.left + b, band.bottom);
  };
  const uint32_t dark = DarkerShade(stretch.color);
  switch (stretch.style) {
    case kEdgeStyleDouble:
      if (thickness >= 3) {
        FillBand(part(0, 1.0f / 3), stretch.color, canvas);
        FillBand(part(2.0f / 3, 1), stretch.color, canvas);
      } else {
        FillBand(band, stretch.color, canvas);
      }
      break;
    case kEdgeStyleDashed:
    case kEdgeStyleDotted:
      DrawBroken(band, stretch.horizontal, thickness, stretch.style == kEdgeStyleDotted,
                 stretch.color, canvas);
      break;
    case kEdgeStyleInset:
    case kEdgeStyleOutset:
    case kEdgeStyleGroove:
    case kEdgeStyleRidge: {
      const bool groove = stretch.style == kEdgeStyleGroove || stretch.style == kEdgeStyleOutset;
      FillBand(part(0, 0.5f), groove ? dark : stretch.color, canvas);
      FillBand(part(0.5f, 1), groove ? stretch.color : dark, canvas);
      break;
    }
    default:
      FillBand(band, stretch.color, canvas);
      break;
  }
}

// Paints the border stretches a box draws in place of its borders.
void PaintBorderStretches(const SubpixelRect& border_box,
                          const std::vector<BorderStretch>& stretches, PaintContext* context) {
  gfx2d::IntRect bounds;
  std::vector<gfx2d::IntRect> rects;
  rects.reserve(stretches.size());
  for (const BorderStretch& stretch : stretches) {
    SubpixelRect rect = stretch.rect;
    rect.location.first = rect.location.first + border_box.location.first;
    rect.location.second = rect.location.second + border_box.location.second;
    rects.push_back(PixelSnappedRect(rect));
    bounds = UnionOf(bounds, rects.back());
  }
  if (bounds.IsEmpty()) return;
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(bounds.ToRect());
  for (size_t i = 0; i < stretches.size(); ++i) {
    if (rects[i].IsEmpty() || stretches[i].style <= kEdgeStyleHidden ||
        IsTransparent(stretches[i].color)) {
      continue;
    }
    DrawBorderStretch(stretches[i], rects[i].ToRect(), canvas);
  }
  AppendPicture(&recorder, bounds, context->list);
}

// The backgrounds and borders (and replaced content) of a piece's boxes, in tree order. A box
// that paints border stretches in place of its borders paints them once the backgrounds of the
// boxes inside it have painted.
void PaintPieceBackgrounds(const PaintLayer& layer, const std::vector<int32_t>& boxes,
                           PaintContext* context) {
  struct Pending {
    const PaintLayer::Placed* placed;
    std::vector<BorderStretch> stretches;
  };
  std::vector<Pending> pending;
  auto flush_outside = [&](const LayoutNodeBase* node) {
    while (!pending.empty() && (node == nullptr || !IsWithin(node, *pending.back().placed->node,
                                                             *context->tree_root))) {
      PaintBorderStretches(pending.back().placed->border_box, pending.back().stretches, context);
      pending.pop_back();
    }
  };
  for (int32_t i : boxes) {
    const PaintLayer::Placed& placed = layer.boxes[i];
    flush_outside(placed.node);
    PaintBoxOfLayer(placed, context);
    if (placed.clips) PaintClippedContents(*placed.node, placed.border_box, context);
    if (placed.columns) PaintColumnContents(*placed.node, placed.border_box, context);
    const LayoutNodeBase& node = *placed.node;
    std::vector<BorderStretch> stretches;
    if (&node == context->tree_root || node.style() == nullptr || !IsVisible(node.style()) ||
        !node.ReplacesOwnBorders(&stretches) || stretches.empty()) {
      continue;
    }
    if (placed.clips) {
      PaintBorderStretches(placed.border_box, stretches, context);
    } else {
      pending.push_back({&placed, std::move(stretches)});
    }
  }
  flush_outside(nullptr);
}

// The inline content of a piece's boxes, block by block in tree order: a block's lines after a
// line holding a block inside inline boxes paint once what that block holds has painted.
void PaintPieceLines(const PaintLayer& layer, const std::vector<int32_t>& boxes,
                     PaintContext* context) {
  struct Resume {
    const PaintLayer::Placed* placed;
    size_t next_line;  // the line after the one holding `inside`
    const LayoutNodeBase* inside;
  };
  std::vector<Resume> pending;
  const gfx2d::Rect viewport = ViewportOf(*context->tree_root);
  // Paints the lines of `placed` from `line` up to its next line holding a block, which waits.
  auto paint_from = [&](const PaintLayer::Placed& placed, size_t line) {
    const std::vector<RootLineBox>& lines = placed.node->line_boxes()->lines();
    size_t end = line;
    while (end < lines.size() && lines[end].block_box == nullptr) ++end;
    PaintLines(*placed.node, placed.border_box.location, &context->faces, viewport, context->list,
               line, end);
    if (end < lines.size()) pending.push_back({&placed, end + 1, lines[end].block_box});
  };
  auto resume_before = [&](const LayoutNodeBase* node) {
    while (!pending.empty() && (node == nullptr || !IsWithin(node, *pending.back().inside,
                                                             *pending.back().placed->node))) {
      const Resume resume = pending.back();
      pending.pop_back();
      paint_from(*resume.placed, resume.next_line);
    }
  };
  for (int32_t i : boxes) {
    const PaintLayer::Placed& placed = layer.boxes[i];
    const LayoutNodeBase& node = *placed.node;
    resume_before(&node);
    if (placed.clips || placed.columns) continue;
    if (node.line_boxes() != nullptr && !node.line_boxes()->empty()) paint_from(placed, 0);
  }
  resume_before(nullptr);
}

// The in-flow boxes of one layer: the boxes outside floats, the floats over their backgrounds
// and under their lines, then every box's outline. Note: kept out of line, so that the recursion
// through positioned layers does not carry its locals.
[[gnu::noinline]] void PaintLayerContents(const PaintLayer& layer, PaintContext* context) {
  // Each piece paints its backgrounds, its floats' pieces, then its lines. Floats nest as deep as
  // the tree, so the walk keeps its own stack: the piece and the next of its floats.
  const LayerPieces pieces = SplitLayerIntoPieces(layer);
  std::vector<std::pair<int32_t, size_t>> stack{{0, 0}};
  PaintPieceBackgrounds(layer, pieces.boxes[0], context);
  while (!stack.empty()) {
    auto& [piece, next] = stack.back();
    if (next < pieces.floats[piece].size()) {
      const int32_t inner = pieces.floats[piece][next++] + 1;
      PaintPieceBackgrounds(layer, pieces.boxes[inner], context);
      stack.push_back({inner, 0});
      continue;
    }
    PaintPieceLines(layer, pieces.boxes[piece], context);
    stack.pop_back();
  }
  for (const PaintLayer::Placed& placed : layer.boxes) {
    const LayoutNodeBase& node = *placed.node;
    if (&node == context->tree_root || node.style() == nullptr || !IsVisible(node.style())) {
      continue;
    }
    PaintOutline(node, PixelSnappedRect(placed.border_box), context->list);
  }
}

// The pixels a masked box's mask reaches: its border box, grown by its mask box image's outsets.
gfx2d::IntRect MaskBounds(const LayoutNodeBase& box, const SubpixelRect& border_box) {
  const ComputedStyle& style = *box.style();
  return EdgeImageBounds(style, DrawableRecord(style.extra().mask_image.get()),
                         PixelSnappedRect(border_box));
}

// Ends the layer that a masked box paints into: the box's mask images (its mask layers, placed
// and clipped as background layers are, then its mask box image) drawn into a layer of their own
// that keeps what lies under it only where they cover it. An image still loading covers nothing,
// so the box shows only once its mask is there.
void PaintMask(const LayoutNodeBase& box, const SubpixelRect& border_box,
               const gfx2d::IntRect& bounds, PaintContext* context) {
  const ComputedStyle& style = *box.style();
  const gfx2d::Rect area = bounds.ToRect();
  context->list->AppendBegin<gfx2d::CompositingBeginOp>(
      bounds, uint8_t{255}, gfx2d::BlendMode::kDstIn, &area, nullptr, true);
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(area);
  const gfx2d::IntRect rect = PixelSnappedRect(border_box);
  const BackgroundSetting setting{border_box, ViewportOf(*context->tree_root), &context->faces,
                                  nullptr, SubpixelPair()};
  if (g_layer_image_painter != nullptr) {
    DrawLayerChain(box, rect, setting, style.extra().mask_layers, kTransparentColor, true, canvas);
  }
  if (const EdgeImageData* record = DrawableRecord(style.extra().mask_image.get())) {
    SidePaint sides[4];
    BorderSides(style, rect, sides);
    DrawEdgeImage(box, *record, rect, sides, canvas);
  }
  AppendPicture(&recorder, bounds, context->list);
  context->list->AppendEnd(gfx2d::PaintOpKind::kCompositingEnd);
}

// Paints what one layer holds: positioned boxes with a negative z-index, then the in-flow boxes,
// then the other positioned boxes by z-index. A masked box paints all of that into a layer that
// its mask then cuts.
void PaintLayerBody(const LayoutNodeBase& start, const PaintLayer& layer, PaintContext* context) {
  // An absolutely positioned box's clip rectangle clips all its layer paints: the box, what it
  // holds and the positioned boxes inside it, but for the fixed boxes placed against a block
  // above it (PaintPositioned closes the clip around those).
  SubpixelRect css_clip;
  const bool clipped = &start != context->tree_root && !layer.boxes.empty() &&
                       CssClipRectOf(start, layer.boxes.front().border_box, &css_clip);
  if (clipped) {
    // Sides that cross leave nothing showing.
    css_clip.size.first = std::max(SubpixelLength(), css_clip.width());
    css_clip.size.second = std::max(SubpixelLength(), css_clip.height());
    const gfx2d::IntRect clip = PixelSnappedRect(css_clip);
    context->list->AppendBegin<gfx2d::ClipBeginOp>(clip, clip,
                                                   std::vector<gfx2d::RoundedRectangle>{}, false);
    context->open_clips.push_back({&start, clip});
  }
  // A box clipped to a shape shows itself and all it holds only inside the shape.
  gfx2d::Path shape;
  const bool shaped = &start != context->tree_root && !layer.boxes.empty() &&
                      ClipPathOfBox(start, layer.boxes.front().border_box, &shape);
  if (shaped) {
    context->list->AppendBegin<gfx2d::ClipPathBeginOp>(gfx2d::IntRect::Enclosing(shape.GetBounds()),
                                                       shape, true);
    context->open_clips.push_back({nullptr, gfx2d::IntRect()});
  }
  const bool masked = &start != context->tree_root && !layer.boxes.empty() &&
                      layer.boxes.front().node == &start && PaintsMasked(start);
  gfx2d::IntRect mask_bounds;
  if (masked) {
    mask_bounds = MaskBounds(start, layer.boxes.front().border_box);
    const gfx2d::Rect area = mask_bounds.ToRect();
    context->list->AppendBegin<gfx2d::CompositingBeginOp>(
        mask_bounds, uint8_t{255}, gfx2d::BlendMode::kSrcOver, &area, nullptr, true);
    context->open_clips.push_back({nullptr, gfx2d::IntRect()});
  }
  PaintPositioned(layer, true, context);
  PaintLayerContents(layer, context);
  PaintPositioned(layer, false, context);
  // The top layer, over everything else the root's layer holds, the last entry on top.
  for (const PaintLayer::Positioned& entry : layer.top_layer) PaintPositionedLayer(entry, context);
  if (masked) {
    // The mask's own layer is drawn inside the open mask, so its entry goes first.
    context->open_clips.pop_back();
    PaintMask(start, layer.boxes.front().border_box, mask_bounds, context);
    context->list->AppendEnd(gfx2d::PaintOpKind::kCompositingEnd);
  }
  if (shaped) {
    context->open_clips.pop_back();
    context->list->AppendEnd(gfx2d::PaintOpKind::kClipPathEnd);
  }
  if (clipped) {
    context->open_clips.pop_back();
    context->list->AppendEnd(gfx2d::PaintOpKind::kClipEnd);
  }
}

// The mirror that carries a reflected box's painting to its reflection: across the side the
// reflection shows on, `offset` pixels beyond it.
gfx2d::Matrix ReflectionMatrix(const ReflectionSpec& reflection, const gfx2d::IntRect& rect,
                               float offset) {
  const float left = static_cast<float>(rect.x);
  const float top = static_cast<float>(rect.y);
  const float right = static_cast<float>(rect.right());
  const float bottom = static_cast<float>(rect.bottom());
  switch (reflection.direction) {
    case ReflectionSpec::kAbove:
      return gfx2d::Matrix::MakeAll(1, 0, 0, 0, -1, 2 * top - offset, 0, 0, 1);
    case ReflectionSpec::kLeft:
      return gfx2d::Matrix::MakeAll(-1, 0, 2 * left - offset, 0, 1, 0, 0, 0, 1);
    case ReflectionSpec::kRight:
      return gfx2d::Matrix::MakeAll(-1, 0, 2 * right + offset, 0, 1, 0, 0, 0, 1);
    default:
      return gfx2d::Matrix::MakeAll(1, 0, 0, 0, -1, 2 * bottom + offset, 0, 0, 1);
  }
}

// Paints a reflected box's reflection, under the box's own painting: all its layer paints again,
// mirrored to the side its reflection shows on, seen through the reflection's mask image (drawn
// over the box before the mirror turns it, so that what the mask keeps at the box's far edge
// shows next to the box). A mask still loading covers nothing. Note: the reflected boxes inside
// the copy are painted without their own reflections.
void PaintReflection(const LayoutNodeBase& start, const PaintLayer& layer, PaintContext* context) {
  const ReflectionSpec& reflection = *start.style()->extra().box_reflect;
  const gfx2d::IntRect rect = PixelSnappedRect(layer.boxes.front().border_box);
  if (rect.IsEmpty()) return;
  const EdgeImageData* mask = reflection.mask.get();
  if (mask != nullptr && mask->image() != nullptr && DrawableRecord(mask) == nullptr) return;
  const bool vertical = reflection.direction == ReflectionSpec::kBelow ||
                        reflection.direction == ReflectionSpec::kAbove;
  const float offset =
      LengthToFloat(reflection.offset, static_cast<float>(vertical ? rect.height : rect.width));
  if (!std::isfinite(offset) || std::fabs(offset) > 1e7f) return;
  // The layer painted again into a list of its own, which the mirror then plays. The clips open
  // around the box stay open around its reflection: none of them is closed inside it.
  base::RefPtr<gfx2d::DisplayList> mirrored = base::MakeRefCounted<gfx2d::DisplayList>();
  gfx2d::DisplayList* outer_list = context->list;
  std::vector<PaintContext::OpenClip> outer_clips;
  outer_clips.swap(context->open_clips);
  context->list = mirrored.get();
  const bool outer_in_reflection = context->in_reflection;
  context->in_reflection = true;
  PaintLayerBody(start, layer, context);
  context->in_reflection = outer_in_reflection;
  context->list = outer_list;
  context->open_clips.swap(outer_clips);
  gfx2d::IntRect painted;
  for (const gfx2d::IntRect& visual : mirrored->visual_rects()) painted.Union(visual);
  mirrored->Finalize();
  if (painted.IsEmpty()) return;
  const gfx2d::Matrix mirror = ReflectionMatrix(reflection, rect, offset);
  const gfx2d::Rect local = painted.ToRect();
  const gfx2d::Rect reflected = mirror.MapRect(local);
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(reflected);
  canvas->Save();
  canvas->Concat(mirror);
  const EdgeImageData* drawable = DrawableRecord(mask);
  if (drawable != nullptr) canvas->SaveLayer(&local, nullptr);
  mirrored->Play(canvas, nullptr);
  if (drawable != nullptr) {
    gfx2d::Paint keep;
    keep.SetBlendMode(gfx2d::BlendMode::kDstIn);
    canvas->SaveLayer(&local, &keep);
    SidePaint sides[4];
    BorderSides(*start.style(), rect, sides);
    DrawEdgeImage(start, *drawable, rect, sides, canvas);
    canvas->Restore();
    canvas->Restore();
  }
  canvas->Restore();
  AppendPicture(&recorder, gfx2d::IntRect::Enclosing(reflected), context->list);
}

// Optimization: whether a translucent box that starts `layer` paints nothing over itself, so
// that its opacity can go into its colours with no group of its own: it paints only its plain
// background colour over its border box and at most one outer shadow (which lies outside it),
// and holds nothing else.
bool FoldsOpacity(const LayoutNodeBase& start, const PaintLayer& layer,
                  const PaintContext& context) {
  if (layer.boxes.size() != 1 || layer.boxes.front().node != &start || !layer.positioned.empty() ||
      !layer.top_layer.empty() || start.first_child() != nullptr ||
      (start.line_boxes() != nullptr && !start.line_boxes()->empty())) {
    return false;
  }
  if (&start == context.roots->root_box || &start == context.propagated_body) return false;
  const ComputedStyle& style = *start.style();
  const ExtraData& extra = style.extra();
  if (HasLayerImage(style) || LayerClipOf(style.layers().first) != 0 ||
      DrawableEdgeImage(style) != nullptr || PaintsMasked(start) ||
      extra.clip_path.get() != nullptr || extra.box_reflect.get() != nullptr ||
      ClipsContents(start) || start.replaced_image() != nullptr ||
      ThemeAppearanceOf(style) != kAppearanceNone ||
      PixelWidth(extra.outline.edge.UsedWidth()) > 0) {
    return false;
  }
  for (const EdgeRecord& edge : style.box().edges.edges) {
    if (edge.UsedWidth() > 0) return false;
  }
  // Two shadows may overlap each other; one lies only outside the box.
  if (const ShadowRecordList* shadows = extra.box_shadows.get()) {
    if (shadows->shadows.size() > 1) return false;
    for (const ShadowRecord& shadow : shadows->shadows) {
      if (shadow.inset) return false;
    }
  }
  return true;
}

// Paints one layer's group (PaintLayerBody). A reflected box paints its reflection first; a box
// that blends, isolates or is translucent paints its reflection and itself apart, then blends
// them with what lies under them at its opacity, so the boxes inside that blend meet only what
// the group painted.
void PaintLayerGroup(const LayoutNodeBase& start, const PaintLayer& layer, bool own,
                     PaintContext* context) {
  const gfx2d::BlendMode blend = own ? BoxBlendModeOf(*start.style()) : gfx2d::BlendMode::kSrcOver;
  const float opacity = own ? BoxOpacityOf(*start.style()) : 1;
  const uint8_t alpha = static_cast<uint8_t>(std::lround(opacity * 255));
  // Optimization: a group painted fully transparent shows nothing.
  if (alpha == 0) return;
  const bool isolates = own && BoxIsolates(*start.style());
  if (own && alpha != 255 && blend == gfx2d::BlendMode::kSrcOver && !isolates &&
      context->folded_box == nullptr && FoldsOpacity(start, layer, *context)) {
    context->folded_box = &start;
    context->folded_alpha = alpha;
    PaintLayerBody(start, layer, context);
    context->folded_box = nullptr;
    return;
  }
  const bool groups = (blend != gfx2d::BlendMode::kSrcOver || alpha != 255 || isolates) &&
                      context->open_groups < kMaxOpenGroups;
  size_t group_op = 0;
  gfx2d::DisplayList* group_list = context->list;
  if (groups) {
    ++context->open_groups;
    group_op = group_list->AppendBegin<gfx2d::CompositingBeginOp>(
        PixelSnappedRect(layer.boxes.front().border_box), alpha, blend, nullptr, nullptr, true);
    context->open_clips.push_back({nullptr, gfx2d::IntRect()});
  }
  if (own && !context->in_reflection && start.style()->extra().box_reflect.get() != nullptr) {
    PaintReflection(start, layer, context);
  }
  PaintLayerBody(start, layer, context);
  if (groups) {
    context->open_clips.pop_back();
    // Optimization: the group's layer is only as large as what was painted into it (the begin
    // op's rectangle has grown to hold it), not the whole canvas.
    const gfx2d::IntRect& painted = group_list->visual_rects()[group_op];
    auto* begin = static_cast<gfx2d::CompositingBeginOp*>(group_list->op(group_op));
    begin->has_bounds = true;
    begin->bounds = painted.ToRect();
    group_list->AppendEnd(gfx2d::PaintOpKind::kCompositingEnd);
    --context->open_groups;
  }
}

// Paints a layer whose box transforms or filters it: the group painted apart into a list of its
// own, then played through the box's matrix and filter as one drawing, placed where the
// transformed and filtered pixels land. The clips open around the box stay open around it.
void PaintLayerApart(const LayoutNodeBase& start, const PaintLayer& layer, TransformUse transform,
                     const gfx2d::Matrix& matrix,
                     const std::vector<gfx2d::FilterOperation>& filters, PaintContext* context) {
  base::RefPtr<gfx2d::DisplayList> apart = base::MakeRefCounted<gfx2d::DisplayList>();
  gfx2d::DisplayList* outer_list = context->list;
  std::vector<PaintContext::OpenClip> outer_clips;
  outer_clips.swap(context->open_clips);
  context->list = apart.get();
  PaintLayerGroup(start, layer, true, context);
  context->list = outer_list;
  context->open_clips.swap(outer_clips);
  gfx2d::IntRect painted;
  for (const gfx2d::IntRect& visual : apart->visual_rects()) painted = UnionOf(painted, visual);
  apart->Finalize();
  if (painted.IsEmpty()) return;
  gfx2d::Rect local = painted.ToRect();
  if (!filters.empty()) {
    const float reach = FilterReach(filters);
    local = gfx2d::Rect::MakeLTRB(local.left - reach, local.top - reach, local.right + reach,
                                  local.bottom + reach);
  }
  const gfx2d::Rect placed = transform == TransformUse::kApplies ? matrix.MapRect(local) : local;
  // Nothing is drawn where the transformed area is not finite or beyond any canvas.
  constexpr float kLimit = 1 << 24;
  if (!(placed.left > -kLimit && placed.top > -kLimit && placed.right < kLimit &&
        placed.bottom < kLimit) ||
      placed.IsEmpty()) {
    return;
  }
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(placed);
  canvas->Save();
  if (transform == TransformUse::kApplies) canvas->Concat(matrix);
  if (!filters.empty()) {
    gfx2d::Paint filter;
    filter.SetImageFilter(
        gfx2d::BuildFilterLayerImageFilter(filters, {local.width(), local.height()}, {0, 0}));
    canvas->SaveLayer(&local, &filter);
  }
  apart->Play(canvas, nullptr);
  if (!filters.empty()) canvas->Restore();
  canvas->Restore();
  AppendPicture(&recorder, gfx2d::IntRect::Enclosing(placed), context->list);
}

// Paints what a box's backdrop filter makes of what was painted behind it, before the box
// itself: the pixels under its border box (through its transform), filtered, kept within its
// rounded corners, at the box's opacity. What lies behind is read up to the nearest group
// around the box (a translucent, blended, isolated, transformed or filtered one), as that
// group is painted apart.
void PaintBackdrop(const LayoutNodeBase& start, const PaintLayer& layer, TransformUse transform,
                   const gfx2d::Matrix& matrix, PaintContext* context) {
  const ComputedStyle& style = *start.style();
  const std::vector<gfx2d::FilterOperation> filters = BoxBackdropFilterOperations(style);
  if (filters.empty()) return;
  const gfx2d::IntRect rect = PixelSnappedRect(layer.boxes.front().border_box);
  if (rect.IsEmpty()) return;
  const gfx2d::Rect local = rect.ToRect();
  const gfx2d::Rect placed = transform == TransformUse::kApplies ? matrix.MapRect(local) : local;
  constexpr float kLimit = 1 << 24;
  if (!(placed.left > -kLimit && placed.top > -kLimit && placed.right < kLimit &&
        placed.bottom < kLimit) ||
      placed.IsEmpty()) {
    return;
  }
  const uint8_t alpha = static_cast<uint8_t>(std::lround(BoxOpacityOf(style) * 255));
  if (alpha == 0) return;
  gfx2d::Paint filter;
  filter.SetImageFilter(
      gfx2d::BuildFilterLayerImageFilter(filters, {local.width(), local.height()}, {0, 0}));
  if (filter.image_filter() == nullptr) return;
  filter.SetAlpha(alpha);
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(placed);
  canvas->Save();
  if (transform == TransformUse::kApplies) canvas->Concat(matrix);
  canvas->ClipRRect(BorderBoxRounding(style, local), true);
  gfx2d::Canvas::LayerToSave backdrop;
  backdrop.bounds = &local;
  backdrop.paint = &filter;
  backdrop.flags = gfx2d::Canvas::kFilterPrevious;
  canvas->SaveLayer(backdrop);
  canvas->Restore();
  canvas->Restore();
  AppendPicture(&recorder, gfx2d::IntRect::Enclosing(placed), context->list);
}

// Paints one layer: a box that starts it paints its backdrop, then its group through its
// transform and filter; a transform that is not finite or that collapses the box shows nothing
// of it.
void PaintLayerTree(const LayoutNodeBase& start, SubpixelPair container_offset,
                    PaintContext* context) {
  const PaintLayer layer =
      GatherPaintLayer(start, container_offset, context->tree_root, context->clipper);
  const bool own = &start != context->tree_root && !layer.boxes.empty() &&
                   layer.boxes.front().node == &start && start.IsBox() && start.style() != nullptr;
  if (!own) {
    PaintLayerGroup(start, layer, false, context);
    return;
  }
  const ComputedStyle& style = *start.style();
  gfx2d::Matrix matrix;
  const TransformUse transform =
      BoxTransformOf(start, PixelSnappedRect(layer.boxes.front().border_box).ToRect(), &matrix);
  if (transform == TransformUse::kHides) return;
  PaintBackdrop(start, layer, transform, matrix, context);
  const std::vector<gfx2d::FilterOperation> filters = BoxFilterOperations(style);
  if (transform == TransformUse::kApplies || !filters.empty()) {
    PaintLayerApart(start, layer, transform, matrix, filters, context);
    return;
  }
  PaintLayerGroup(start, layer, true, context);
}

// Draws the layer images of the box whose background the canvas took, over the whole canvas:
// placed against the root element's box as it is scrolled (fixed layers against the viewport).
// Note: their clips take no part; the canvas is the root's painting area whatever its clip says.
void DrawCanvasLayers(const LayoutNodeBase& tree_root, const CanvasRoots& roots,
                      const gfx2d::IntRect& canvas_rect, SubpixelPair scroll,
                      gfx2d::Canvas* canvas) {
  const LayoutNodeBase* source = CanvasSourceBox(roots);
  if (source == nullptr || source->style() == nullptr || g_layer_image_painter == nullptr ||
      !HasLayerImage(*source->style())) {
    return;
  }
  const LayoutNodeBase& placed = roots.root_box != nullptr ? *roots.root_box : *source;
  const LayoutBoxGeometry* geometry = placed.box_geometry();
  if (geometry == nullptr || placed.style() == nullptr) return;
  BackgroundFrame frame;
  frame.boxes = BackgroundBoxesOf(
      placed, PixelSnappedRect(BorderBoxAt(placed, SubpixelPair() - scroll)).ToRect());
  frame.viewport = ViewportOf(tree_root);
  std::vector<const LayerRecord*> layers;
  const LayerRecord& first = source->style()->layers().first;
  const uint32_t count = first.ImageLayerCount();
  for (const LayerRecord* layer = &first; layer != nullptr && layers.size() < count;
       layer = layer->next()) {
    layers.push_back(layer);
  }
  // Each layer blends with those beneath it and the canvas colour; nothing lies under the canvas.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if ((*it)->image == nullptr) continue;
    const LayerAreas areas = LayerAreasOf(**it, frame);
    if (areas.positioning_area.IsEmpty()) continue;
    const gfx2d::BlendMode mode = LayerBlendModeOf(**it);
    if (mode != gfx2d::BlendMode::kSrcOver) {
      gfx2d::Paint meet;
      meet.SetBlendMode(mode);
      canvas->SaveLayer(nullptr, &meet);
    }
    g_layer_image_painter(*source, **it, areas.positioning_area, canvas_rect.ToRect(), canvas);
    if (mode != gfx2d::BlendMode::kSrcOver) canvas->Restore();
  }
}

}  // namespace

void SetPaintedSelectionEnds(const PaintedSelectionEnds* ends) { g_painted_selection = ends; }

void SetTextMarkerSource(TextMarkerSource source) { g_text_marker_source = source; }

bool SelectedTextRange(const LayoutNodeBase& node, int32_t length, const PaintedSelectionEnds& ends,
                       int32_t* from, int32_t* to) {
  const bool is_start = &node == ends.start;
  const bool is_end = &node == ends.end;
  switch (node.selection_state()) {
    case 2:  // inside
      *from = 0;
      *to = length;
      break;
    case 1:  // start
      *from = is_start ? ends.start_offset : 0;
      *to = length;
      break;
    case 3:  // end
      *from = 0;
      *to = is_end ? ends.end_offset : length;
      break;
    case 4:  // start and end
      *from = is_start ? ends.start_offset : 0;
      *to = is_end ? ends.end_offset : length;
      break;
    default:
      return false;
  }
  *from = std::clamp(*from, 0, length);
  *to = std::clamp(*to, 0, length);
  return *from < *to;
}

void PaintLayoutTree(const LayoutNodeBase* tree_root, const CanvasRoots& roots,
                     const gfx2d::IntRect& canvas_rect, gfx2d::DisplayList* list, int32_t scroll_x,
                     int32_t scroll_y, const BackgroundPainting& backgrounds) {
  // Kept for the walk below; a paint nested in it (an image of a document) brings back the
  // setting of the paint around it when it ends.
  struct SettingScope {
    explicit SettingScope(const BackgroundPainting* setting) : saved(g_background_painting) {
      g_background_painting = setting;
    }
    ~SettingScope() { g_background_painting = saved; }
    const BackgroundPainting* const saved;
  } scope(&backgrounds);
  // The canvas: the base colour (white on paper without backgrounds) under the colour it takes,
  // so a translucent root colour shows over it as it would over an empty window.
  const uint32_t base_color = backgrounds.backgrounds ? backgrounds.base_color : kWhiteColor;
  const LayoutNodeBase* canvas_source = CanvasSourceBox(roots);
  const uint32_t canvas_color =
      canvas_source != nullptr ? BackgroundColorOf(*canvas_source) : kTransparentColor;
  if (!canvas_rect.IsEmpty()) {
    gfx2d::PictureRecorder recorder;
    gfx2d::Canvas* canvas = recorder.BeginRecording(canvas_rect.ToRect());
    if ((canvas_color >> 24) != 0xFF) {
      canvas->DrawRect(canvas_rect.ToRect(), gfx2d::Paint(base_color));
    }
    if (!IsTransparent(canvas_color)) {
      canvas->DrawRect(canvas_rect.ToRect(), gfx2d::Paint(canvas_color));
    }
    if (tree_root != nullptr) {
      DrawCanvasLayers(*tree_root, roots, canvas_rect, SubpixelPair::FromInt(scroll_x, scroll_y),
                       canvas);
    }
    list->AppendDrawing(recorder.FinishRecordingAsPicture(), canvas_rect);
  }
  if (tree_root == nullptr) return;
  // The box whose background became the canvas's does not paint it again.
  PaintContext context{tree_root, &roots, PropagatedBody(roots), TypefaceTable(), list};
  context.view_scroll = SubpixelPair::FromInt(scroll_x, scroll_y);
  PaintLayerTree(*tree_root, SubpixelPair::FromInt(-scroll_x, -scroll_y), &context);
}

std::vector<InlineBoxArea> InlineBoxAreasOf(const LayoutNodeBase& block) {
  std::vector<InlineBoxArea> areas;
  if (block.line_boxes() == nullptr) return areas;
  // The lines keep each box's piece as laid out, edges included.
  int32_t index = 0;
  for (const RootLineBox& line : block.line_boxes()->lines()) {
    for (const InlineBoxFragment& fragment : line.inline_boxes) {
      areas.push_back(
          {fragment.node, fragment.rect, fragment.depth, fragment.first, fragment.last, index});
    }
    ++index;
  }
  std::stable_sort(areas.begin(), areas.end(), [](const InlineBoxArea& a, const InlineBoxArea& b) {
    return a.depth < b.depth;
  });
  return areas;
}

}  // namespace runtime_base

namespace runtime_base {
namespace {

std::string HexColor(uint32_t argb) {
  char text[12];
  snprintf(text, sizeof(text), "#%08X", static_cast<unsigned>(argb));
  return text;
}

std::unique_ptr<base::ValueList> RectList(const gfx2d::IntRect& r) {
  auto list = std::make_unique<base::ValueList>();
  list->AddInteger(r.x);
  list->AddInteger(r.y);
  list->AddInteger(r.width);
  list->AddInteger(r.height);
  return list;
}

}  // namespace

std::string LayoutRecordJson(const LayoutNodeBase* tree_root, const CanvasRoots& roots,
                             const gfx2d::IntRect& canvas_rect) {
  base::ValueDictionary record;
  auto size = std::make_unique<base::ValueList>();
  size->AddInteger(canvas_rect.width);
  size->AddInteger(canvas_rect.height);
  record.StoreForKey("size", std::move(size));
  record.StoreStringForKey("canvas", HexColor(CanvasBackgroundColor(roots)));
  auto boxes = std::make_unique<base::ValueList>();
  const LayoutNodeBase* propagated_body = PropagatedBody(roots);
  if (tree_root != nullptr) {
    ForEachBox(*tree_root, [&](const LayoutNodeBase& node, const SubpixelRect& border_box) {
      if (node.IsInlineLevel() || node.style() == nullptr || &node == tree_root) return;
      const gfx2d::IntRect rect = PixelSnappedRect(border_box);
      auto box = std::make_unique<base::ValueDictionary>();
      box->StoreForKey("rect", RectList(rect));
      const uint32_t background = BackgroundColorOf(node);
      if (&node == roots.root_box || &node == propagated_body || IsTransparent(background)) {
        box->StoreForKey("background", std::make_unique<base::Value>());
      } else {
        box->StoreStringForKey("background", HexColor(background));
      }
      const ComputedStyle& style = *node.style();
      auto borders = std::make_unique<base::ValueList>();
      for (int side : {kTopSide, kRightSide, kBottomSide, kLeftSide}) {
        const EdgeRecord& edge = style.box().edges.edges[side];
        auto entry = std::make_unique<base::ValueList>();
        const float used = edge.UsedWidth();
        entry->AddInteger(used <= 0 ? 0 : std::max<int32_t>(1, static_cast<int32_t>(used + 0.5f)));
        entry->AddString(HexColor(edge.IsCurrentColor() ? style.font().color : edge.color));
        borders->AddLast(std::move(entry));
      }
      box->StoreForKey("borders", std::move(borders));
      box->StoreStringForKey("color", HexColor(style.font().color));
      auto lines = std::make_unique<base::ValueList>();
      if (const LineBoxSequence* line_boxes = node.line_boxes()) {
        for (const RootLineBox& line : line_boxes->lines()) {
          SubpixelRect in_tree = line.rect;
          in_tree.location.first = in_tree.location.first + border_box.location.first;
          in_tree.location.second = in_tree.location.second + border_box.location.second;
          lines->AddLast(RectList(PixelSnappedRect(in_tree)));
        }
      }
      box->StoreForKey("lines", std::move(lines));
      boxes->AddLast(std::move(box));
    });
  }
  record.StoreForKey("boxes", std::move(boxes));
  std::string text;
  base::JsonWriter::WriteWithFlags(record, 0, &text);
  return text;
}

}  // namespace runtime_base
