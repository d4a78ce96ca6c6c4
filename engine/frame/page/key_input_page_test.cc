// Keys in a running page: Tab moves the focus through a link and two inputs in order (with
// :focus styles and document.activeElement following), Alt access keys activate their element
// with keydown already prevented, the arrow, page and space keys scroll the page, keypress only
// follows a key down carrying text, and the key scroll table.

#include "engine/frame/input/key_input_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/events/ui_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/focus_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "engine/frame/page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/scrolling/autoscroll_controller.h"
#include "engine/layout/box_layout_node.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {
namespace {

// The page autoscroll state of a running middle-button autoscroll.
constexpr int32_t kMiddleButtonAutoscrollRunning = 4;

HostKeyEvent Key(int32_t kind, const char* name, int32_t modifiers = 0) {
  HostKeyEvent key = runtime_base::MakeKeyEventRecord();
  key.header.kind = kind;
  key.header.modifiers = modifiers;
  runtime_base::FillKeyFromName(name, &key);
  return key;
}

// A key down carrying the text `text` (one unit), as a platform sends a character key.
HostKeyEvent TextKey(char16_t text, int32_t modifiers = 0) {
  HostKeyEvent key = Key(runtime_base::kInputKeyDownWithText, "a", modifiers);
  key.text[0] = text;
  key.unmodified_text[0] = text;
  return key;
}

class KeyInputPageTest : public EnginePageTest {
 protected:
  std::string Run(const char* source) { return RunInFrame(MainInProcessFrame(), source); }
  int32_t Press(const HostKeyEvent& key) { return view_->HandleKeyInput(key); }
};

TEST_F(KeyInputPageTest, TabMovesTheFocusThroughALinkAndTwoInputsInOrder) {
  Commit(
      "<style>:focus { color: rgb(255, 0, 0) } input, a { color: rgb(0, 0, 255) }</style>"
      "<a id=link href='#here'>link</a><input id=one><span>text</span><input id=two>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  Run("var moves = [];"
      "document.addEventListener('focusin', (e) => moves.push(e.target.id));");
  const char* expected_after[] = {"link", "one", "two", "link"};
  for (const char* id : expected_after) {
    EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "tab")), kInputHandledByEngine);
    EXPECT_EQ(Run("document.activeElement.id"), id);
    EXPECT_EQ(Run("getComputedStyle(document.activeElement).color"), "rgb(255, 0, 0)") << id;
  }
  EXPECT_EQ(Run("getComputedStyle(document.getElementById('one')).color"), "rgb(0, 0, 255)");
  // Shift+Tab goes back; a Tab whose keydown a listener cancelled moves nothing.
  EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "tab", runtime_base::kModifierShift)),
            kInputHandledByEngine);
  EXPECT_EQ(Run("document.activeElement.id"), "two");
  Run("document.addEventListener('keydown', (e) => e.preventDefault())");
  EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "tab")), kInputHandledByScript);
  EXPECT_EQ(Run("document.activeElement.id"), "two");
  EXPECT_EQ(Run("moves.join()"), "link,one,two,link,two");
}

// Where the page's focus is: the focused element's id in the focused frame's document, behind
// the id of the frame's owner ("f/x") and of the hosts of its shadow trees ("h>s").
std::string IdOf(const Element* element) {
  return element != nullptr ? Utf8(element->GetStoredAttribute(GetDomNames().id_attr)) : "?";
}

std::string FocusedPlace(InProcessFrame* main) {
  InProcessFrame* frame = main->page()->focus_controller().FocusedOrMainFrame();
  Element* focused = frame->document()->focused_element();
  if (focused == nullptr) return "none";
  std::string place = IdOf(focused);
  for (Element* host = focused->OwnerShadowHost(); host != nullptr;
       host = host->OwnerShadowHost()) {
    place = IdOf(host) + ">" + place;
  }
  for (InProcessFrame* up = frame; up != main && up != nullptr;
       up = InProcessFrame::InProcessOrNull(up->parent())) {
    place = IdOf(up->OwnerElement()) + "/" + place;
  }
  return place;
}

