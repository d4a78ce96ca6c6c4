/*
 * Builds styles by hand, runs the adjustment steps on them and checks the values left behind. Most
 * tests walk a table of cases: each row fills a fresh style, and at times a layout parent, then
 * goes through the fixture's `Adjusted` for the whole sequence of fixes or calls one step directly
 * when the others would blur the result. The steps rewrite a style in place, so a style is set up
 * completely before the call and read only afterwards. The fixture owns the styles and supplies
 * the parent, which a test can replace through `parent_` before it adjusts anything. Tests that
 * need an element build a small tree in the fixture's document, since some fixes depend on the
 * element's tag or its place in the tree.
 */
#include "engine/css/resolver/style_adjuster.h"

#include <math.h>

#include <string>
#include <vector>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::AppliedTextDecoration;
using runtime_base::LayerField;
using runtime_base::LayerFieldBit;
using runtime_base::Length;
using runtime_base::StyleColor;

// Keeps a list of the styles a test creates, so test bodies pass raw pointers around and never
// release one themselves. A style made by other means has to be added to `styles_` by hand, as the
// layer test does with its copy.
class StyleAdjusterTest : public DomTest {
 protected:
  // Gives up one reference per entry, so a style must be listed once for each reference the
  // fixture holds; listing it twice would release it twice. This body runs before the DomTest base
  // is destroyed.
  ~StyleAdjusterTest() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  // The pointer stays good until the fixture is destroyed, even when `styles_` grows, because the
  // vector holds pointers and not the styles themselves.
  ComputedStyle* NewStyle() {
    styles_.push_back(ComputedStyle::Create());
    return styles_.back();
  }
  // A style with the given display and float, adjusted for no element under plain parents.
  ComputedStyle* Adjusted(ComputedStyle* style, const ComputedStyle* layout_parent = nullptr,
                          const Element* element = nullptr) {
    // Without `parent_`, each call gets a new parent of its own, so nothing inherited can leak
    // from one table row into the next.
    const ComputedStyle* parent = parent_ != nullptr ? parent_ : NewStyle();
    // When no layout parent is given, the parent serves as both, as for a box laid out directly in
    // its parent. The result is the same pointer that came in, which lets callers write the check
    // around the call.
    AdjustComputedStyle(style, parent, layout_parent != nullptr ? layout_parent : parent, element);
    return style;
  }
  // Creates the element in the SVG namespace, not just with an SVG tag name, and attaches it at
  // once, because whether a drawing is outermost depends on its parent.
  Element* SvgChild(Node* parent, const char* tag) {
    Element* element =
        document()->CreateElementNS(Str("http://www.w3.org/2000/svg"), Str(tag), &errors_);
    parent->AppendChild(element, &errors_);
    return element;
  }

  // Not owned: it points at a style already in `styles_`. It must be set before the first call of
  // `Adjusted` that should see it, and it then holds for all later calls in the same test.
  const ComputedStyle* parent_ = nullptr;
  // Owning list, released in the destructor.
  std::vector<ComputedStyle*> styles_;
};

