// Drags in a running page with the editing layer: the events are DragEvents that carry the drag's
// data transfer, writable during dragstart, showing only its types while the drag passes over a
// target, readable on the drop (in a child frame too), and closed once the drag ended; a dragged
// link carries its address; the view's mouse input carries a drag the page started. The DragEvent
// constructor and createEvent.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/editing/editing_layer.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"

namespace engine {
namespace {

// Rows of 50 px under a 200 x 100 iframe: a draggable source, a link and a target. Every drag
// event logs its type, whether it is a DragEvent, whether it is cancelable, the types it shows
// and its text data.
constexpr char kPage[] =
    "<!doctype html><style>body { margin: 0 } div, a { display: block; height: 50px }"
    " iframe { display: block; border: 0; width: 200px; height: 100px }</style>"
    "<script>var log = []; var kept = null;"
    "function note(e) { const t = e.dataTransfer;"
    " log.push(e.type + ' ' + (e instanceof DragEvent) + ' ' + e.cancelable + ' ' +"
    " (t ? t.types.join(',') + ' [' + t.getData('text/plain') + ']' : 'none')); }"
    "for (const t of ['dragstart', 'dragenter', 'dragover', 'dragleave', 'drop', 'dragend'])"
    " addEventListener(t, note);"
    "addEventListener('dragstart', e => { if (e.target.id == 'source') {"
    " e.dataTransfer.setData('text/plain', 'carried'); } kept = e.dataTransfer; });"
    "</script><iframe id=f srcdoc=\"<script>var log = []; addEventListener('drop', e =>"
    " log.push(e.type + ' ' + e.dataTransfer.getData('text')))</script>"
    "<body style='margin: 0; height: 100px'>\"></iframe>"
    "<div id=source draggable=true>drag me</div><a id=link href='/next?x'>next page</a>"
    "<div id=target></div>";

class DragDataTransferPageTest : public EnginePageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    EnginePageTest::SetUp();
    Commit(kPage);
  }
  void TearDown() override {
    EnginePageTest::TearDown();
    UninstallEditingLayer();
  }
  static runtime_base::NativeMouseInput Mouse(int32_t kind, float x, float y) {
    return runtime_base::MakeNativeMouseInput(kind, x, y, x, y, runtime_base::kMouseButtonLeft, 1,
                                              runtime_base::kModifierLeftButton, 1000.0);
  }
  FrameEventHandler& handler() { return MainInProcessFrame()->event_handler(); }
  void StartDragAt(float x, float y) {
    view_->HandleMouseInput(Mouse(runtime_base::kInputButtonDown, x, y));
    runtime_base::NativeMouseInput move = Mouse(runtime_base::kInputPointerMove, x + 20, y);
    (void)handler().mouse().HandlePressedMove(
        PerformMouseHitTestInFrame(*MainInProcessFrame(), kHitTestMove, move));
  }
  void DragTo(float x, float y) {
    (void)handler().UpdateDragTarget(Mouse(runtime_base::kInputPointerMove, x, y));
  }
  void DropAndEnd(float x, float y) {
    (void)handler().PerformDrop(Mouse(runtime_base::kInputButtonUp, x, y));
    handler().EndDragSource(Mouse(runtime_base::kInputButtonUp, x, y));
    view_->HandleMouseInput(Mouse(runtime_base::kInputButtonUp, x, y));
  }
  std::string Run(const std::string& script, const char* frame = "") {
    return RunInFrame(MainInProcessFrame(), std::string(frame) + script);
  }
  std::string Log(const char* frame = "") { return Run("log.splice(0).join(' | ')", frame); }
};