TEST_F(KeyInputPageTest, TabWalksIntoAndOutOfChildFramesAndShadowTrees) {
  // Shadow trees are attached by script; `shadow(id, markup, delegates)` gives one to `id`.
  const char* kShadow =
      "<script>function shadow(id, markup, delegates) {"
      "  document.getElementById(id).attachShadow({mode: 'open', delegatesFocus: !!delegates})"
      "      .innerHTML = markup; }</script>";
  struct Case {
    const char* name;
    const char* markup;
    const char* forward;   // the places after each Tab from nothing focused, wrapping once
    const char* backward;  // then after each Shift+Tab
  };
  const Case cases[] = {
      {"a frame's elements take the frame element's place",
       "<input id=a><iframe id=f srcdoc='<input id=x><input id=y>'></iframe><input id=b>",
       "a f/x f/y b a", "b f/y f/x a b"},
      {"positive tab indexes order the frame's own elements",
       "<input id=a><iframe id=f srcdoc='<input id=x><input id=y tabindex=1>'></iframe>"
       "<input id=b>",
       "a f/y f/x b a", "b f/x f/y a b"},
      {"a frame inside a frame",
       "<iframe id=f srcdoc=\"<input id=x><iframe id=g srcdoc='<input id=z>'></iframe>\">"
       "</iframe><input id=b>",
       "f/x f/g/z b f/x", "b f/g/z f/x b"},
      {"a frame with nothing to focus is passed by",
       "<input id=a><iframe id=f srcdoc='<p>text'></iframe><input id=b>", "a b a", "b a b"},
      {"a frame element with a negative tab index keeps its elements out",
       "<input id=a><iframe id=f tabindex=-1 srcdoc='<input id=x>'></iframe><input id=b>", "a b a",
       "b a b"},
      {"a shadow tree's elements, with the host's slotted child at its slot",
       "<input id=a><div id=h><input id=l></div><input id=b>"
       "<script>shadow('h', '<input id=s1><slot></slot><input id=s2>')</script>",
       "a h>s1 l h>s2 b a", "b h>s2 l h>s1 a b"},
      {"a focusable host comes before its tree",
       "<input id=a><div id=h tabindex=0></div><input id=b>"
       "<script>shadow('h', '<input id=s>')</script>",
       "a h h>s b a", "b h>s h a b"},
      {"a host whose root takes its focus is passed through",
       "<input id=a><div id=h tabindex=0></div><input id=b>"
       "<script>shadow('h', '<input id=s>', true)</script>",
       "a h>s b a", "b h>s a b"},
      {"a host with a negative tab index keeps its tree out",
       "<input id=a><div id=h tabindex=-1></div><input id=b>"
       "<script>shadow('h', '<input id=s>')</script>",
       "a b a", "b a b"},
      {"positive tab indexes inside a tree order only that tree",
       "<input id=a tabindex=1><div id=h></div><input id=b>"
       "<script>shadow('h', '<input id=s1><input id=s2 tabindex=3>')</script>",
       "a h>s2 h>s1 b a", "b h>s1 h>s2 a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commit(std::string(kShadow) + c.markup);
    ASSERT_NE(view_->PaintContents(nullptr), nullptr);
    std::string forward;
    for (size_t step = 0; step < 8 && forward.size() < std::string(c.forward).size(); ++step) {
      EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "tab")), kInputHandledByEngine);
      forward += (forward.empty() ? "" : " ") + FocusedPlace(MainInProcessFrame());
    }
    EXPECT_EQ(forward, c.forward);
    // Back from the place the forward walk ended at: the previous places, wrapping once.
    std::string backward;
    for (size_t step = 0; step < 8 && backward.size() < std::string(c.backward).size(); ++step) {
      Press(Key(runtime_base::kInputRawKeyDown, "tab", runtime_base::kModifierShift));
      backward += (backward.empty() ? "" : " ") + FocusedPlace(MainInProcessFrame());
    }
    EXPECT_EQ(backward, c.backward);
  }
}