// Display, float and position after adjustment, for styles of no element.
TEST_F(StyleAdjusterTest, DisplayFloatAndPositionForStylesOfNoElement) {
  // Rows come in contrasting pairs. The same box-less, floated, absolute input becomes a static
  // floated block for a first letter but stays untouched for an ordinary style, even under a flex
  // parent that would otherwise clear the float. Likewise float 1 survives under a block parent,
  // while float 2 under a grid parent ends as 0 with the inline display turned into a block.
  struct Case {
    const char* name;
    uint32_t display, float_kind, position, pseudo;
    uint32_t layout_parent_display;
    uint32_t display_after, float_after, position_after;
  } cases[] = {
      {"box-less first letter that floats becomes a block", kDisplayNone, 1, kPositionAbsolute,
       kPseudoKindFirstLetter, kDisplayBlock, kDisplayBlock, 1, kPositionStatic},
      {"box-less first letter in flow becomes inline", kDisplayNone, 0, kPositionRelative,
       kPseudoKindFirstLetter, kDisplayBlock, kDisplayInline, 0, kPositionStatic},
      {"box-less style of no pseudo-element stays box-less", kDisplayNone, 1, kPositionAbsolute, 0,
       kDisplayFlex, kDisplayNone, 1, kPositionAbsolute},
      {"a float of inline flex becomes flex", kDisplayInlineFlex, 1, 0, 0, kDisplayBlock,
       kDisplayFlex, 1, 0},
      {"a float of a table column becomes a block", 12, 1, 0, 0, kDisplayBlock, kDisplayBlock, 1,
       0},
      {"a float of display contents keeps it", kDisplayContents, 1, 0, 0, kDisplayBlock,
       kDisplayContents, 1, 0},
      {"an absolute inline table becomes a table", kDisplayInlineTable, 0, kPositionAbsolute, 0,
       kDisplayBlock, kDisplayTable, 0, kPositionAbsolute},
      {"a positioned first letter is put back in flow", kDisplayInlineBlock, 0, kPositionFixed,
       kPseudoKindFirstLetter, kDisplayBlock, kDisplayInline, 0, kPositionStatic},
      {"a backdrop is taken out of flow", kDisplayBlock, 0, kPositionRelative, kPseudoKindBackdrop,
       kDisplayBlock, kDisplayBlock, 0, kPositionAbsolute},
      {"a grid item loses its float", kDisplayInline, 2, 0, 0, kDisplayGrid, kDisplayBlock, 0, 0},
      {"a flex item of inline grid becomes grid", kDisplayInlineGrid, 0, 0, 0, kDisplayInlineFlex,
       kDisplayGrid, 0, 0},
      {"a sticky table row group loses its position", 6, 0, kPositionSticky, 0, kDisplayBlock, 6, 0,
       kPositionStatic},
      {"a relative table row keeps its position", 10, 0, kPositionRelative, 0, kDisplayBlock, 10, 0,
       kPositionRelative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the layout parent gets the row's display; the style parent made inside `Adjusted` stays
    // plain. A fix that looked at the wrong one of the two would miss the flex and grid rows.
    ComputedStyle* layout_parent = NewStyle();
    SetDisplayKind(layout_parent, c.layout_parent_display);
    ComputedStyle* style = NewStyle();
    SetDisplayKind(style, c.display);
    SetFloatKind(style, c.float_kind);
    SetPositionKind(style, c.position);
    SetPseudoKind(style, c.pseudo);
    Adjusted(style, layout_parent);
    EXPECT_EQ(DisplayKind(*style), c.display_after);
    EXPECT_EQ(FloatKind(*style), c.float_after);
    EXPECT_EQ(PositionKind(*style), c.position_after);
  }
}

TEST_F(StyleAdjusterTest, BlockifiedDisplayKindTable) {
  // Indexed by the numeric display kind, so renumbering or adding a kind means updating the table
  // and the bound 23 together. Inline kinds map to their block partner, such as 15 to 14, and
  // kinds without one map to 1. Each result maps to itself (14 gives 14, 1 gives 1), so a style
  // that is made block-level by two steps in a row ends up the same as after one.
  const uint32_t expected[23] = {1, 1, 2,  1,  4,  4,  1,  1,  1, 1,  1, 1,
                                 1, 1, 14, 14, 16, 16, 18, 18, 1, 21, 22};
  for (uint32_t d = 0; d < 23; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(BlockifiedDisplayKind(d), expected[d]);
  }
}

TEST_F(StyleAdjusterTest, BlockifyInlineFlagMakesAnInlineBoxABlock) {
  ComputedStyle* style = NewStyle();
  // The flag acts on a style left at its initial display, which becomes a block, but an inline
  // block keeps its kind. This is narrower than what happens to floats and absolutely positioned
  // boxes, which go through the full mapping.
  SetAdjustmentFlag(style, kBlockifyInlineFlag, true);
  EXPECT_EQ(DisplayKind(*Adjusted(style)), kDisplayBlock);
  ComputedStyle* inline_block = NewStyle();
  SetDisplayKind(inline_block, kDisplayInlineBlock);
  SetAdjustmentFlag(inline_block, kBlockifyInlineFlag, true);
  EXPECT_EQ(DisplayKind(*Adjusted(inline_block)), kDisplayInlineBlock);
}

// Overflow pairs: tables clip or show, others turn a visible axis beside a scrolling one into
// auto, and the control appearance that never scrolls shows both.
TEST_F(StyleAdjusterTest, OverflowPairs) {
  // In the overflow columns 0 is visible, 1 hidden, 2 scroll and 3 auto. A table keeps hidden only
  // when both axes have it: 1 and 2 become 0 and 0, while 1 and 1 stay. Elsewhere only the visible
  // axis moves, so 0 and 2 become 3 and 2, and 1 and 0 become 1 and 3. Appearance 33 overrides
  // even a pair without a visible axis, and the neighbouring 32 shows that the match is exact.
  struct Case {
    const char* name;
    uint32_t display, x, y, appearance;
    uint32_t x_after, y_after;
  } cases[] = {
      {"table auto and visible", kDisplayTable, 3, 0, 0, 0, 0},
      {"table hidden and scroll: both visible", kDisplayTable, 1, 2, 0, 0, 0},
      {"inline table hidden on both", kDisplayInlineTable, 1, 1, 0, 1, 1},
      {"inline table visible and hidden", kDisplayInlineTable, 0, 1, 0, 0, 0},
      {"block visible and scroll", kDisplayBlock, 0, 2, 0, 3, 2},
      {"block hidden and visible", kDisplayBlock, 1, 0, 0, 1, 3},
      {"block hidden on both", kDisplayBlock, 1, 1, 0, 1, 1},
      {"an appearance that never scrolls", kDisplayInlineBlock, 1, 3, 33, 0, 0},
      {"another appearance keeps its overflow", kDisplayInlineBlock, 1, 3, 32, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* style = NewStyle();
    SetDisplayKind(style, c.display);
    SetOverflowXKind(style, c.x);
    SetOverflowYKind(style, c.y);
    // The appearance sits in the bits from 11 upward and is ORed in, so the row's value arrives
    // intact only because the style is new and nothing has written that field before.
    if (c.appearance != 0) style->MutableExtra()->bits_a |= c.appearance << 11;
    AdjustOverflowPair(style);
    EXPECT_EQ(OverflowXKind(*style), c.x_after);
    EXPECT_EQ(OverflowYKind(*style), c.y_after);
  }
}

// z-index counts for positioned boxes and flex or grid items, which then stack; elsewhere it is
// dropped to 0 and the stacking flag cleared.
TEST_F(StyleAdjusterTest, ZIndexAndStackingContexts) {
  // The stacking flag is written in both directions: rows that start with it set must end with it
  // cleared when the box does not stack. An auto z-index keeps the stored 5 even on an
  // unpositioned box, because only a z-index that is not auto gets reset to 0. Position is not
  // needed under a flex or grid layout parent.
  struct Case {
    const char* name;
    uint32_t position;
    bool auto_z;
    uint32_t layout_parent_display;
    bool stacking_before;
    int32_t z_after;
    bool stacking_after;
  } cases[] = {
      {"unpositioned z-index 5 in a block", kPositionStatic, false, kDisplayBlock, true, 0, false},
      {"relative z-index 5", kPositionRelative, false, kDisplayBlock, false, 5, true},
      {"a flex item's z-index 5", kPositionStatic, false, kDisplayInlineFlex, false, 5, true},
      {"a grid item's auto z-index", kPositionStatic, true, kDisplayGrid, false, 5, false},
      {"an absolute auto z-index", kPositionAbsolute, true, kDisplayBlock, false, 5, false},
      {"an unpositioned auto z-index keeps its value", kPositionStatic, true, kDisplayBlock, true,
       5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* layout_parent = NewStyle();
    SetDisplayKind(layout_parent, c.layout_parent_display);
    ComputedStyle* style = NewStyle();
    SetPositionKind(style, c.position);
    SetDisplayKind(style, kDisplayBlock);
    style->MutableSize()->z_index = 5;
    // Bit 0 of the flags means the z-index is auto. It is still set on a new style, so the auto
    // rows leave it alone, and storing a `z_index` does not clear it by itself.
    if (!c.auto_z) style->MutableSize()->flags &= ~1u;
    SetStyleFlag(style, kStackingContextFlag, c.stacking_before);
    Adjusted(style, layout_parent);
    EXPECT_EQ(UsedZIndex(*style), c.z_after);
    EXPECT_EQ(StackingContextFlag(*style), c.stacking_after);
  }
}

// The parent's decoration colour falls back through its stroke, fill and text colours; a
// visited parent takes the colour channels of its visited chain and the alpha of the other.
TEST_F(StyleAdjusterTest, ParentDecorationColorFallbacks) {
  using runtime_base::InheritedExtraData;
  // Zero in the stroke and fill columns stands for the current colour, so a transparent colour has
  // to be spelled with some other bits set, as in 0x0000FF00. The NaN row pins down how the width
  // is tested: NaN differs from zero but is not greater than zero, so a test written as "greater
  // than 0" would skip the stroke and return the fill.
  struct Case {
    const char* name;
    StyleColor decoration;
    float stroke_width;
    uint32_t stroke;  // 0: the current colour
    uint32_t fill;    // 0: the current colour
    bool visited;
    uint32_t expected;
  } cases[] = {
      {"own decoration colour", StyleColor::FromArgb(0xFF112233), 2, 0xFF00FF00, 0xFF0000FF, false,
       0xFF112233},
      {"a stroke with a width", StyleColor::CurrentColor(), 2, 0xFF00FF00, 0xFF0000FF, false,
       0xFF00FF00},
      {"a NaN stroke width counts as a width", StyleColor::CurrentColor(), NAN, 0xFF00FF00,
       0xFF0000FF, false, 0xFF00FF00},
      {"no stroke width: the fill colour", StyleColor::CurrentColor(), 0, 0xFF00FF00, 0xFF0000FF,
       false, 0xFF0000FF},
      {"a transparent stroke: the fill colour", StyleColor::CurrentColor(), 2, 0x0000FF00,
       0xFF0000FF, false, 0xFF0000FF},
      {"a current-colour stroke and fill: the colour", StyleColor::CurrentColor(), 2, 0, 0, false,
       0x80FF0000},
      {"visited: channels of the visited colour, alpha of the colour", StyleColor::CurrentColor(),
       0, 0, 0, true, 0x8000FF00},
      {"visited with a stroke: the visited stroke's channels", StyleColor::CurrentColor(), 1,
       0x40ABCDEF, 0, true, 0x40123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* parent = NewStyle();
    parent->MutableExtra()->text_decoration_color = c.decoration;
    // The visited decoration colour is made the current colour too, so the visited chain also
    // moves on to stroke, fill and text colour. Otherwise the visited rows would stop at this
    // first link.
    parent->MutableExtra()->visited_colors[runtime_base::kVisitedDecorationColor] =
        StyleColor::CurrentColor();
    InheritedExtraData* text = parent->MutableInheritedExtra();
    text->text_stroke_width = c.stroke_width;
    // All three bits are cleared first and two are set again per row, so the result does not
    // depend on a new style's defaults. The visited stroke stays a real colour, 0xFF123456. With
    // the unvisited stroke 0x40ABCDEF the visited row therefore yields 0x40123456: alpha 0x40 from
    // one chain, the rest from the other.
    text->bits_a &=
        ~(InheritedExtraData::kStrokeColorIsCurrent | InheritedExtraData::kFillColorIsCurrent |
          InheritedExtraData::kVisitedStrokeColorIsCurrent);
    if (c.stroke == 0) text->bits_a |= InheritedExtraData::kStrokeColorIsCurrent;
    if (c.fill == 0) text->bits_a |= InheritedExtraData::kFillColorIsCurrent;
    text->text_stroke_color = c.stroke;
    text->text_fill_color = c.fill;
    text->visited_text_stroke_color = 0xFF123456;
    // The two text colours differ in alpha as well as in channels, so the mix can be seen. With no
    // stroke width and a current-colour fill, a visited parent gives 0x80 from this one and 00FF00
    // from the next, that is 0x8000FF00.
    parent->MutableFont()->color = 0x80FF0000;
    parent->MutableFont()->visited_color = 0xFF00FF00;
    if (c.visited) parent->SetLinkState(runtime_base::kLinkStateVisited);
    EXPECT_EQ(ParentDecorationColor(*parent), c.expected);
  }
}

// Decorations come from the parent with its flag unless the element starts afresh; a font
// element recolours the inherited lines drawn in the parent's decoration colour.
TEST_F(StyleAdjusterTest, DecorationsFromTheParent) {
  ComputedStyle* parent = NewStyle();
  parent->MutableFont()->color = 0xFF000000;
  // Each entry is lines, decoration style, colour. The first is in the parent's own text colour,
  // black, and the second is not, which is what separates recoloured from untouched entries for
  // the font element below.
  parent->MutableInheritedExtra()->propagated_decorations = {{1, 0, 0xFF000000},
                                                             {4, 0, 0xFF00FF00}};
  parent_ = parent;

  ComputedStyle* inherits = NewStyle();
  Adjusted(inherits);
  EXPECT_EQ(PropagatedDecorations(*inherits), PropagatedDecorations(*parent));
  EXPECT_TRUE(PropagatedDecorationFlag(*inherits));

  ComputedStyle* floated = NewStyle();
  SetFloatKind(floated, 1);
  // A leftover list is planted here to show that starting afresh replaces what the style already
  // holds, rather than merely skipping the parent's entries.
  floated->MutableInheritedExtra()->propagated_decorations = {{2, 0, 1}};
  Adjusted(floated);
  EXPECT_TRUE(PropagatedDecorations(*floated).empty());
  EXPECT_FALSE(PropagatedDecorationFlag(*floated));

  // A floated element's own lines still count.
  ComputedStyle* floated_own = NewStyle();
  SetFloatKind(floated_own, 1);
  floated_own->MutableRect()->decoration_lines = 2;
  floated_own->MutableFont()->color = 0xFF0000FF;
  Adjusted(floated_own);
  EXPECT_EQ(PropagatedDecorations(*floated_own),
            (std::vector<AppliedTextDecoration>{{2, 0, 0xFF0000FF}}));
  EXPECT_TRUE(PropagatedDecorationFlag(*floated_own));

  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* font = NewElement("font");
  html->AppendChild(font, &errors_);
  ComputedStyle* font_style = NewStyle();
  // Red differs from both inherited colours. Only the black entry equals the parent's decoration
  // colour, so it turns red while the green one keeps its colour and both keep their order.
  font_style->MutableFont()->color = 0xFFFF0000;
  Adjusted(font_style, nullptr, font);
  EXPECT_EQ(PropagatedDecorations(*font_style),
            (std::vector<AppliedTextDecoration>{{1, 0, 0xFFFF0000}, {4, 0, 0xFF00FF00}}));

  // The same style and parent with an ordinary element: the black entry stays black, so the
  // recolouring comes from the tag and not from the differing text colour.
  Element* span = NewElement("span");
  html->AppendChild(span, &errors_);
  ComputedStyle* span_style = NewStyle();
  span_style->MutableFont()->color = 0xFFFF0000;
  Adjusted(span_style, nullptr, span);
  EXPECT_EQ(PropagatedDecorations(*span_style), PropagatedDecorations(*parent));
}

// With no element, the decoration test still looks at the style.
TEST_F(StyleAdjusterTest, DoesNotInheritDecorationsWithoutAnElement) {
  // Inline flex and sticky are the rows to watch: both are expected to keep the parent's
  // decorations, so the test is neither for every inline-level container nor for every position
  // other than static.
  struct Case {
    const char* name;
    uint32_t display, float_kind, position;
    bool expected;
  } cases[] = {
      {"inline", kDisplayInline, 0, 0, false},
      {"inline block", kDisplayInlineBlock, 0, 0, true},
      {"inline table", kDisplayInlineTable, 0, 0, true},
      {"inline box", kDisplayInlineBox, 0, 0, true},
      {"inline flex", kDisplayInlineFlex, 0, 0, false},
      {"float", kDisplayBlock, 2, 0, true},
      {"absolute", kDisplayBlock, 0, kPositionAbsolute, true},
      {"fixed", kDisplayBlock, 0, kPositionFixed, true},
      {"sticky", kDisplayBlock, 0, kPositionSticky, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* style = NewStyle();
    SetDisplayKind(style, c.display);
    SetFloatKind(style, c.float_kind);
    SetPositionKind(style, c.position);
    EXPECT_EQ(DoesNotInheritDecorations(*style, nullptr), c.expected);
  }
}

TEST_F(StyleAdjusterTest, FlexAndGridItemsCountRelativeBlockMarginsAndPaddings) {
  // Only the block axis counts, and the writing mode decides which sides those are. A 5% left side
  // counts nothing for a horizontal item but counts once in writing mode 1, where left lies on the
  // block axis. Fixed lengths never count.
  struct Case {
    const char* name;
    uint32_t writing_mode;
    int side;
    bool padding;
    Length length;
    int32_t padding_count, margin_count;
  } cases[] = {
      {"percent top padding", 0, runtime_base::kTopSide, true, Length::Percent(5), 1, 0},
      {"percent bottom margin", 0, runtime_base::kBottomSide, false, Length::Percent(5), 0, 1},
      {"percent left margin of a horizontal item", 0, runtime_base::kLeftSide, false,
       Length::Percent(5), 0, 0},
      {"percent left padding of a vertical item", 1, runtime_base::kLeftSide, true,
       Length::Percent(5), 1, 0},
      {"fixed top padding", 0, runtime_base::kTopSide, true, Length::Fixed(5), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The document outlives the rows and its counters keep growing, so each row compares against
    // values read just before its own call. Paddings go to counter 955 and margins to 956.
    const int32_t paddings_before = document()->FeatureUseCount(955);
    const int32_t margins_before = document()->FeatureUseCount(956);
    ComputedStyle* flex = NewStyle();
    SetDisplayKind(flex, kDisplayFlex);
    ComputedStyle* style = NewStyle();
    style->SetWritingMode(c.writing_mode);
    // The float gives the step something to remove, so every row also checks that counting does
    // not get in the way of clearing the float and making the item a block.
    SetFloatKind(style, 1);
    runtime_base::BoxData* box = style->MutableBox();
    (c.padding ? box->paddings : box->margins)[c.side] = c.length;
    AdjustForLayoutParent(style, *flex, document());
    EXPECT_EQ(FloatKind(*style), 0u);
    EXPECT_EQ(DisplayKind(*style), kDisplayBlock);
    EXPECT_EQ(document()->FeatureUseCount(955) - paddings_before, c.padding_count);
    EXPECT_EQ(document()->FeatureUseCount(956) - margins_before, c.margin_count);
  }
}

TEST_F(StyleAdjusterTest, WhiteSpaceForPlainTextEditing) {
  // The first index is whether plain-text editing is on, the second the white-space kind. Under
  // plain text 0 and 3 become 2, and 4 becomes 1; kinds 1, 2 and 5 stay, so a second pass would
  // change nothing.
  const uint32_t expected[2][6] = {{0, 1, 2, 3, 4, 5}, {2, 1, 2, 2, 1, 5}};
  for (uint32_t plain = 0; plain < 2; ++plain) {
    for (uint32_t kind = 0; kind < 6; ++kind) {
      SCOPED_TRACE(std::to_string(plain) + "/" + std::to_string(kind));
      ComputedStyle* style = NewStyle();
      // The editing mode sits in the bits from 12 upward. The row without plain text uses mode 1
      // rather than 0, which shows that editing alone does not change white space; only mode 2
      // does.
      style->MutableInheritedExtra()->bits_a |= (plain != 0 ? 2u : 1u) << 12;
      SetWhiteSpaceKind(style, kind);
      AdjustWhiteSpaceForPlainTextEditing(style);
      EXPECT_EQ(WhiteSpaceKind(*style), expected[plain][kind]);
    }
  }
}

TEST_F(StyleAdjusterTest, AutoAlignmentsTakeTheLayoutParents) {
  // This bit marks a justify-items value as legacy. It passes to the child's justify-items but is
  // stripped on the way to justify-self: a parent value of 0x13 gives 0x13 for the items and 3 for
  // the self alignment.
  constexpr uint32_t kLegacy = 1u << 4;
  // Zero in the keyword bits is auto, whatever the overflow bits say: an own justify-self of 0x20
  // still counts as auto and becomes 0x23, keeping its 0x20. Without the legacy bit, the parent's
  // 0x24 reaches justify-self alone. A parent align-items of 1 is the initial value, so align-self
  // stays 0 there but takes a 7.
  struct Case {
    const char* name;
    uint32_t own_items, own_self, own_block_self;
    uint32_t parent_items, parent_block_items;
    uint32_t items_after, self_after, block_self_after;
  } cases[] = {
      {"legacy justify-items is inherited", 0, 0, 0, kLegacy | 3, 1, kLegacy | 3, 3, 0},
      {"legacy keeps justify-self's overflow bits", 0, 0x20, 0, kLegacy | 3, 1, kLegacy | 3, 0x23,
       0},
      {"plain justify-items reaches only justify-self", 0, 0, 0, 0x24, 1, 0, 0x24, 0},
      {"own values stay", 2, 5, 6, kLegacy | 3, 7, 2, 5, 6},
      {"align-self takes a non-initial align-items", 0, 0, 0, 0, 7, 0, 0, 7},
      {"align-self keeps auto under normal", 0, 0, 0, 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* parent = NewStyle();
    // The words are picked by index: 4 and 5 hold justify-items and justify-self, 1 and 2
    // align-items and align-self. Mixing up the pairs would still compile, since all are plain
    // integers.
    parent->MutableExtra()->alignment_words[4] = c.parent_items;
    parent->MutableExtra()->alignment_words[1] = c.parent_block_items;
    ComputedStyle* style = NewStyle();
    style->MutableExtra()->alignment_words[4] = c.own_items;
    style->MutableExtra()->alignment_words[5] = c.own_self;
    style->MutableExtra()->alignment_words[2] = c.own_block_self;
    AdjustAlignmentFromParent(style, *parent);
    EXPECT_EQ(InlineItemsAlignment(*style), c.items_after);
    EXPECT_EQ(InlineSelfAlignment(*style), c.self_after);
    EXPECT_EQ(BlockSelfAlignment(*style), c.block_self_after);
  }
}

// A chain of layers drops the ones no list reached before the shorter lists repeat; a single
// layer is left alone and an adjusted chain is not copied again.
TEST_F(StyleAdjusterTest, BackgroundLayersDropEmptyLayersThenRepeat) {
  ComputedStyle* style = NewStyle();
  runtime_base::LayerRecord& first = style->MutableLayers()->first;
  first.x_position = Length::Fixed(7);
  // The first layer sets both an image and a horizontal position, the third only an image, so the
  // position list is the shorter one and has to repeat.
  first.is_set = LayerFieldBit(LayerField::kImage) | LayerFieldBit(LayerField::kPositionX);
  first.AppendLayer();  // reached by no list
  runtime_base::LayerRecord* third = first.AppendLayer();
  third->is_set = LayerFieldBit(LayerField::kImage);
  AdjustBackgroundLayers(style);
  // A count of 2 shows that the unset middle layer was dropped and not filled in by the repeat.
  // The former third layer is now second and has taken the position 7 from the first.
  ASSERT_EQ(BackgroundLayers(*style).LayerCount(), 2u);
  EXPECT_EQ(BackgroundLayers(*style).next()->x_position, Length::Fixed(7));
  // The address identifies the layer group. The copy shares it, and since the chain is already in
  // its final form, adjusting the copy must not detach a group of its own.
  const runtime_base::LayerData* adjusted = &style->layers();
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  styles_.push_back(copy);
  AdjustBackgroundLayers(copy);
  EXPECT_EQ(&copy->layers(), adjusted);

  ComputedStyle* single = NewStyle();
  single->MutableExtra()->mask_layers.is_set = 0;
  // Taken after the write above, because asking for a mutable group may itself replace it; an
  // address read earlier could differ for that reason alone. Although its only layer has nothing
  // set, the layer is not dropped and the group is not copied.
  const runtime_base::ExtraData* extra = &single->extra();
  AdjustMaskLayers(single);
  EXPECT_EQ(&single->extra(), extra);
}

TEST_F(StyleAdjusterTest, AnimatedStylesAndStylesWithAFirstLineStyleAreUnique) {
  ComputedStyle* plain = NewStyle();
  EXPECT_FALSE(UniqueFlag(*Adjusted(plain)));
  // Rules for the first line (pseudo kind 1) make the style its element's alone; rules for the
  // generated content alone (kinds 3 and 4) do not.
  struct Case {
    // One bit per pseudo-element kind, at the position of the kind's number. Bit 1 is enough
    // whatever else is set, while bits 3 and 4 together are not.
    uint32_t pseudo_rule_kinds;
    bool unique;
  } cases[] = {{1u << 1, true}, {(1u << 3) | (1u << 4), false}, {(1u << 1) | (1u << 2), true}};
  for (const Case& c : cases) {
    ComputedStyle* style = NewStyle();
    style->MutableExtra()->pseudo_rule_kinds = c.pseudo_rule_kinds;
    EXPECT_EQ(PseudoStyleFlag(*style), c.unique) << c.pseudo_rule_kinds;
    EXPECT_EQ(UniqueFlag(*Adjusted(style)), c.unique) << c.pseudo_rule_kinds;
  }
  ComputedStyle* animated = NewStyle();
  // The presence of the list is enough: the test puts nothing into it, and the style still becomes
  // unique. The same goes for transitions below.
  animated->MutableExtra()->animations =
      runtime_base::StyleGroupRef<runtime_base::AnimationDataList>::Create();
  EXPECT_TRUE(UniqueFlag(*Adjusted(animated)));
  ComputedStyle* transitioned = NewStyle();
  transitioned->MutableExtra()->transitions =
      runtime_base::StyleGroupRef<runtime_base::TransitionDataList>::Create();
  EXPECT_TRUE(UniqueFlag(*Adjusted(transitioned)));
}

TEST_F(StyleAdjusterTest, ElementsWithProxiedPropertiesGetTheSideObjectFlag) {
  Element* div = NewElement("div");
  document()->AppendChild(div, &errors_);
  ComputedStyle* before = NewStyle();
  EXPECT_FALSE(SideObjectFlag(*Adjusted(before, nullptr, div)));
  // The counts are created only after the first check, because the element keeps them from then on
  // and the case without the flag could no longer be tested on it.
  static_cast<ElementExtraData*>(div->EnsureExtraData())->EnsureProxiedPropertyCounts();
  ComputedStyle* after = NewStyle();
  EXPECT_TRUE(SideObjectFlag(*Adjusted(after, nullptr, div)));
  // Box-less styles get it too.
  ComputedStyle* none = NewStyle();
  // A display of none cuts many of the fixes short, so this makes sure that the flag is not among
  // the ones skipped.
  SetDisplayKind(none, kDisplayNone);
  EXPECT_TRUE(SideObjectFlag(*Adjusted(none, nullptr, div)));
}

// Vector-graphics elements: only an outermost drawing is positioned, display contents is
// inline, text and foreign objects are blocks, and a foreign object never floats.
TEST_F(StyleAdjusterTest, VectorGraphicsElements) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  // Its parent is an HTML element, which makes this drawing the outermost one; `inner` differs
  // only in having a drawing as its parent. The same relative position is therefore kept on the
  // first and becomes static on the second.
  Element* outer = SvgChild(html, "svg");
  Element* inner = SvgChild(outer, "svg");
  Element* text = SvgChild(outer, "text");
  Element* foreign = SvgChild(outer, "foreignObject");
  Element* group = SvgChild(outer, "g");
  // Text turns an inline flex into a block but leaves a list item alone, so block-level kinds are
  // not flattened. The group rows show that only display contents is rewritten to inline, not
  // every inline-level kind.
  struct Case {
    const char* name;
    Element* element;
    uint32_t display, position, float_kind;
    uint32_t display_after, position_after, float_after;
  } cases[] = {
      {"outermost drawing keeps its position", outer, kDisplayInline, kPositionRelative, 0,
       kDisplayInline, kPositionRelative, 0},
      {"a nested drawing is not positioned", inner, kDisplayInline, kPositionRelative, 0,
       kDisplayInline, kPositionStatic, 0},
      {"text is a block", text, kDisplayInlineFlex, 0, 0, kDisplayBlock, 0, 0},
      {"text keeps list-item", text, kDisplayListItem, 0, 0, kDisplayListItem, 0, 0},
      {"a foreign object does not float", foreign, kDisplayInline, 0, 1, kDisplayBlock, 0, 0},
      {"a group in display contents is inline", group, kDisplayContents, 0, 0, kDisplayInline, 0,
       0},
      {"a group stays inline block", group, kDisplayInlineBlock, 0, 0, kDisplayInlineBlock, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedStyle* style = NewStyle();
    SetDisplayKind(style, c.display);
    SetPositionKind(style, c.position);
    SetFloatKind(style, c.float_kind);
    Adjusted(style, nullptr, c.element);
    EXPECT_EQ(DisplayKind(*style), c.display_after);
    EXPECT_EQ(PositionKind(*style), c.position_after);
    EXPECT_EQ(FloatKind(*style), c.float_after);
  }
  // An embedded drawing starts its decorations afresh.
  ComputedStyle* style = NewStyle();
  // The style is a new one without float or position, so the answer can only come from the
  // element: the outer drawing starts afresh, and the text inside it does not.
  EXPECT_TRUE(DoesNotInheritDecorations(*style, outer));
  EXPECT_FALSE(DoesNotInheritDecorations(*style, text));
}

}  // namespace
}  // namespace engine
