// Modal dialogs in a laid-out page: the top layer paints and is hit above every box of the page
// whatever its z-index or clipping, in top-layer order; the default style sheet centres a modal
// dialog in the viewport (and an open one across the page); :modal matches while the dialog is
// in the top layer. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class DialogTopLayerFrameTest : public LaidOutPageTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(markup);
  }
  // The element's border box in the viewport, "x,y wxh".
  std::string ClientRect(const std::string& id) {
    return Run("var r = " + id +
               ".getBoundingClientRect(); r.x + ',' + r.y + ' ' + r.width + 'x' + r.height");
  }
};

// Geometry kept simple: a dialog of 100 x 50 with no padding or border.
constexpr char kPlainDialogs[] =
    "<style>dialog { padding: 0; border: none; background: #0000ff }"
    "dialog div { width: 100px; height: 50px }</style>";

// A box with a large z-index covers the whole page; another holds a dialog inside its clip and
// under the page (z-index -1). Shown modally the dialogs paint over both, whole, and take the
// hits there; the last shown (not the last in the tree) is on top.
TEST_F(DialogTopLayerFrameTest, TheTopLayerPaintsAndIsHitAboveEveryBoxInTopLayerOrder) {
  Load(std::string(kPlainDialogs) +
       "<div id=cover style='position:absolute; z-index:100; left:0; top:0; width:800px;"
       " height:600px; background:#ff0000'></div>"
       "<div style='position:relative; z-index:-1; overflow:hidden; width:10px; height:10px'>"
       "<dialog id=inner style='background:#00ff00'><div id=inner_box></div></dialog></div>"
       "<dialog id=d><div id=box></div></dialog>");
  const Element* cover = ById("cover");
  EXPECT_EQ(NodeAt(400, 300), cover);

  Run("d.showModal(); inner.showModal()");
  Relayout();
  EXPECT_EQ(Run("document.querySelectorAll(':modal').length"), "2");
  // Both are centred, one over the other: the later entry of the top layer shows and is hit.
  EXPECT_EQ(ClientRect("d"), "350,275 100x50");
  EXPECT_EQ(ClientRect("inner"), "350,275 100x50");
  PaintView();
  EXPECT_EQ(Pixel(400, 300), 0xFF00FF00u);
  EXPECT_EQ(Pixel(349, 300), 0xFFFF0000u);
  EXPECT_EQ(NodeAt(400, 300), ById("inner_box"));
  EXPECT_EQ(NodeAt(340, 300), cover);

  // Closed, the inner dialog leaves the layer; the other is on top of the page, its z-index
  // notwithstanding.
  Run("inner.close()");
  Relayout();
  PaintView();
  EXPECT_EQ(Pixel(400, 300), 0xFF0000FFu);
  EXPECT_EQ(NodeAt(400, 300), ById("box"));
  Run("d.close()");
  Relayout();
  EXPECT_EQ(NodeAt(400, 300), cover);
}

// A modal dialog is centred in the viewport, and stays so as the page scrolls and the view
// changes size; one too tall is kept inside the viewport (its padding and border included) and
// scrolls its contents. An open dialog that is not modal is centred across the page where it
// stands in the flow.
TEST_F(DialogTopLayerFrameTest, AModalDialogIsCentredInTheViewport) {
  Load(
      "<style>dialog { font-size: 10px }</style>"
      "<div style='height:2000px'>page</div>"
      "<dialog id=d><div style='width:100px; height:50px'></div></dialog>"
      "<dialog id=tall><div style='width:30px; height:2000px'></div></dialog>"
      "<dialog id=plain open><div style='width:100px; height:50px'></div></dialog>");
  // A dialog's default padding is 1em and its border 3px: 126 x 76. The page's scroll bar takes
  // 15px of the viewport's width.
  EXPECT_EQ(ClientRect("plain"), "329.5,2000 126x76");

  Run("scrollTo(0, 500); d.showModal()");
  Relayout();
  EXPECT_EQ(ClientRect("d"), "329.5,262 126x76");
  EXPECT_EQ(Run("[d.matches(':modal'), plain.matches(':modal')].join()"), "true,false");
  view_->Resize({400, 300});
  Relayout();
  EXPECT_EQ(ClientRect("d"), "129.5,112 126x76");

  Run("d.close(); tall.showModal()");
  Relayout();
  EXPECT_EQ(ClientRect("tall"), "164.5,0 56x300");
  EXPECT_EQ(Run("tall.scrollHeight > tall.clientHeight"), "true");
  // Closed, it is hidden again and :modal lets it go.
  Run("tall.close()");
  Relayout();
  EXPECT_EQ(Rect("tall"), "0,0 0x0");
  EXPECT_EQ(Run("document.querySelectorAll(':modal').length"), "0");
}

