// Dialogs, meters and progress bars in a running page: markup parsed into the page's frame,
// scripts run in it, presses and releases given to its view, and paints as the page's animation
// frames.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/page/engine_view.h"

namespace engine {
namespace {

class EnginePageDialogTest : public EnginePageTest {
 protected:
  std::string Run(const char* source) { return RunInFrame(MainInProcessFrame(), source); }
  // A press and release of the left button at (x, y) of the view.
  void Click(float x, float y) {
    for (int32_t kind : {runtime_base::kInputButtonDown, runtime_base::kInputButtonUp}) {
      view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
          kind, x, y, x, y, runtime_base::kMouseButtonLeft, /*click_count=*/1,
          runtime_base::kModifierLeftButton, 1000.0));
    }
  }
  // Paints, which runs the page's animation frame first.
  void Frame() { ASSERT_NE(view_->PaintContents(nullptr), nullptr); }
};

constexpr char kDialogPage[] =
    "<style>html, body, div { display: block; margin: 0 } #under { height: 100px }"
    "dialog { left: 200px; right: auto; top: 0; margin: 0; width: 100px; height: 40px;"
    " padding: 0; border: none }</style>"
    "<div id=under></div><dialog id=d><span>text</span><button id=b>ok</button></dialog>"
    "<script>var log = [];"
    "document.addEventListener('mousedown', e => log.push('down ' + e.target.id));"
    "document.addEventListener('click', e => log.push('click ' + e.target.id));"
    "d.addEventListener('close', e => log.push('close ' + d.returnValue + ' ' + e.bubbles +"
    " ' ' + e.isTrusted))</script>";

// Shown modally the dialog is on top and the rest of the page is inert: a press outside it
// reaches nothing, one inside reaches the dialog; closed, the page takes presses again.
TEST_F(EnginePageDialogTest, AModalDialogIsOnTopAndTheRestOfThePageIsInert) {
  Commit(kDialogPage);
  Frame();
  Click(250, 20);  // the dialog is closed: no box there but the page's
  Click(50, 20);
  EXPECT_EQ(Run("log.splice(0).join()"), "down under,click under,down under,click under");

  EXPECT_EQ(Run("d.showModal(); [d.open, d.hasAttribute('open'), document.activeElement.id]"
                ".join()"),
            "true,true,b");
  Frame();
  Document* document = MainInProcessFrame()->document();
  ASSERT_NE(document->TopLayerLast(), nullptr);
  RefString id;
  MakeRefString(&id, "id");
  EXPECT_EQ(RefStringToUtf8(document->TopLayerLast()->GetAttributeByName(id)), "d");
  Click(50, 20);  // outside the dialog: inert
  EXPECT_EQ(Run("log.splice(0).join()"), "");
  Click(250, 20);  // on the dialog's button
  EXPECT_EQ(Run("log.splice(0).join()"), "down b,click b");

  // close() changes the state at once; its event waits for the next frame.
  EXPECT_EQ(Run("d.close('yes'); [d.open, d.returnValue, log.length].join()"), "false,yes,0");
  EXPECT_EQ(document->TopLayerLast(), nullptr);
  Frame();
  EXPECT_EQ(Run("log.splice(0).join()"), "close yes false true");
  Click(50, 20);
  EXPECT_EQ(Run("log.splice(0).join()"), "down under,click under");
}

// A positioned box with a large z-index over the dialog's place: shown modally, the dialog is
// above it all the same and takes the presses on it, while the box, inert, takes none.
TEST_F(EnginePageDialogTest, AModalDialogTakesPressesOverABoxWithAnyZIndex) {
  Commit(std::string(kDialogPage) +
         "<div id=over style='position:absolute; z-index:1000; left:0; top:0; width:400px;"
         " height:100px'></div>");
  Frame();
  Click(250, 20);
  EXPECT_EQ(Run("log.splice(0).join()"), "down over,click over");
  Run("d.showModal()");
  Frame();
  Click(250, 20);  // on the dialog's button, under the box in the page's own stacking
  Click(50, 20);   // on the box: inert
  EXPECT_EQ(Run("log.splice(0).join()"), "down b,click b");
}