TEST_F(KeyInputPageTest, TabOutOfAFrameBlursItsElementAndTheKeysFollowTheFocus) {
  Commit("<input id=a><iframe id=f srcdoc='<input id=x>'></iframe><input id=b>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  RunInFrame(child,
             "var heard = []; const x = document.getElementById('x');"
             "x.onfocus = () => heard.push('focus'); x.onblur = () => heard.push('blur');"
             "document.onkeydown = (e) => heard.push('keydown ' + e.target.id);");
  Press(Key(runtime_base::kInputRawKeyDown, "tab"));
  Press(Key(runtime_base::kInputRawKeyDown, "tab"));
  EXPECT_EQ(FocusedPlace(MainInProcessFrame()), "f/x");
  EXPECT_EQ(Run("document.activeElement.id"), "f");
  // The Tab that leaves the frame is heard in it; its element loses the focus.
  Press(Key(runtime_base::kInputRawKeyDown, "tab"));
  EXPECT_EQ(FocusedPlace(MainInProcessFrame()), "b");
  EXPECT_EQ(Run("document.activeElement.id"), "b");
  EXPECT_EQ(RunInFrame(child, "[document.activeElement.nodeName, heard.join()].join(' ')"),
            "BODY focus,keydown x,blur");
}

// A press on text of a frame's document makes the next Tab start there.
TEST_F(KeyInputPageTest, TabFromAStartingPointInsideAFrameMovesOnFromThere) {
  Commit(
      "<input id=a><iframe id=f srcdoc='<input id=x><p id=t>text</p><input id=y>'>"
      "</iframe><input id=b>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  Run("document.getElementById('a').focus()");
  // The frame takes the focus with no element focused, its starting point at the paragraph.
  child->document()->SetSequentialFocusNavigationStartingPoint(
      child->document()->GetElementById(InternedString("t")));
  MainInProcessFrame()->page()->focus_controller().SetFocusedFrame(child);
  Press(Key(runtime_base::kInputRawKeyDown, "tab"));
  EXPECT_EQ(FocusedPlace(MainInProcessFrame()), "f/y");
  child->document()->SetSequentialFocusNavigationStartingPoint(
      child->document()->GetElementById(InternedString("t")));
  (void)child->document()->SetFocusedElement(nullptr, FocusRequest{});
  Press(Key(runtime_base::kInputRawKeyDown, "tab", runtime_base::kModifierShift));
  EXPECT_EQ(FocusedPlace(MainInProcessFrame()), "f/x");
}

TEST_F(KeyInputPageTest, ArrowKeysMoveTheFocusToTheNearestBoxThatWayWithSpatialNavigationOn) {
  // Three rows of buttons; the middle row's right button sits lower than its neighbours.
  Commit(
      "<style>body { margin: 0 } button { position: absolute; width: 40px; height: 20px }"
      "</style>"
      "<button id=nw style='left:0;top:0'></button><button id=n style='left:100px;top:0'>"
      "</button><button id=ne style='left:200px;top:0'></button>"
      "<button id=w style='left:0;top:100px'></button><button id=c style='left:100px;top:100px'>"
      "</button><button id=e style='left:200px;top:130px'></button>"
      "<button id=s style='left:100px;top:200px'></button>"
      "<span id=text style='position:absolute;left:300px;top:100px'>not focusable</span>");
  MainInProcessFrame()->GetSettings()->SetSpatialNavigationEnabled(true);
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  struct Case {
    const char* from;
    const char* key;
    const char* to;  // the focused element after the key ("" : the focus stays)
  };
  const Case cases[] = {
      {"c", "up", "n"},
      {"c", "down", "s"},
      {"c", "left", "w"},
      // Wholly to the right though lower: the one box that way.
      {"c", "right", "e"},
      // The nearest in line wins over a nearer one off the line.
      {"n", "down", "c"},
      {"w", "right", "c"},
      {"nw", "right", "n"},
      // Nothing beyond the edge: the focus stays (and the key may scroll instead).
      {"nw", "up", ""},
      {"nw", "left", ""},
      {"s", "down", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.key);
    Run((std::string("document.getElementById('") + c.from + "').focus()").c_str());
    Press(Key(runtime_base::kInputRawKeyDown, c.key));
    EXPECT_EQ(Run("document.activeElement.id"), *c.to != '\0' ? c.to : c.from);
  }
  // With the setting off the arrows leave the focus where it is.
  MainInProcessFrame()->GetSettings()->SetSpatialNavigationEnabled(false);
  Run("document.getElementById('c').focus()");
  Press(Key(runtime_base::kInputRawKeyDown, "up"));
  EXPECT_EQ(Run("document.activeElement.id"), "c");
}

TEST_F(KeyInputPageTest, TheInputMethodProcessingKeyHasNoDefaultAction) {
  Commit("<input id=one><input id=two>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  // A Tab the input method reports as its processing key (229) moves nothing.
  HostKeyEvent composing = Key(runtime_base::kInputRawKeyDown, "tab");
  composing.key_code = 229;
  EXPECT_EQ(Press(composing), kInputNotHandled);
  EXPECT_EQ(Run("document.activeElement.nodeName"), "BODY");
}

TEST_F(KeyInputPageTest, TabSkipsWhatCannotTakeTheFocusAndHonoursPositiveTabIndexes) {
  Commit(
      "<input id=a><input id=b disabled><div id=c tabindex=-1>c</div><input id=d tabindex=2>"
      "<input id=e tabindex=1><button id=f>f</button>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  std::string order;
  for (int i = 0; i < 5; ++i) {
    Press(Key(runtime_base::kInputRawKeyDown, "tab"));
    order += Run("document.activeElement.id");
  }
  EXPECT_EQ(order, "edafe");
}

TEST_F(KeyInputPageTest, AnAltAccessKeyActivatesItsElementWithKeydownAlreadyPrevented) {
  Commit(
      "<button accesskey=K onclick='window.clicked = (window.clicked || 0) + 1'>go</button>"
      "<input id=field accesskey=f>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  Run("var downs = [];"
      "document.addEventListener('keydown', (e) => downs.push(e.defaultPrevented));");
  struct Case {
    const char* name;
    int32_t modifiers;
    bool activates;
  };
  const Case cases[] = {
      {"alt", runtime_base::kModifierAlt, true},
      {"alt+shift", runtime_base::kModifierAlt | runtime_base::kModifierShift, true},
      {"alt+ctrl", runtime_base::kModifierAlt | runtime_base::kModifierControl, false},
      {"none", 0, false},
  };
  int clicks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t result = Press(TextKey(u'k', c.modifiers));
    if (c.activates) ++clicks;
    EXPECT_EQ(Run("String(window.clicked || 0)"), std::to_string(clicks));
    EXPECT_EQ(Run("String(downs[downs.length - 1])"), c.activates ? "true" : "false");
    EXPECT_EQ(result, c.activates ? kInputHandledByScript : 0);
  }
  // An input's access key focuses it.
  Press(TextKey(u'f', runtime_base::kModifierAlt));
  EXPECT_EQ(Run("document.activeElement.id"), "field");
}

TEST_F(KeyInputPageTest, KeypressFollowsOnlyAKeyDownCarryingText) {
  Commit("<body></body>");
  Run("var heard = [];"
      "for (const t of ['keydown', 'keypress', 'keyup'])"
      "  document.addEventListener(t, (e) => heard.push(e.type + ':' + e.isTrusted));");
  Press(TextKey(u'x'));
  Press(Key(runtime_base::kInputRawKeyDown, "a"));
  HostKeyEvent empty = TextKey(u'x');
  empty.text[0] = 0;
  Press(empty);
  Press(Key(runtime_base::kInputKeyRelease, "a"));
  EXPECT_EQ(Run("heard.join()"), "keydown:true,keypress:true,keydown:true,keydown:true,keyup:true");
}

// A platform sends a character key as a raw key down and then its character: the character
// gives the keypress unless the key down was cancelled or acted on (Tab moving the focus), in
// which case it dispatches nothing.
TEST_F(KeyInputPageTest, AHandledRawKeyDownTakesItsCharacterWithIt) {
  Commit("<body><input id=first><input id=second></body>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  Run("var heard = [];"
      "for (const t of ['keydown', 'keypress'])"
      "  document.addEventListener(t, (e) => heard.push(e.type + ':' + e.key + '@' +"
      "      document.activeElement.id));"
      "document.getElementById('first').focus();");
  auto character = [](const char* name, char16_t text) {
    HostKeyEvent key = Key(runtime_base::kInputCharacter, name);
    key.text[0] = text;
    key.unmodified_text[0] = text;
    return key;
  };
  // Not handled: the character follows as keypress.
  EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "a")), kInputNotHandled);
  Press(character("a", u'a'));
  // Cancelled by script: its character dispatches nothing.
  Run("document.addEventListener('keydown', (e) => { if (e.key == 'b') e.preventDefault(); });");
  EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "b")), kInputHandledByScript);
  EXPECT_EQ(Press(character("b", u'b')), kInputHandledSuppressed);
  // Tab moves the focus; its character is not heard at the next field.
  EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "tab")), kInputHandledByEngine);
  EXPECT_EQ(Press(character("tab", u'\t')), kInputHandledSuppressed);
  // Only the character right after the key down is taken.
  Press(character("c", u'c'));
  EXPECT_EQ(Run("heard.join()"),
            "keydown:a@first,keypress:a@first,keydown:b@first,keydown:Tab@first,"
            "keypress:c@second");
}