TEST_F(DragDataTransferPageTest, TheDragsDataTransferOpensAsTheDragGoes) {
  StartDragAt(10, 120);
  // Written during dragstart (its listener runs after the logging one).
  EXPECT_EQ(Log(), "dragstart true true  []");
  DragTo(10, 220);  // onto the target
  DragTo(10, 222);
  DragTo(10, 170);  // onto the link
  // Over a target its types show, not its data; dragleave cannot be cancelled.
  EXPECT_EQ(Log(),
            "dragenter true true text/plain [] | dragover true true text/plain [] | "
            "dragenter true true text/plain [] | dragleave true false text/plain []");
  // The drop reads the data; at dragend the source may no longer read it, and neither may a
  // script that kept the transfer once the drag is over.
  DropAndEnd(10, 170);
  EXPECT_EQ(Log(), "drop true true text/plain [carried] | dragend true false  []");
  EXPECT_EQ(Run("kept.setData('text/plain', 'late'); kept.types.length + ' [' +"
                " kept.getData('text/plain') + ']'"),
            "0 []");
}

TEST_F(DragDataTransferPageTest, ADraggedLinkCarriesItsAddressAndADropInAChildFrameReadsIt) {
  Run("addEventListener('drop', e => log.push(e.dataTransfer.getData('URL')))");
  StartDragAt(10, 170);
  DragTo(10, 220);
  DropAndEnd(10, 220);
  const std::string address = Run("document.getElementById('link').href");
  EXPECT_EQ(Log(), "dragstart true true text/uri-list,text/plain,text/html [" + address +
                       "] | dragenter true true text/uri-list,text/plain,text/html [] | drop "
                       "true true text/uri-list,text/plain,text/html [" +
                       address + "] | " + address + " | dragend true false  []");

  // The source's data crosses into the child frame the drag is dropped in.
  StartDragAt(10, 120);
  DragTo(10, 20);
  DragTo(10, 22);
  DropAndEnd(10, 22);
  EXPECT_EQ(Log("frames[0]."), "drop carried");
}

TEST_F(DragDataTransferPageTest, TheMouseCarriesADragThePageStarted) {
  // No platform drag loop: the view's own mouse input moves the drag and drops it.
  Run("addEventListener('click', e => log.push('click ' + e.target.id))");
  view_->HandleMouseInput(Mouse(runtime_base::kInputButtonDown, 10, 120));
  view_->HandleMouseInput(Mouse(runtime_base::kInputPointerMove, 10, 126));
  view_->HandleMouseInput(Mouse(runtime_base::kInputPointerMove, 10, 220));
  view_->HandleMouseInput(Mouse(runtime_base::kInputButtonUp, 10, 222));
  EXPECT_EQ(Log(),
            "dragstart true true  [] | dragenter true true text/plain [] | drop true true "
            "text/plain [carried] | dragend true false  []");
  // The drag is over: moves are moves again and a click clicks.
  EXPECT_FALSE(handler().mouse().page_drag_running());
  view_->HandleMouseInput(Mouse(runtime_base::kInputPointerMove, 10, 224));
  view_->HandleMouseInput(Mouse(runtime_base::kInputButtonDown, 10, 224));
  view_->HandleMouseInput(Mouse(runtime_base::kInputButtonUp, 10, 224));
  EXPECT_EQ(Log(), "click target");
}

TEST_F(DragDataTransferPageTest, ADisabledControlStillHearsTheDragOverIt) {
  // Unlike mouse events, drag events reach a disabled form control.
  Commit(
      "<!doctype html><style>body { margin: 0 } div, button { display: block; height: 50px;"
      " width: 100px }</style><div id=source draggable=true>drag</div><button id=b disabled>"
      "</button><script>var log = []; for (const t of ['dragenter', 'drop'])"
      " addEventListener(t, e => log.push(e.type + ' ' + e.target.id), true);</script>");
  StartDragAt(10, 20);
  DragTo(10, 70);
  DropAndEnd(10, 70);
  EXPECT_EQ(Log(), "dragenter b | drop b");
}

