// PaintLayoutTree: paints a laid-out tree of block and inline boxes into a display list. First
// the canvas (the root box's background colour and layer images, or the body's when the root has
// neither, else white; the images placed against the root box); then the tree's in-flow boxes:
// each block box's background colour, borders (in their line styles: solid, double, dashed,
// dotted, groove, ridge, inset, outset), background layer images (as many layers as the image
// list makes, the colour within the areas of the last of them; bottom layer first, through
// the installed LayerImagePainter, each placed by its attachment, origin and clip; those clipped
// to the text show through the glyphs of the box's text alone) and replaced image in
// tree order, then each block's inline content (inline boxes' backgrounds, padding and borders,
// the text at its baseline in its style's colour with the underlines, overlines and
// line-throughs of the boxes it sits in), then the outlines. Positioned boxes and their subtrees
// paint apart: those with a negative z-index before the in-flow boxes, the others after them, in
// z-index order (tree order among equals), each subtree painted the same way. The boxes of the
// top layer (modal dialogs and their backdrops, hanging from the tree root) paint last of all,
// over every z-index, in top-layer order. A masked box (a
// mask layer or mask box image with an image) paints as a layer of its own too, stacked as a
// positioned box of z-index 0: all that layer paints shows only where its mask images cover it,
// their alpha scaling what lies under them. A box with a blend mode or a reflection paints as a
// layer of its own the same way: the layer blends with what lies under it, and the reflection
// (the layer painted again, mirrored to the reflection's side and seen through its mask) goes
// under the box. Text draws its emphasis marks over (or under) each character, and an inline
// box's mask and clip path cut what it and all inside it paint on the lines. A box whose
// overflow is not visible (other than the root's and the body's, which belong to the viewport)
// paints its lines and children right after itself, clipped to its padding box and moved back by
// its scroll offset. Boxes whose visibility is hidden paint nothing of their own; their visible
// descendants still paint. A translucent, transformed or filtered box paints as a layer of its
// own too (stacked as a positioned box of z-index 0): all it holds is composited once at its
// opacity, and a transformed or filtered one is painted apart and drawn through its matrix and
// filter (a matrix that is not finite or not invertible shows nothing of it). A block box's
// corner radii cut its background, borders, image and clipped contents; its outer shadows lie
// under its background, its inset ones over it, inside the borders; text shadows lie under the
// glyphs. Blurs, spreads and offsets are bounded (box_effects.h).
//
//   runtime_base::CanvasRoots roots{root_element_box, body_box};
//   base::RefPtr<gfx2d::DisplayList> list = base::MakeRefCounted<gfx2d::DisplayList>();
//   runtime_base::PaintLayoutTree(layout_view, roots, {0, 0, 800, 600}, list.get());
//   list->Finalize();
//   list->Play(&raster_canvas, nullptr);
//
// Positions are in the coordinates of `tree_root` (its frame rectangle's location is not added),
// snapped to whole pixels. An inline box's decorations cover each of its parts on the lines as line
// layout placed them (InlineBoxFragment): the content area of its font grown by its vertical
// padding and borders, and out to its start and end borders on the parts that hold those edges.
// A box broken across lines paints as one box sliced at the breaks: its parts laid side by side in
// visual order make one strip, in which its layers are placed and clipped (to its padding or
// content box there) and around which its border image is drawn; each part shows its own part of
// the strip.
// The box walks keep their own stacks, so deep trees do not deepen the call stack (only nested
// positioned boxes recurse). Main thread.

#ifndef RUNTIME_BASE_LAYOUT_BOX_TREE_PAINTER_H_
#define RUNTIME_BASE_LAYOUT_BOX_TREE_PAINTER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "gfx2d/display_list.h"
#include "gfx2d/geometry.h"
#include "gfx2d/text_blob.h"
#include "runtime_base/fonts/font.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/style/style_layers.h"