// Removing the open attribute of a modal dialog (as a script may, in place of close()) takes it
// out of the top layer: the page is no longer inert and takes presses again, :modal no longer
// matches, no close event comes, and the dialog can be shown modally again.
TEST_F(EnginePageDialogTest, RemovingTheOpenAttributeTakesAModalDialogOutOfTheTopLayer) {
  Commit(kDialogPage);
  Run("d.showModal()");
  Frame();
  Document* document = MainInProcessFrame()->document();
  EXPECT_EQ(Run("d.removeAttribute('open'); [d.open, d.matches(':modal')].join()"), "false,false");
  EXPECT_EQ(document->TopLayerLast(), nullptr);
  Frame();
  Click(50, 20);
  EXPECT_EQ(Run("log.splice(0).join()"), "down under,click under");
  // The property setter removes the attribute the same way.
  EXPECT_EQ(Run("d.showModal(); d.open = false; [d.open, d.matches(':modal')].join()"),
            "false,false");
  EXPECT_EQ(document->TopLayerLast(), nullptr);
  Frame();
  Click(50, 20);
  EXPECT_EQ(Run("d.showModal(); log.splice(0).join()"), "down under,click under");
  EXPECT_NE(document->TopLayerLast(), nullptr);
  // Of two modal dialogs, removing the lower one's attribute keeps the page inert under the upper.
  EXPECT_EQ(Run("var e = document.createElement('dialog'); document.body.appendChild(e);"
                "e.showModal(); d.removeAttribute('open');"
                "[document.querySelectorAll(':modal').length, e.matches(':modal')].join()"),
            "1,true");
  Frame();
  Click(50, 20);
  EXPECT_EQ(Run("log.splice(0).join()"), "");
}

// What a modal dialog made inert takes no hover or active state: a move over it leaves the hover
// chain empty, while the dialog's own content is hovered and pressed as usual.
TEST_F(EnginePageDialogTest, InertContentTakesNoHoverOrActiveState) {
  Commit(kDialogPage);
  Frame();
  auto mouse = [&](int32_t kind, float x, float y, int32_t modifiers) {
    view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, x, y, x, y, runtime_base::kMouseButtonLeft,
        kind == runtime_base::kInputPointerMove ? 0 : 1, modifiers, 1000.0));
  };
  const char* kHovered =
      "[...document.querySelectorAll(':hover')].map(e => e.id || e.localName)"
      ".join()";
  mouse(runtime_base::kInputPointerMove, 50, 20, 0);
  EXPECT_EQ(Run(kHovered), "html,body,under");
  Run("d.showModal()");
  Frame();
  mouse(runtime_base::kInputPointerMove, 52, 20, 0);
  EXPECT_EQ(Run(kHovered), "");
  mouse(runtime_base::kInputButtonDown, 52, 20, runtime_base::kModifierLeftButton);
  EXPECT_EQ(Run("document.querySelectorAll(':active').length"), "0");
  mouse(runtime_base::kInputButtonUp, 52, 20, 0);
  mouse(runtime_base::kInputPointerMove, 250, 20, 0);
  EXPECT_EQ(Run(kHovered), "html,body,d,b");
}

