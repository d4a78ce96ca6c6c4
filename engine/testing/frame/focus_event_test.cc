// Focus events as scripts make and see them, and which laid-out elements may take the focus.

#include "engine/dom/events/focus_event.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class FocusEventTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage("<!doctype html>" + markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    context->Global()
        ->Set(context, EngineStringFromText(isolate(), "FocusEvent"),
              CreateInterfaceObject(isolate(), &FocusEvent::kWrapperTypeRecord))
        .Check();
  }
  Element* ById(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element;
  }
};

TEST_F(FocusEventTest, TheConstructorReadsTheRelatedTarget) {
  Load("<div id=a></div>");
  EXPECT_EQ(Run("var e = new FocusEvent('focus', {relatedTarget: a, detail: 3, bubbles: true});"
                "[e.type, e.relatedTarget === a, e.detail, e.bubbles, e.cancelable,"
                " e.view === null].join()"),
            "focus,true,3,true,false,true");
  EXPECT_EQ(Run("new FocusEvent('blur').relatedTarget"), "null");
  EXPECT_EQ(Run("try { new FocusEvent('x', {relatedTarget: {}}); 'no' } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(Run("try { new FocusEvent(); 'no' } catch (e) { e.name }"), "TypeError");
}

TEST_F(FocusEventTest, OnlyAVisibleBoxTakesTheFocus) {
  Load(
      "<div id=shown tabindex=0>x</div>"
      "<div id=hidden tabindex=0 style='visibility: hidden'>x</div>"
      "<div id=gone tabindex=0 style='display: none'>x</div>"
      "<canvas id=c style='visibility: hidden'>"
      "<div id=fallback tabindex=0 style='visibility: visible'>x</div></canvas>"
      "<canvas><div id=shown_fallback tabindex=0>x</div></canvas>");
  EXPECT_TRUE(ById("shown")->CanReceiveFocus());
  EXPECT_FALSE(ById("hidden")->CanReceiveFocus());
  EXPECT_FALSE(ById("gone")->CanReceiveFocus());
  // In canvas fallback content the canvas decides: the fallback has no box of its own (the
  // canvas's box shows the bitmap), yet takes the focus while its canvas is visible.
  EXPECT_TRUE(ById("shown_fallback")->CanReceiveFocus());
  Element* fallback = ById("fallback");
  fallback->EnsureExtraData()->SetFlag(kExtraInCanvasFallbackContent);
  EXPECT_FALSE(fallback->CanReceiveFocus());
  ById("hidden")->Focus();
  EXPECT_EQ(frame_->document()->focused_element(), nullptr);
}

// An editing host takes the focus without a tab index, and loses it when it stops being one.
TEST_F(FocusEventTest, EditingHostsTakeTheFocus) {
  Load(
      "<div id=host contenteditable>x</div><div id=off contenteditable=false>x</div>"
      "<div id=plain>x</div>");
  EXPECT_EQ(Run("host.focus(); document.activeElement === host"), "true");
  EXPECT_EQ(Run("host.tabIndex"), "0");
  EXPECT_EQ(Run("off.focus(); plain.focus(); document.activeElement === host"), "true");
  EXPECT_EQ(Run("host.setAttribute('contenteditable', 'false');"
                "document.activeElement === document.body"),
            "true");
}

// The document and each shadow root read the focused element as their own tree sees it
// (NodeScope::AdjustedFocusedElement). Without a focused element the document answers its body;
// a shadow root answers null while the focus is outside its tree.
TEST_F(FocusEventTest, ActiveElementIsTheFocusedElementAsEachTreeSeesIt) {
  Load("<div id=outer tabindex=0>x</div><div id=host></div>");
  Run("var root = host.attachShadow({mode: 'open'}); root.innerHTML = '<span>y</span>';");
  EXPECT_EQ(Run("[document.activeElement === document.body, root.activeElement].join()"), "true,");
  EXPECT_EQ(Run("outer.focus(); [document.activeElement === outer, root.activeElement].join()"),
            "true,");
  EXPECT_EQ(Run("outer.blur(); document.activeElement === document.body"), "true");
  EXPECT_EQ(Run("var made = document.implementation.createHTMLDocument('');"
                "made.activeElement === made.body"),
            "true");
}

}  // namespace
}  // namespace engine