namespace runtime_base {

// The boxes whose background the canvas may take: the document element's box and, for an HTML
// document, the body element's box. Either may be null.
struct CanvasRoots {
  const LayoutNodeBase* root_box = nullptr;
  const LayoutNodeBase* body_box = nullptr;
};

// The canvas colour (ARGB): the background colour of the root box when it has a background (a
// colour that shows or a layer image), else the body box's; white where that is transparent.
uint32_t CanvasBackgroundColor(const CanvasRoots& roots);

// How a paint treats backgrounds. The screen's paint takes the defaults. A print that leaves
// backgrounds out sets `backgrounds` false: the boxes' background colours and images are not
// drawn (save those of boxes whose style asks for exact colours in print), and the canvas is
// white. `base_color` lies under a canvas colour that does not cover it (the view's own colour,
// where the document gives none).
struct BackgroundPainting {
  bool backgrounds = true;
  uint32_t base_color = 0xFFFFFFFFu;
};

// Appends the tree's paint to `list` (which must have no open range); `canvas_rect` is the area
// the canvas colour fills. A null `tree_root` paints the canvas alone. The list is left
// unfinalized, so callers may add to it. The tree is painted moved back by (`scroll_x`,
// `scroll_y`), the scroll offset of the view that shows it; the canvas, and fixed boxes that no
// transformed ancestor takes, stay where they are.
void PaintLayoutTree(const LayoutNodeBase* tree_root, const CanvasRoots& roots,
                     const gfx2d::IntRect& canvas_rect, gfx2d::DisplayList* list,
                     int32_t scroll_x = 0, int32_t scroll_y = 0,
                     const BackgroundPainting& backgrounds = BackgroundPainting());

// The area of one part of an inline box on one line of a block: its border box there, as the
// line's InlineBoxFragment keeps it. `first` and `last` say whether the part holds the box's start
// and end edges (its left and right ones from left to right, mirrored from right to left). In the
// block's space.
struct InlineBoxArea {
  const LayoutNodeBase* box = nullptr;
  SubpixelRect rect;
  int32_t depth = 0;  // 1 for a box directly in the block
  bool first = false;
  bool last = false;
  int32_t line = 0;  // the index of the line it is on
};
// The areas of the inline boxes on `block`'s lines, outer boxes first (tree order among equals).
std::vector<InlineBoxArea> InlineBoxAreasOf(const LayoutNodeBase& block);

// Draws one background layer's image of `box`: `layer` (one of the box's style's layers, with an
// image) sized, placed and repeated for `positioning_area` (the box of the layer's origin, the
// viewport or the box around the scrolled contents, as its attachment says), drawn within
// `paint_area` (the box of its clip). The engine installs the painter of its image values
// at start-up; without one, layer images draw nothing.
using LayerImagePainter = void (*)(const LayoutNodeBase& box, const LayerRecord& layer,
                                   const gfx2d::Rect& positioning_area,
                                   const gfx2d::Rect& paint_area, gfx2d::Canvas* canvas);
void SetLayerImagePainter(LayerImagePainter painter);

// The image one of a box's edge images draws (`record`, its style's border image or mask box
// image, which has an image), made for an area of `area_size` pixels: a generated image takes
// that size, a fetched one keeps its own. Null while there is nothing to draw (an image still
// loading): the box's borders are drawn as they would be without a border image, and a mask box
// image covers nothing yet. The engine installs the source of its image values at start-up;
// without one, edge images draw nothing and borders are drawn.
using EdgeImageSource = base::RefPtr<gfx2d::Image> (*)(const LayoutNodeBase& box,
                                                       const EdgeImageData& record,
                                                       const gfx2d::ISize& area_size);
void SetEdgeImageSource(EdgeImageSource source);

// The selection the walk paints: its two end objects with their offsets (for text, offsets in
// the node's DOM text) and the colour laid under selected text. Every other object shows its part
// from its selection state (LayoutNodeBase::selection_state: 1 start, 2 inside, 3 end, 4 both).
struct PaintedSelectionEnds {
  const LayoutNodeBase* start = nullptr;
  int32_t start_offset = -1;
  const LayoutNodeBase* end = nullptr;
  int32_t end_offset = -1;
  uint32_t color = 0;
};
// Sets the selection the next walks paint (null: none; the record must outlive the walks).
void SetPaintedSelectionEnds(const PaintedSelectionEnds* ends);
// The DOM text offsets [*from, *to) of text node `node` (of DOM text length `length`) that paint
// as selected, from its selection state and `ends`; false when none of it does.
bool SelectedTextRange(const LayoutNodeBase& node, int32_t length, const PaintedSelectionEnds& ends,
                       int32_t* from, int32_t* to);

// A stretch of a text node's DOM text [start, end) that the walk marks, and how.
struct PaintedTextMarker {
  static constexpr int32_t kFindMatch = 1;
  static constexpr int32_t kActiveFindMatch = 2;
  static constexpr int32_t kSpelling = 3;
  static constexpr int32_t kGrammar = 4;
  int32_t start = 0;
  int32_t end = 0;
  int32_t kind = kFindMatch;
};
// The colours of the marks: find matches lie under the text (the active one stands out); a
// misspelling or a grammar problem is underlined.
inline constexpr uint32_t kFindMatchColour = 0xFFFFFF00;
inline constexpr uint32_t kActiveFindMatchColour = 0xFFFF9632;
inline constexpr uint32_t kSpellingMarkColour = 0xFFFF0000;
inline constexpr uint32_t kGrammarMarkColour = 0xFF00C000;
// What gives the marks of a text layout node (in any order; none by default).
using TextMarkerSource = void (*)(const LayoutNodeBase& text, std::vector<PaintedTextMarker>* out);
// Installs the source the walks ask (null: no marks are painted).
void SetTextMarkerSource(TextMarkerSource source);

// The slant of made-up italic: x moves left by a quarter of y (y down), so glyphs lean right.
inline constexpr float kSyntheticItalicSkew = -0.25f;

// How a layout font's glyphs are drawn: with `typeface` at the font's size, and the bold and
// italic its description asks to make up (thickened outlines, the slant above).
gfx2d::Font GlyphRunFont(const Font& font, base::RefPtr<gfx2d::Typeface> typeface);

// The glyphs of one text box as a blob in tree coordinates (`block_offset` is its block's
// offset); null without glyphs or a face, and while the box's font says its text is not drawn
// (a loading fallback in its block period).
base::RefPtr<gfx2d::TextBlob> TextBoxBlob(const TextBox& box, SubpixelPair block_offset);

// The layout the walk paints, as JSON text for pixel checks: the view's size and canvas colour,
// then every block box in tree order with its border box in tree pixels (snapped as painted), its
// background colour (null where it paints none), its border sides (top, right, bottom, left:
// width in pixels and colour), its text colour and its line boxes' rectangles:
//   {"size": [800, 600], "canvas": "#FFFFFFFF", "boxes": [{"rect": [8, 8, 784, 20],
//    "background": "#FF3366CC", "borders": [[4, "#FF000000"], ...], "color": "#FF000000",
//    "lines": [[8, 8, 120, 20]]}, ...]}
std::string LayoutRecordJson(const LayoutNodeBase* tree_root, const CanvasRoots& roots,
                             const gfx2d::IntRect& canvas_rect);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_BOX_TREE_PAINTER_H_