TEST_F(DragDataTransferPageTest, ScriptsMakeDragEvents) {
  StartDragAt(10, 120);
  DropAndEnd(10, 120);
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"new DragEvent('drop').dataTransfer", "null"},
      {"new DragEvent('drop', {dataTransfer: null}).dataTransfer", "null"},
      {"new DragEvent('drop', {dataTransfer: kept}).dataTransfer === kept", "true"},
      {"try { new DragEvent('drop', {dataTransfer: {}}); 'made' } catch (e) { e.name }",
       "TypeError"},
      {"try { new DragEvent('drop', {dataTransfer: document}); 'made' } catch (e) { e.name }",
       "TypeError"},
      {"try { new DragEvent(); 'made' } catch (e) { e.name }", "TypeError"},
      {"var d = new DragEvent('dragover', {clientX: 5, button: 2, bubbles: true});"
       " [d.clientX, d.button, d.bubbles, d.cancelable, d.isTrusted].join()",
       "5,2,true,false,false"},
      {"new DragEvent('drop') instanceof MouseEvent", "true"},
      {"var c = document.createEvent('DragEvent'); (c instanceof DragEvent) + ' ' +"
       " c.dataTransfer",
       "true null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.script), c.result) << c.script;
}

// A dragged image carries its address as the URL (the link's when it lies in one), its bytes as
// a file of its type and its markup; an image that did not load carries no file.
TEST_F(DragDataTransferPageTest, ADraggedImageCarriesItsAddressAndItsBytes) {
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(2, 2)));
  bitmap.EraseColor(0xFFFF0000);
  std::vector<uint8_t> png;
  ASSERT_TRUE(gfx2d::EncodePng(bitmap, &png));
  resources_["https://a.example/red.png"] = std::string(png.begin(), png.end());
  resources_["https://a.example/broken.png"] = "not an image";
  Commit(
      "<!doctype html><style>body { margin: 0 } img { display: block; width: 40px; height: 40px }"
      " div { height: 40px }</style><img id=plain src=red.png alt='A red square'>"
      "<a href='/next'><img id=linked src=red.png></a><img id=broken src=broken.png>"
      "<div id=target></div><script>var log = [];"
      "addEventListener('drop', e => { const t = e.dataTransfer; log.push(e.type + ' ' +"
      " t.types.join(',') + ' ' + t.getData('URL') + ' ' +"
      " [...t.items].map(i => i.kind + ':' + i.type).join(',') + ' ' +"
      " /<img[^>]*src=\"?[^ >]*red.png/.test(t.getData('text/html'))); });</script>");
  runner_->RunUntilIdle();
  Run("document.body.offsetWidth");
  struct Case {
    const char* name;
    float y;
    const char* logged;
  } cases[] = {
      {"image", 20,
       "drop text/uri-list,text/html,Files https://a.example/red.png "
       "string:text/uri-list,file:image/png,string:text/html true"},
      {"image in a link", 60,
       "drop text/uri-list,text/html,Files https://a.example/next "
       "string:text/uri-list,file:image/png,string:text/html true"},
      {"image that did not load", 100,
       "drop text/uri-list,text/html https://a.example/broken.png "
       "string:text/uri-list,string:text/html false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->HandleMouseInput(Mouse(runtime_base::kInputButtonDown, 20, c.y));
    view_->HandleMouseInput(Mouse(runtime_base::kInputPointerMove, 20, c.y + 6));
    view_->HandleMouseInput(Mouse(runtime_base::kInputPointerMove, 20, 140));
    view_->HandleMouseInput(Mouse(runtime_base::kInputButtonUp, 20, 141));
    EXPECT_EQ(Log(), c.logged);
  }
}