TEST_F(KeyInputPageTest, ArrowPageAndSpaceKeysScrollThePage) {
  Commit("<style>body { margin: 0 } div { height: 5000px }</style><div></div>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  auto scroll_y = [this] { return std::stoi(Run("String(Math.round(scrollY))")); };
  EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "down")), kInputHandledByEngine);
  int after_arrow = scroll_y();
  EXPECT_GT(after_arrow, 0);
  Press(Key(runtime_base::kInputRawKeyDown, "pagedown"));
  int after_page = scroll_y();
  EXPECT_GT(after_page, after_arrow + 100);
  // Shift+Down does not scroll; Ctrl+Up does not either; Alt+Up pages up.
  Press(Key(runtime_base::kInputRawKeyDown, "down", runtime_base::kModifierShift));
  Press(Key(runtime_base::kInputRawKeyDown, "up", runtime_base::kModifierControl));
  EXPECT_EQ(scroll_y(), after_page);
  Press(Key(runtime_base::kInputRawKeyDown, "up", runtime_base::kModifierAlt));
  EXPECT_LT(scroll_y(), after_page);
  // Space pages forward, Shift+Space back, Ctrl+Space not at all.
  int before_space = scroll_y();
  Press(TextKey(u' '));
  int after_space = scroll_y();
  EXPECT_GT(after_space, before_space);
  Press(TextKey(u' ', runtime_base::kModifierControl));
  EXPECT_EQ(scroll_y(), after_space);
  Press(TextKey(u' ', runtime_base::kModifierShift));
  EXPECT_LT(scroll_y(), after_space);
  // Ctrl+End goes to the end, Ctrl+Home back to the top.
  Press(Key(runtime_base::kInputRawKeyDown, "end", runtime_base::kModifierControl));
  EXPECT_GT(scroll_y(), 4000);
  Press(Key(runtime_base::kInputRawKeyDown, "home", runtime_base::kModifierControl));
  EXPECT_EQ(scroll_y(), 0);
  // A listener that cancels the key down keeps the page where it is.
  Run("document.addEventListener('keydown', (e) => e.preventDefault())");
  EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "pagedown")), kInputHandledByScript);
  EXPECT_EQ(scroll_y(), 0);
}