// showModal on an open or a disconnected dialog is an InvalidStateError that changes nothing;
// close on a closed dialog queues nothing; only a given return value replaces the stored one;
// a cancel event closes the dialog, keeping its return value.
TEST_F(EnginePageDialogTest, ShowModalAndCloseFollowTheirRules) {
  Commit(kDialogPage);
  EXPECT_EQ(Run("d.showModal(); try { d.showModal(); 'no' } catch (e) { e.name + ' ' + e.code }"),
            "InvalidStateError 11");
  EXPECT_EQ(Run("var loose = document.createElement('dialog');"
                "try { loose.showModal(); 'no' } catch (e) { e.name + ' ' + loose.open }"),
            "InvalidStateError false");
  EXPECT_EQ(Run("d.close('a'); d.close('b'); d.returnValue"), "a");
  Frame();
  EXPECT_EQ(Run("log.splice(0).join()"), "close a false true");
  Frame();
  EXPECT_EQ(Run("log.length"), "0");
  EXPECT_EQ(Run("d.showModal(); d.close(); d.returnValue"), "a");
  Frame();
  EXPECT_EQ(Run("d.show(); d.close(''); JSON.stringify(d.returnValue)"), "\"\"");
  Frame();
  EXPECT_EQ(Run("d.returnValue = 'kept'; d.showModal();"
                "d.dispatchEvent(new Event('cancel')); [d.open, d.returnValue].join()"),
            "false,kept");
  Frame();
  EXPECT_EQ(Run("log.splice(0).join(' | ')"),
            "close a false true | close  false true | close kept false true");
}

// The focusing steps prefer an autofocus form control to an earlier focusable element, and
// never look into a nested dialog.
TEST_F(EnginePageDialogTest, FocusGoesToTheAutofocusControlOutsideNestedDialogs) {
  Commit(
      "<dialog id=d><button id=first>1</button><dialog open><input id=inner autofocus>"
      "</dialog><input id=auto autofocus></dialog>"
      "<dialog id=plain><button id=only>1</button></dialog><dialog id=empty>x</dialog>");
  EXPECT_EQ(Run("d.showModal(); document.activeElement.id"), "auto");
  EXPECT_EQ(Run("d.close(); plain.show(); document.activeElement.id"), "only");
  EXPECT_EQ(Run("plain.close(); empty.showModal(); document.activeElement === document.body"),
            "true");
}