// Drags of the selection with the mouse: a press inside the selected range and a move past the
// threshold drag it; a drop in editable content puts it there, moving it when it was editable
// too (one undo step), copying it otherwise.
class SelectionDragPageTest : public DragDataTransferPageTest {
 protected:
  // Selects [start, end) of the text node `text` (a script expression) and answers the centre
  // of that range, in page pixels, as "x y".
  void SelectText(const std::string& text, int start, int end) {
    Run("var t = " + text + "; getSelection().setBaseAndExtent(t, " + std::to_string(start) +
        ", t, " + std::to_string(end) + ");");
  }
  // The centre of the box of `expression` (an element or a range).
  std::pair<float, float> CentreOf(const std::string& expression) {
    const std::string x = Run("var b = (" + expression +
                              ").getBoundingClientRect();"
                              " String(Math.round(b.left + b.width / 2))");
    const std::string y = Run("String(Math.round(b.top + b.height / 2))");
    return {std::stof(x), std::stof(y)};
  }
  // A whole drag with the view's mouse input from (x0, y0) to (x1, y1).
  void MouseDrag(std::pair<float, float> from, std::pair<float, float> to) {
    view_->HandleMouseInput(Mouse(runtime_base::kInputButtonDown, from.first, from.second));
    view_->HandleMouseInput(Mouse(runtime_base::kInputPointerMove, from.first + 6, from.second));
    view_->HandleMouseInput(Mouse(runtime_base::kInputPointerMove, to.first, to.second));
    view_->HandleMouseInput(Mouse(runtime_base::kInputPointerMove, to.first, to.second + 1));
    view_->HandleMouseInput(Mouse(runtime_base::kInputButtonUp, to.first, to.second + 1));
  }
  std::string Text(const char* id) {
    return Run(std::string("document.getElementById('") + id + "').textContent");
  }
  static constexpr char kLogger[] =
      "<script>var log = [];"
      "for (const t of ['dragstart', 'drop', 'dragend']) addEventListener(t, e => {"
      " const d = e.dataTransfer; const n = e.target.nodeType == 3 ? '#text' : e.target.id;"
      " log.push(e.type + ' ' + n + (e.type == 'dragstart' ? ' ' + d.types.join(',') + ' [' +"
      " d.getData('text/plain') + '] ' + /<b[^>]*>bold<\\/b>/.test(d.getData('text/html')) :"
      " e.type == 'dragend' ? ' ' + (e.target.isConnected) : '')); });</script>";
};

TEST_F(SelectionDragPageTest, DraggingSelectedTextWithinAnEditableHostMovesIt) {
  Commit(std::string("<!doctype html><style>body { margin: 0; font: 20px monospace }</style>"
                     "<div id=e contenteditable><b id=b>bold</b> plain words here</div>") +
         kLogger);
  SelectText("document.getElementById('b').firstChild", 0, 4);
  const std::string range = "getSelection().getRangeAt(0)";
  const auto from = CentreOf(range);
  // The drop lands after "words".
  Run("var r = document.createRange(); var p = document.getElementById('e').lastChild;"
      " r.setStart(p, 12); r.setEnd(p, 12);");
  const std::string to_x = Run("String(Math.round(r.getBoundingClientRect().left))");
  const std::string to_y =
      Run("var rb = r.getBoundingClientRect();"
          " String(Math.round(rb.top + rb.height / 2))");
  MouseDrag(from, {std::stof(to_x), std::stof(to_y)});
  // The drag carries the selection's markup and text; the dragged text node went with the move,
  // so dragend reaches the editing host that took the content.
  EXPECT_EQ(Log(), "dragstart #text text/html,text/plain [bold] true | drop e | dragend e true");
  // The space left at the start shows as a no-break space.
  EXPECT_EQ(Text("e"), "\u00a0plain wordsbold here");
  EXPECT_EQ(Run("getSelection().toString()"), "bold");
  // One undo puts both the removal and the insertion back.
  EXPECT_EQ(Run("String(document.execCommand('undo'))"), "true");
  EXPECT_EQ(Text("e"), "bold plain words here");
  EXPECT_EQ(Run("String(document.execCommand('undo'))"), "false");
  EXPECT_EQ(Run("String(document.execCommand('redo'))"), "true");
  EXPECT_EQ(Text("e"), "\u00a0plain wordsbold here");
}

