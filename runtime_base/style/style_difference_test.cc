/*
 * Changes one or two values at a time on a copy of a base style and checks the exact difference
 * word that VisualStyleDifference returns against that base. The table pairs each change with its
 * expected bits, and a single loop copies the base, applies the change, compares and releases the
 * copy. After the loop, the special inputs and the predicates that decode the word are checked
 * directly. A value moved between painted and laid out in the comparison needs its row here
 * changed with it.
 */
#include "runtime_base/style/style_difference.h"

#include <functional>

#include "gtest/gtest.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/style/style_layers.h"

namespace runtime_base {
namespace {

TEST(StyleDifferenceTest, PaintedValuesRepaintAndTheRestLaysOut) {
  struct Case {
    const char* name;
    // Receives the copy, never the base, and writes through the Mutable accessors.
    std::function<void(ComputedStyle*)> change;
    uint32_t difference;
  };
  // The comparison adds the subtree repaint to every full layout, so a layout change comes back as
  // 8 | 2 = 10, the same number as kStyleDifferenceEverything.
  constexpr uint32_t kLayout = kStyleDifferenceFullLayout | kStyleDifferenceRepaintSubtree;
  const Case cases[] = {
      {"nothing", [](ComputedStyle*) {}, 0},
      {"the text colour", [](ComputedStyle* s) { s->MutableFont()->color = 0xffff0000; },
       kStyleDifferenceRepaintSubtree},
      {"the font size", [](ComputedStyle* s) { s->MutableFont()->font.computed_size = 20; },
       kLayout},
      {"the line height",
       [](ComputedStyle* s) { s->MutableFont()->line_height = Length::Fixed(3); }, kLayout},
      {"the width", [](ComputedStyle* s) { s->MutableSize()->width = Length::Fixed(10); }, kLayout},
      {"the z-index", [](ComputedStyle* s) { s->MutableSize()->z_index = 3; },
       kStyleDifferenceRepaintSubtree},
      {"a border colour",
       [](ComputedStyle* s) { s->MutableBox()->edges.edges[2].color = 0xff00ff00; },
       kStyleDifferenceRepaint},
      {"a border width",
       [](ComputedStyle* s) { s->MutableBox()->edges.edges[2].word = 1u | (64u << 1); }, kLayout},
      {"a margin", [](ComputedStyle* s) { s->MutableBox()->margins[0] = Length::Fixed(4); },
       kLayout},
      {"an offset", [](ComputedStyle* s) { s->MutableBox()->insets[3] = Length::Fixed(4); },
       kStyleDifferencePositionedMovement | kStyleDifferenceRepaint},
      {"an offset and a width",
       [](ComputedStyle* s) {
         // The box group gives 1 | 4 = 5 and the size group 8. The full layout then clears the
         // positioned movement (4) and adds the subtree repaint (2), which leaves 11: the box
         // repaint bit survives beside the layout bits.
         s->MutableBox()->insets[3] = Length::Fixed(4);
         s->MutableSize()->width = Length::Fixed(10);
       },
       kLayout | kStyleDifferenceRepaint},
      {"the background colour",
       [](ComputedStyle* s) { s->MutableLayers()->color = StyleColor::FromArgb(0xff0000ff); },
       kStyleDifferenceRepaint},
      {"the outline", [](ComputedStyle* s) { s->MutableExtra()->outline.color = 0xff000000; },
       kStyleDifferenceRepaint},
      // How far the box paints beyond its border box: its overflow is asked for again.
      {"the outline width",
       [](ComputedStyle* s) { s->MutableExtra()->outline.edge.word = 1u | (64u << 1); },
       kStyleDifferenceRepaint | kStyleDifferenceOverflowChanged},
      {"the outline offset", [](ComputedStyle* s) { s->MutableExtra()->outline.offset = 3; },
       kStyleDifferenceRepaint | kStyleDifferenceOverflowChanged},
      {"a box shadow",
       [](ComputedStyle* s) {
         // The shadow list counts twice in the extra group: as a look of the box and its contents
         // (2) and as reach beyond the border box (16), 18 in all.
         ShadowRecordList* shadows = NewStyleGroup<ShadowRecordList>();
         shadows->shadows.push_back(ShadowRecord{.x = 4, .blur = 2});
         s->MutableExtra()->box_shadows = StyleGroupRef<ShadowRecordList>::Adopt(shadows);
       },
       kStyleDifferenceRepaintSubtree | kStyleDifferenceOverflowChanged},
      {"a border image",
       [](ComputedStyle* s) {
         // The new record is left empty: holding a record where the base holds none is already a
         // difference. Margins, paddings and edge words still match, so no layout is asked for.
         s->MutableBox()->edges.image = StyleGroupRef<EdgeImageData>::Create();
       },
       kStyleDifferenceRepaint | kStyleDifferenceOverflowChanged},
      {"the opacity", [](ComputedStyle* s) { s->MutableExtra()->opacity = 0.5f; },
       kStyleDifferenceRepaintSubtree},
      {"the clip path",
       [](ComputedStyle* s) {
         // As with the border image, an empty record is enough to differ, but a clip path asks for
         // no overflow bit.
         s->MutableExtra()->clip_path = StyleGroupRef<ClipPathData>::Create();
       },
       kStyleDifferenceRepaintSubtree},
      {"the perspective", [](ComputedStyle* s) { s->MutableExtra()->perspective = 100; },
       kStyleDifferenceTransformChanged | kStyleDifferenceRepaintSubtree},
      {"the transform",
       [](ComputedStyle* s) {
         // The transform is a shared group inside the extra group, so it needs its own
         // MutableAccess before the write, or the base could change along with the copy. Unlike
         // the perspective above, a changed transform also sets the overflow bit: 64 | 2 | 16 =
         // 82.
         TransformData::MutableAccess(&s->MutableExtra()->transform)->origin_x = Length::Fixed(0);
       },
       kStyleDifferenceTransformChanged | kStyleDifferenceRepaintSubtree |
           kStyleDifferenceOverflowChanged},
      {"the order of a flex item", [](ComputedStyle* s) { s->MutableExtra()->order = 2; }, kLayout},
      // Containment makes formatting-context roots and containing blocks.
      {"the containment", [](ComputedStyle* s) { s->MutableExtra()->contain = 4; }, kLayout},
      {"the zoom", [](ComputedStyle* s) { s->MutableRect()->zoom = 2; }, kLayout},
      {"the text decoration lines",
       [](ComputedStyle* s) { s->MutableRect()->decoration_lines = 1; },
       kStyleDifferenceRepaintSubtree},
      {"the text decoration style",
       [](ComputedStyle* s) { s->MutableExtra()->bits_a |= 4u << 17; },
       kStyleDifferenceRepaintSubtree},
      {"the blend mode", [](ComputedStyle* s) { s->MutableExtra()->bits_b |= 3u; },
       kStyleDifferenceRepaintSubtree},
      {"the back-face visibility", [](ComputedStyle* s) { s->MutableExtra()->bits_a ^= 1u << 3; },
       kStyleDifferenceRepaintSubtree},
      // The other keyword bits hold layout values: preserving 3D makes a containing block.
      {"the transform style", [](ComputedStyle* s) { s->MutableExtra()->bits_a ^= 1u << 20; },
       kLayout},
      {"the text indent",
       [](ComputedStyle* s) { s->MutableInheritedExtra()->text_indent = Length::Fixed(5); },
       kLayout},
      {"the caret colour",
       [](ComputedStyle* s) { s->MutableInheritedExtra()->caret_color = 0xff112233; },
       kStyleDifferenceRepaintSubtree},
      // Every bit-field word holds layout values among others: any change lays out.
      {"a bit-field word", [](ComputedStyle* s) { s->SetBits(1, 0, 1, 1); },
       kStyleDifferenceEverything},
      {"a colour and a width",
       [](ComputedStyle* s) {
         // The font group gives 2 and the size group 8. Their union is already 10, so the subtree
         // repaint added for a full layout changes nothing.
         s->MutableFont()->color = 0xffff0000;
         s->MutableSize()->width = Length::Fixed(10);
       },
       kLayout},
  };
  ComputedStyle* base = ComputedStyle::Create();
  for (const Case& c : cases) {
    // All rows share one expectation, so the name is what tells which row failed.
    SCOPED_TRACE(c.name);
    // A fresh copy for each row keeps one change from adding to the next.
    ComputedStyle* changed = ComputedStyle::CreateCopy(*base);
    c.change(changed);
    // The whole word is compared, so an extra bit fails just as a missing one does.
    EXPECT_EQ(VisualStyleDifference(base, *changed), c.difference);
    ComputedStyle::Release(changed);
  }
  // A first style asks for everything; a style against itself for nothing.
  EXPECT_EQ(VisualStyleDifference(nullptr, *base), kStyleDifferenceEverything);
  // The same object returns early, before any group is looked at; the "nothing" row covers two
  // separate but equal styles.
  EXPECT_EQ(VisualStyleDifference(base, *base), 0u);
  EXPECT_TRUE(StyleDifferenceNeedsFullLayout(kStyleDifferenceEverything));
  EXPECT_FALSE(StyleDifferenceNeedsLayout(kStyleDifferenceRepaintSubtree));
  // The layout request is a two-bit number, not two flags: 4 >> 2 is 1, a move only, while 8 >> 2
  // is 2, a full layout.
  EXPECT_TRUE(StyleDifferenceNeedsPositionedMovementOnly(kStyleDifferencePositionedMovement));
  EXPECT_TRUE(StyleDifferenceNeedsOverflowRecalc(kStyleDifferenceOverflowChanged));
  // Bit 4 sits just above the layout field: 16 >> 2 is 4, and masking with 3 leaves 0.
  EXPECT_FALSE(StyleDifferenceNeedsLayout(kStyleDifferenceOverflowChanged));
  EXPECT_FALSE(StyleDifferenceNeedsOverflowRecalc(kStyleDifferenceEverything));
  ComputedStyle::Release(base);
}

}  // namespace
}  // namespace runtime_base