TEST_F(KeyInputPageTest, EscapeSendsCancelToTheActiveModalElement) {
  Commit("<div id=modal></div>");
  Run("var cancels = [];"
      "document.getElementById('modal').addEventListener('cancel',"
      "  (e) => cancels.push([e.isTrusted, e.bubbles, e.cancelable].join('/')));");
  Press(Key(runtime_base::kInputRawKeyDown, "escape"));
  EXPECT_EQ(Run("cancels.length"), "0");
  Document* document = MainInProcessFrame()->document();
  Element* modal = document->GetElementById(InternedString("modal"));
  document->AddToTopLayer(modal);
  Press(Key(runtime_base::kInputRawKeyDown, "escape"));
  EXPECT_EQ(Run("cancels.join()"), "true/false/true");
}

TEST_F(KeyInputPageTest, EveryKeyDuringAMiddleButtonAutoscrollIsSwallowed) {
  Commit("<body></body>");
  Run("var heard = 0; document.addEventListener('keyup', () => ++heard);");
  AutoscrollController& autoscroll = MainInProcessFrame()->page()->autoscroll_controller();
  autoscroll.SetStateForTesting(kMiddleButtonAutoscrollRunning);
  EXPECT_EQ(Press(Key(runtime_base::kInputKeyRelease, "a")), kInputHandledSuppressed);
  EXPECT_EQ(autoscroll.state(), kMiddleButtonAutoscrollRunning);
  EXPECT_EQ(Press(Key(runtime_base::kInputRawKeyDown, "a")), kInputHandledSuppressed);
  EXPECT_EQ(autoscroll.state(), AutoscrollController::kNotRunning);
  EXPECT_EQ(Run("heard"), "0");
}