// Meters and progress bars answer their clamped numbers to scripts, and the setters write the
// attributes.
TEST_F(EnginePageDialogTest, MetersAndProgressBarsAnswerTheirNumbers) {
  Commit(
      "<meter id=m min=2 max=1 value=7></meter><progress id=p value=5 max=2></progress>"
      "<progress id=q></progress>");
  EXPECT_EQ(Run("[m instanceof HTMLMeterElement, m.min, m.max, m.value, m.low, m.high,"
                " m.optimum].join()"),
            "true,2,2,2,2,2,2");
  EXPECT_EQ(Run("m.max = 10.5; m.value = 4; [m.getAttribute('max'), m.value, m.optimum].join()"),
            "10.5,4,6.25");
  EXPECT_EQ(Run("try { m.value = NaN; 'no' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("[p instanceof HTMLProgressElement, p.value, p.max, p.position, q.position,"
                " q.max].join()"),
            "true,2,2,1,-1,1");
  EXPECT_EQ(Run("q.max = -1; q.value = 0.25; [q.hasAttribute('max'), q.position].join()"),
            "false,0.25");
}

// Without an appearance the default style sheet styles the parts of the built-in trees: a
// meter's fill takes the colour of its region, which follows the value, and a progress bar shows
// its filled share. With theirs, the theme draws them and the parts have no boxes, until a
// change of the appearance builds them.
TEST_F(EnginePageDialogTest, MeterAndProgressPartsAreStyledByTheirNames) {
  Commit(
      "<meter max=4 low=1 high=3 optimum=4 value=4></meter><progress value=1 max=2></progress>");
  std::string themed;
  ASSERT_NE(view_->PaintContents(&themed), nullptr);
  EXPECT_EQ(themed.find("#FF3C9A3C"), std::string::npos) << themed;
  EXPECT_EQ(themed.find("#FFDDDDDD"), std::string::npos) << themed;
  Run("document.querySelector('meter').setAttribute('style', '-webkit-appearance: none')");
  ASSERT_NE(view_->PaintContents(&themed), nullptr);
  EXPECT_NE(themed.find("#FF3C9A3C"), std::string::npos) << themed;
  Commit(
      "<style>meter, progress { -webkit-appearance: none }</style>"
      "<meter id=m max=4 low=1 high=3 optimum=4 value=4>fallback</meter>"
      "<progress value=1 max=2></progress>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find("#FF3C9A3C"), std::string::npos) << record;  // at its best: green
  EXPECT_NE(record.find("#FF3C78C8"), std::string::npos) << record;  // the progress fill
  EXPECT_NE(record.find("#FFDDDDDD"), std::string::npos) << record;  // the bars
  EXPECT_EQ(record.find("fallback"), std::string::npos) << record;
  Run("m.value = 0.5");
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find("#FFC83737"), std::string::npos) << record;  // at its worst: red
  EXPECT_EQ(record.find("#FF3C9A3C"), std::string::npos) << record;
}

// The event records scripts make: a policy violation event always bubbles and is composed,
// reads its disposition back, keeps a status code of 65535; an animation event keeps its
// members; a mutation event from createEvent reads empty.
TEST_F(EnginePageDialogTest, EventRecordsMadeByScripts) {
  Commit("<p>x</p>");
  EXPECT_EQ(Run("var v = new SecurityPolicyViolationEvent('securitypolicyviolation',"
                " {bubbles: false, cancelable: true, composed: false, disposition: 'report',"
                " statusCode: 65535, lineNumber: -3, blockedURI: 'https://b.example/x',"
                " violatedDirective: 'img-src'});"
                "[v.bubbles, v.cancelable, v.composed, v.disposition, v.statusCode, v.lineNumber,"
                " v.columnNumber, v.blockedURI, v.violatedDirective, v.documentURI === '',"
                " v instanceof Event].join()"),
            "true,false,true,report,65535,-3,0,https://b.example/x,img-src,true,true");
  EXPECT_EQ(Run("[new SecurityPolicyViolationEvent('x', {disposition: 'Report'}).disposition,"
                " new SecurityPolicyViolationEvent('x').disposition,"
                " new SecurityPolicyViolationEvent('x', {statusCode: 65536}).statusCode].join()"),
            "enforce,enforce,0");
  EXPECT_EQ(Run("var a = new AnimationEvent('animationend', {animationName: 'spin',"
                " elapsedTime: 1.5, pseudoElement: '::before', bubbles: true});"
                "[a.type, a.animationName, a.elapsedTime, a.pseudoElement, a.bubbles,"
                " new AnimationEvent('x').animationName === ''].join()"),
            "animationend,spin,1.5,::before,true,true");
  EXPECT_EQ(
      Run("var m = document.createEvent('MutationEvent');"
          "[m instanceof MutationEvent, m.relatedNode, m.attrChange, m.prevValue === ''].join()"),
      "true,,0,true");
  EXPECT_EQ(Run("m.initMutationEvent('DOMAttrModified', true, false, document.body, 'a', 'b', 'x',"
                " 1); [m.type, m.bubbles, m.relatedNode === document.body, m.prevValue, m.newValue,"
                " m.attrName, m.attrChange, MutationEvent.ADDITION].join()"),
            "DOMAttrModified,true,true,a,b,x,1,2");
  EXPECT_EQ(Run("var errors = [];"
                "try { new MutationEvent('x') } catch (e) { errors.push(e.name) }"
                "try { m.initMutationEvent('y', true, true, {}) } catch (e) { errors.push(e.name) }"
                "errors.join() + ' ' + m.type"),
            "TypeError,TypeError DOMAttrModified");
  EXPECT_EQ(Run("var log = []; var t = document.createTextNode('a'); document.body.appendChild(t);"
                "document.addEventListener('DOMCharacterDataModified', e => log.push(e.prevValue +"
                " '>' + e.newValue + ' ' + (e instanceof MutationEvent)));"
                "t.data = 'b'; log.join()"),
            "a>b true");
}

}  // namespace
}  // namespace engine
