// Shadow trees in a laid-out frame: the elements a page script puts into a shadow root get boxes
// styled by the default sheet and their inline styles, paint and take the focus; a host shows
// its shadow tree in place of its children, and slotted children appear at their slot.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

class ShadowTreeBoxesTest : public RenderedFrameTest {
 protected:
  // A frame showing `markup` at 800 x 600 with no body margin and 10px text on 10px lines, laid
  // out.
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }</style>" +
        markup);
    Update();
    // A box as "left top width height", from the element's bounding rectangle.
    Run("function box(e) { var r = e.getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height].join(' ') }");
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // The colour painted at (`x`, `y`) over a green ground.
  uint32_t PaintedAt(int32_t x, int32_t y) {
    Update();
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    if (list == nullptr) return 0;
    gfx2d::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(0xFF00FF00);
    list->Play(&canvas, nullptr);
    return bitmap.GetRow32(y)[x];
  }
};

struct ScriptCase {
  const char* script;
  const char* result;
};

// A shadow root attached to a host that is already laid out, filled through innerHTML and
// appendChild: its elements get boxes of their inline sizes, paint, and take the focus; the host's
// own child, which no slot shows, has no box.
TEST_F(ShadowTreeBoxesTest, ElementsOfAnAttachedShadowTreeGetBoxesPaintAndTakeTheFocus) {
  Load("<div id=host><span id=light>not shown</span></div>");
  Run("var root = host.attachShadow({mode: 'open'});"
      "root.innerHTML = '<div style=\"width: 50px; height: 20px; background: #3366cc\"></div>';"
      "var added = document.createElement('div'); added.tabIndex = 0;"
      "added.style.cssText = 'width: 30px; height: 10px; background: #cc3366';"
      "root.appendChild(added);");
  const ScriptCase cases[] = {
      {"box(root.firstChild)", "0 0 50 20"},
      {"box(added)", "0 20 30 10"},
      {"box(host)", "0 0 800 30"},
      {"[box(light), light.getClientRects().length].join()", "0 0 0 0,0"},
      {"added.focus(); [root.activeElement === added, document.activeElement === host].join()",
       "true,true"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
  EXPECT_EQ(PaintedAt(10, 10), 0xFF3366CCu);
  EXPECT_EQ(PaintedAt(60, 10), 0xFFFFFFFFu);
  EXPECT_EQ(PaintedAt(10, 25), 0xFFCC3366u);
  // Removing the shadow tree's element takes its box away.
  Run("root.firstChild.remove()");
  EXPECT_EQ(Run("[box(added), box(host)].join()"), "0 0 30 10,0 0 800 10");
  EXPECT_EQ(PaintedAt(10, 5), 0xFFCC3366u);
}

// The default sheet styles a shadow tree's elements as it styles the document's: a paragraph is a
// block with margins of 1em, and an element with the hidden attribute shows nothing.
TEST_F(ShadowTreeBoxesTest, TheDefaultSheetStylesShadowTreeElements) {
  Load("<div id=host></div>");
  Run("var root = host.attachShadow({mode: 'open'});"
      "root.innerHTML = '<p id=p style=\"height: 10px\"></p>"
      "<i id=i style=\"display: block; height: 5px\"></i>"
      "<div id=h hidden style=\"height: 7px\"></div>';");
  const ScriptCase cases[] = {
      {"var p = root.getElementById('p'), i = root.getElementById('i');"
       "[box(p), box(i)].join()",
       "0 10 800 10,0 30 800 5"},
      {"root.getElementById('h').getClientRects().length", "0"},
      {"box(host)", "0 10 800 25"},
      // Text straight under the shadow root takes a line of its own.
      {"root.append('words'); box(host)", "0 10 800 35"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
}

// A shadow tree made while the page loads: each host child appears at the slot it is assigned to
// (by name, else the default slot), between the shadow tree's own boxes, and moves with a change of
// its slot name; a child whose slot goes away loses its box.
TEST_F(ShadowTreeBoxesTest, SlottedChildrenAppearAtTheirSlot) {
  Load(
      "<div id=host><div id=one style='height: 10px'></div>"
      "<div id=two slot=top style='height: 7px'></div></div>"
      "<script>var root = host.attachShadow({mode: 'open'});"
      "root.innerHTML = '<slot name=top></slot><div style=\"height: 20px\"></div><slot></slot>';"
      "</script>");
  const ScriptCase cases[] = {
      {"[box(two), box(one), box(host)].join()", "0 0 800 7,0 27 800 10,0 0 800 37"},
      // Without its slot name the child goes to the default slot, after the shadow tree's box.
      {"two.removeAttribute('slot'); [box(one), box(two), box(host)].join()",
       "0 20 800 10,0 30 800 7,0 0 800 37"},
      // A child added to the host goes to its slot too.
      {"var three = document.createElement('div'); three.style.height = '3px';"
       "host.appendChild(three); [box(three), box(host)].join()",
       "0 37 800 3,0 0 800 40"},
      {"root.lastChild.remove(); [one.getClientRects().length, two.getClientRects().length,"
       " three.getClientRects().length, box(host)].join()",
       "0,0,0,0 0 800 20"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
}

// A host whose built-in tree takes none of its children shows only that tree: an option's own
// elements and text stand beside the label its tree shows and get no boxes, nor do a progress
// bar's children; a select's options, which its tree takes, keep theirs.
TEST_F(ShadowTreeBoxesTest, ChildrenABuiltInTreeDoesNotTakeGetNoBoxes) {
  Load("<select size=2><option id=o>one</option><option>two</option></select>"
       "<progress><b id=pb>text</b></progress>");
  const ScriptCase cases[] = {
      {"var b = document.createElement('b'); b.textContent = 'x'; o.append(b);"
       " [b.getClientRects().length, o.getClientRects().length].join()",
       "0,1"},
      {"pb.getClientRects().length", "0"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
}

}  // namespace
}  // namespace engine
