#include "runtime_base/layout/box_tree_painter.h"

#include <stdio.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "gfx2d/paint.h"
#include "gfx2d/picture.h"
#include "gfx2d/text_blob.h"
#include "gfx2d/typeface.h"
#include "runtime_base/layout/line_boxes.h"
#include "runtime_base/style/style_groups.h"

namespace runtime_base {
namespace {

uint32_t BackgroundColorOf(const LayoutNodeBase& node) {
  const ComputedStyle* style = node.style();
  if (style == nullptr) return kTransparentColor;
  return style->layers().color.Resolve(style->font().color);
}

bool IsTransparent(uint32_t argb) { return (argb >> 24) == 0; }

// A box's border box in tree coordinates, given the offset of the box it is placed in.
SubpixelRect BorderBoxAt(const LayoutBoxGeometry& geometry, SubpixelPair container_offset) {
  SubpixelRect rect = geometry.frame_rect;
  rect.location.first = rect.location.first + container_offset.first;
  rect.location.second = rect.location.second + container_offset.second;
  return rect;
}

gfx2d::Rect ToRect(const gfx2d::IntRect& r) { return r.ToRect(); }

// Draws the box's background colour (over the border box) and its four borders. The top and
// bottom borders span the whole width; the left and right ones fill the height between them.
void DrawBoxDecorations(const LayoutNodeBase& box, const gfx2d::IntRect& rect, bool background,
                        gfx2d::Canvas* canvas) {
  const ComputedStyle& style = *box.style();
  if (background) {
    const uint32_t color = BackgroundColorOf(box);
    if (!IsTransparent(color)) canvas->DrawRect(ToRect(rect), gfx2d::Paint(color));
  }
  const EdgeSet& edges = style.box().edges;
  auto width_of = [&](int side) {
    const float used = edges.edges[side].UsedWidth();
    return used <= 0 ? 0 : std::max<int32_t>(1, static_cast<int32_t>(used + 0.5f));
  };
  const int32_t top = std::min(width_of(kTopSide), rect.height);
  const int32_t bottom = std::min(width_of(kBottomSide), rect.height - top);
  const int32_t left = std::min(width_of(kLeftSide), rect.width);
  const int32_t right = std::min(width_of(kRightSide), rect.width - left);
  const int32_t middle = rect.height - top - bottom;
  const struct {
    int side;
    gfx2d::IntRect area;
  } sides[] = {
      {kTopSide, {rect.x, rect.y, rect.width, top}},
      {kBottomSide, {rect.x, rect.y + rect.height - bottom, rect.width, bottom}},
      {kLeftSide, {rect.x, rect.y + top, left, middle}},
      {kRightSide, {rect.x + rect.width - right, rect.y + top, right, middle}},
  };
  for (const auto& side : sides) {
    if (side.area.IsEmpty()) continue;
    const EdgeRecord& edge = edges.edges[side.side];
    const uint32_t color = edge.IsCurrentColor() ? style.font().color : edge.color;
    if (IsTransparent(color)) continue;
    canvas->DrawRect(ToRect(side.area), gfx2d::Paint(color));
  }
}

bool HasDecorations(const LayoutNodeBase& box, bool background) {
  const ComputedStyle* style = box.style();
  if (style == nullptr) return false;
  if (background && !IsTransparent(BackgroundColorOf(box))) return true;
  for (const EdgeRecord& edge : style->box().edges.edges) {
    if (edge.UsedWidth() > 0) return true;
  }
  return false;
}

}  // namespace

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

uint32_t TextColorOf(const TextBox& box, const LayoutNodeBase& block) {
  const LayoutNodeBase* node = box.node != nullptr ? box.node : &block;
  const ComputedStyle* style = node->style() != nullptr ? node->style() : block.style();
  return style != nullptr ? style->font().color : kBlackColor;
}

// The glyphs of one text box as a blob, in tree coordinates; null without glyphs or a face.
base::RefPtr<gfx2d::TextBlob> BlobFor(const TextBox& box, SubpixelPair block_offset,
                                      TypefaceTable* faces) {
  if (box.glyphs.empty() || box.font == nullptr) return nullptr;
  // Text waiting for a font still downloading keeps its place on the line but is not drawn.
  if (box.font->ShouldSkipDrawing()) return nullptr;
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
    run.glyphs.push_back(glyph.glyph);
    run.positions.push_back({static_cast<float>(pen + glyph.x_offset) / 64.0f,
                             static_cast<float>(baseline + glyph.y_offset) / 64.0f});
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

// Records the text of one block's lines as one drawing.
void PaintLines(const LayoutNodeBase& block, SubpixelPair block_offset, TypefaceTable* faces,
                gfx2d::DisplayList* list) {
  const LineBoxSequence* lines = block.line_boxes();
  if (lines == nullptr || lines->empty()) return;
  std::vector<std::pair<base::RefPtr<gfx2d::TextBlob>, uint32_t>> blobs;
  gfx2d::IntRect visual;
  for (const RootLineBox& line : lines->lines()) {
    for (const TextBox& box : line.text_boxes) {
      base::RefPtr<gfx2d::TextBlob> blob = BlobFor(box, block_offset, faces);
      if (blob == nullptr) continue;
      gfx2d::IntRect bounds = gfx2d::IntRect::Enclosing(blob->bounds());
      bounds.Outset(1);
      visual.Union(bounds);
      blobs.emplace_back(std::move(blob), TextColorOf(box, block));
    }
  }
  if (blobs.empty()) return;
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(visual.ToRect());
  for (const auto& [blob, color] : blobs) {
    gfx2d::Paint paint(color);
    paint.SetAntiAlias(true);
    canvas->DrawTextBlob(blob.get(), 0, 0, paint);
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
                                          : BorderBoxAt(*geometry, pending.container_offset);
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

// The box whose background the canvas took, besides the root's: the body's when the root had
// none.
const LayoutNodeBase* PropagatedBody(const CanvasRoots& roots) {
  if (roots.root_box == nullptr || IsTransparent(BackgroundColorOf(*roots.root_box))) {
    return roots.body_box;
  }
  return nullptr;
}

}  // namespace

uint32_t CanvasBackgroundColor(const CanvasRoots& roots) {
  if (roots.root_box != nullptr) {
    const uint32_t root = BackgroundColorOf(*roots.root_box);
    if (!IsTransparent(root)) return root;
  }
  if (roots.body_box != nullptr) {
    const uint32_t body = BackgroundColorOf(*roots.body_box);
    if (!IsTransparent(body)) return body;
  }
  return kWhiteColor;
}

void PaintLayoutTree(const LayoutNodeBase* tree_root, const CanvasRoots& roots,
                     const gfx2d::IntRect& canvas_rect, gfx2d::DisplayList* list) {
  // The canvas: white under the colour it takes, so a translucent root colour shows over white
  // as it would over an empty window.
  const uint32_t canvas_color = CanvasBackgroundColor(roots);
  if (!canvas_rect.IsEmpty()) {
    gfx2d::PictureRecorder recorder;
    gfx2d::Canvas* canvas = recorder.BeginRecording(canvas_rect.ToRect());
    if ((canvas_color >> 24) != 0xFF)
      canvas->DrawRect(canvas_rect.ToRect(), gfx2d::Paint(kWhiteColor));
    canvas->DrawRect(canvas_rect.ToRect(), gfx2d::Paint(canvas_color));
    list->AppendDrawing(recorder.FinishRecordingAsPicture(), canvas_rect);
  }
  if (tree_root == nullptr) return;
  // The box whose background became the canvas's does not paint it again.
  const LayoutNodeBase* propagated_body = PropagatedBody(roots);

  // Backgrounds and borders in tree order; the blocks with lines are kept for the text pass.
  std::vector<std::pair<const LayoutNodeBase*, SubpixelPair>> line_blocks;
  ForEachBox(*tree_root, [&](const LayoutNodeBase& node, const SubpixelRect& border_box) {
    const bool paints_background = &node != roots.root_box && &node != propagated_body;
    // The tree's root stands for the viewport, which the canvas fills: it draws nothing itself.
    if (&node != tree_root && !node.IsInlineLevel() && HasDecorations(node, paints_background)) {
      const gfx2d::IntRect rect = PixelSnappedRect(border_box);
      if (!rect.IsEmpty()) {
        gfx2d::PictureRecorder recorder;
        DrawBoxDecorations(node, rect, paints_background, recorder.BeginRecording(rect.ToRect()));
        list->AppendDrawing(recorder.FinishRecordingAsPicture(), rect);
      }
    }
    if (node.line_boxes() != nullptr && !node.line_boxes()->empty()) {
      line_blocks.emplace_back(&node, border_box.location);
    }
  });

  // Text, block by block in tree order, above every background and border.
  TypefaceTable faces;
  for (const auto& [block, offset] : line_blocks) PaintLines(*block, offset, &faces, list);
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