TEST_F(KeyInputPageTest, AKeydownThatMovesTheFocusIntoAChildFrameSendsNoKeypress) {
  Commit("<input id=outer><iframe srcdoc='<input id=inner>'></iframe>");
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  Run("var heard = [];"
      "document.addEventListener('keypress', () => heard.push('keypress'));"
      "document.addEventListener('keydown', () => {"
      "  heard.push('keydown');"
      "  document.querySelector('iframe').contentDocument.getElementById('inner').focus();"
      "});");
  Run("document.getElementById('outer').focus()");
  EXPECT_EQ(Press(TextKey(u'x')), kInputHandledByEngine);
  EXPECT_EQ(Run("heard.join()"), "keydown");
  EXPECT_EQ(MainInProcessFrame()->page()->focus_controller().FocusedOrMainFrame(), child);
  // The next key goes to the child frame's focused element.
  EXPECT_EQ(RunInFrame(child,
                       "var got = '';"
                       "document.addEventListener('keypress', (e) => got = e.target.id);"
                       "'ok'"),
            "ok");
  Press(TextKey(u'y'));
  EXPECT_EQ(RunInFrame(child, "got"), "inner");
}

TEST_F(KeyInputPageTest, BeforeInputGoesToTheKeyboardTargetAndReportsCancellation) {
  Commit("<input id=field>");
  Run("var seen = [];"
      "document.addEventListener('beforeinput', (e) => {"
      "  seen.push(e.target.nodeName + ':' + e.data + ':' + e.isTrusted);"
      "  if (e.data === 'no') e.preventDefault();"
      "});");
  InProcessFrame* frame = MainInProcessFrame();
  EXPECT_FALSE(DispatchBeforeInputEvent(frame, InternedString("ok").string(), nullptr, 1));
  Run("document.getElementById('field').focus()");
  EXPECT_TRUE(DispatchBeforeInputEvent(frame, InternedString("no").string(), nullptr, 1));
  EXPECT_FALSE(DispatchBeforeInputEvent(nullptr, InternedString("x").string(), nullptr, 1));
  EXPECT_EQ(Run("seen.join()"), "BODY:ok:true,INPUT:no:true");
}

TEST(MapKeyToScrollActionTest, TheTable) {
  struct Case {
    int32_t key_code;
    uint32_t modifiers;
    bool scrolls;
    int32_t direction;
    int32_t granularity;
    uint32_t feature;
  };
  const Case cases[] = {
      {33, 0, true, kScrollUp, kScrollByPage, 1844},
      {34, 0, true, kScrollDown, kScrollByPage, 1844},
      {35, 0, true, kScrollDown, kScrollByDocument, 1845},
      {36, 0, true, kScrollUp, kScrollByDocument, 1845},
      {37, 0, true, kScrollLeft, kScrollByLine, 1843},
      {38, 0, true, kScrollUp, kScrollByLine, 1843},
      {39, 0, true, kScrollRight, kScrollByLine, 1843},
      {40, 0, true, kScrollDown, kScrollByLine, 1843},
      {41, 0, false, 0, 0, 0},
      {40, kModifierMeta, false, 0, 0, 0},
      {40, kModifierAlt, true, kScrollDown, kScrollByPage, 1844},
      {38, kModifierAlt, true, kScrollUp, kScrollByPage, 1844},
      {37, kModifierAlt, false, 0, 0, 0},
      {36, kModifierControl, true, kScrollUp, kScrollByDocument, 1845},
      {35, kModifierControl, true, kScrollDown, kScrollByDocument, 1845},
      {38, kModifierControl, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key_code << " modifiers " << c.modifiers);
    KeyScrollAction action;
    ASSERT_EQ(MapKeyToScrollAction(c.key_code, c.modifiers, &action), c.scrolls);
    if (!c.scrolls) continue;
    EXPECT_EQ(action.direction, c.direction);
    EXPECT_EQ(action.granularity, c.granularity);
    EXPECT_EQ(action.feature, c.feature);
  }
}

}  // namespace
}  // namespace engine