// A page style that frees a modal dialog's top and bottom (both auto) leaves the centring to
// layout: the dialog goes to the middle of the viewport when shown and keeps that top while it
// stays open, however its content changes; shown again it is centred again. An absolute one is
// centred in what the document shows when it is shown and scrolls with the document.
TEST_F(DialogTopLayerFrameTest, LayoutCentresAModalDialogWhoseTopAndBottomAreAuto) {
  Load(
      "<style>dialog { font-size: 10px } dialog:modal { top: auto; bottom: auto }"
      " #a:modal { position: absolute }</style>"
      "<div style='height:2000px'>page</div>"
      "<dialog id=d><div id=inner style='width:100px; height:50px'></div></dialog>"
      "<dialog id=a><div style='width:100px; height:50px'></div></dialog>");
  Run("d.showModal()");
  // 126 x 76 with the default padding and border: (600 - 76) / 2 from the top.
  EXPECT_EQ(ClientRect("d"), "329.5,262 126x76");
  Run("inner.style.height = '150px'");
  EXPECT_EQ(ClientRect("d"), "329.5,262 126x176");
  Run("d.close(); d.showModal()");
  EXPECT_EQ(ClientRect("d"), "329.5,212 126x176");
  // Taller than the viewport (its max-height lifted), it starts at the viewport's top.
  Run("d.close(); inner.style.height = '900px'; d.style.maxHeight = 'none'; d.showModal()");
  EXPECT_EQ(ClientRect("d"), "329.5,0 126x926");
  Run("d.close()");

  Run("scrollTo(0, 500); a.showModal()");
  EXPECT_EQ(ClientRect("a"), "329.5,262 126x76");
  Run("scrollTo(0, 600)");
  EXPECT_EQ(ClientRect("a"), "329.5,162 126x76");
}

// Rules that reach past a :modal dialog, to what it holds and to its sibling, follow it into and
// out of the top layer.
TEST_F(DialogTopLayerFrameTest, ModalRulesReachTheDialogsContentsAndSiblings) {
  Load(
      "<style>:modal > span { color: rgb(1, 2, 3) } dialog:modal + p { color: rgb(4, 5, 6) }"
      "</style><dialog id=d><span id=s>x</span></dialog><p id=p>y</p>");
  const std::string colours = "[getComputedStyle(s).color, getComputedStyle(p).color].join(' ')";
  EXPECT_EQ(Run(colours), "rgb(0, 0, 0) rgb(0, 0, 0)");
  Run("d.showModal()");
  EXPECT_EQ(Run(colours), "rgb(1, 2, 3) rgb(4, 5, 6)");
  Run("d.close()");
  EXPECT_EQ(Run(colours), "rgb(0, 0, 0) rgb(0, 0, 0)");
  Run("d.show()");
  EXPECT_EQ(Run(colours), "rgb(0, 0, 0) rgb(0, 0, 0)");
  Run("d.close(); d.showModal()");
  EXPECT_EQ(Run(colours), "rgb(1, 2, 3) rgb(4, 5, 6)");
  Run("d.removeAttribute('open')");
  EXPECT_EQ(Run(colours), "rgb(0, 0, 0) rgb(0, 0, 0)");
}

// A modal dialog styled to stay in the flow (position: static) still leaves it: the top layer
// places it against the viewport, over the page.
TEST_F(DialogTopLayerFrameTest, AModalDialogStyledStaticStillStandsInTheTopLayer) {
  Load(std::string(kPlainDialogs) +
       "<div id=cover style='position:relative; z-index:5; height:600px; background:#ff0000'>"
       "</div><dialog id=d style='position:static'><div id=box></div></dialog>");
  Run("d.showModal()");
  Relayout();
  EXPECT_EQ(Run("getComputedStyle(d).position"), "absolute");
  EXPECT_EQ(NodeAt(400, 300), ById("box"));
  PaintView();
  EXPECT_EQ(Pixel(400, 300), 0xFF0000FFu);
}

}  // namespace
}  // namespace engine