TEST_F(SelectionDragPageTest, TwoMovesAreTwoUndoSteps) {
  Commit(std::string("<!doctype html><style>body { margin: 0; font: 20px monospace }</style>"
                     "<div id=e contenteditable>abc def ghi</div>") +
         kLogger);
  const std::string text = "document.getElementById('e').firstChild";
  auto point_at = [&](int offset) {
    Run("var r = document.createRange(); var n = document.getElementById('e').lastChild;"
        " r.setStart(n, " +
        std::to_string(offset) + "); r.setEnd(n, " + std::to_string(offset) + ");");
    const std::string x = Run("String(Math.round(r.getBoundingClientRect().left))");
    const std::string y =
        Run("var rb = r.getBoundingClientRect();"
            " String(Math.round(rb.top + rb.height / 2))");
    return std::make_pair(std::stof(x), std::stof(y));
  };
  SelectText(text, 0, 3);  // "abc" to the end
  auto from = CentreOf("getSelection().getRangeAt(0)");
  MouseDrag(from, point_at(11));
  EXPECT_EQ(Text("e"), "\u00a0def ghiabc");
  Run("var n = document.getElementById('e'); getSelection().setBaseAndExtent("
      "n.firstChild, 1, n.firstChild, 4)");  // "def"
  from = CentreOf("getSelection().getRangeAt(0)");
  const std::string last = Run("String(document.getElementById('e').textContent.length)");
  MouseDrag(from, point_at(std::stoi(last)));
  EXPECT_EQ(Run("document.getElementById('e').textContent.replace(/\\s/g, '_')"), "__ghiabcdef");
  EXPECT_EQ(Run("String(document.execCommand('undo'))"), "true");
  EXPECT_EQ(Text("e"), "\u00a0def ghiabc");
  EXPECT_EQ(Run("String(document.execCommand('undo'))"), "true");
  EXPECT_EQ(Text("e"), "abc def ghi");
}

TEST_F(SelectionDragPageTest, ADropCopiesIntoAFieldAndScriptsCanRefuseIt) {
  Commit(std::string("<!doctype html><style>body { margin: 0; font: 20px monospace }"
                     " input { display: block; width: 300px; font: inherit }</style>"
                     "<p id=p>hello <b>bold</b> world</p><input id=i value='x'>"
                     "<div id=plain>not editable</div>") +
         kLogger);
  SelectText("document.getElementById('p').lastChild", 1, 6);  // "world"
  const auto from = CentreOf("getSelection().getRangeAt(0)");
  const auto field = CentreOf("document.getElementById('i')");
  MouseDrag(from, field);
  // Text that is not editable is copied: it stays where it was. The field takes plain text.
  EXPECT_EQ(Run("document.getElementById('i').value"), "xworld");
  EXPECT_EQ(Text("p"), "hello bold world");
  EXPECT_EQ(Log(),
            "dragstart #text text/html,text/plain [world] false | drop i | dragend #text true");

  struct Case {
    const char* name;
    const char* setup;
    const char* target;
    const char* field_value;
  } cases[] = {
      // A cancelled drop leaves the field alone.
      {"cancelled drop", "addEventListener('drop', e => e.preventDefault(), {once: true})",
       "document.getElementById('i')", "xworld"},
      // Nothing happens where nothing is editable.
      {"not editable", "", "document.getElementById('plain')", "xworld"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.setup);
    SelectText("document.getElementById('p').lastChild", 1, 6);
    MouseDrag(CentreOf("getSelection().getRangeAt(0)"), CentreOf(c.target));
    EXPECT_EQ(Run("document.getElementById('i').value"), c.field_value);
    EXPECT_EQ(Text("p"), "hello bold world");
    EXPECT_EQ(Text("plain"), "not editable");
  }
}

TEST_F(SelectionDragPageTest, APressOutsideTheSelectionSelectsInstead) {
  Commit(std::string("<!doctype html><style>body { margin: 0; font: 20px monospace }</style>"
                     "<div id=e contenteditable>abc def ghi</div>") +
         kLogger);
  SelectText("document.getElementById('e').firstChild", 8, 11);  // "ghi"
  Run("var r = document.createRange(); var n = document.getElementById('e').firstChild;"
      " r.setStart(n, 0); r.setEnd(n, 3);");
  const auto from = CentreOf("r");
  Run("r.setStart(n, 4); r.setEnd(n, 7);");
  MouseDrag(from, CentreOf("r"));
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Text("e"), "abc def ghi");
  EXPECT_NE(Run("getSelection().toString()"), "ghi");
}

}  // namespace
}  // namespace engine
