// Pointer, input, wheel and text events, buttons, labels and a form's controls in a shown page:
// the events' script constructors and what they read back, the keys a button takes, what a label
// does with its clicks and how form.elements finds its controls.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/events/wheel_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/static_range.h"
#include "engine/html/events/text_event.h"
#include "engine/html/forms/button_element.h"
#include "engine/html/forms/form_controls_collection.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/label_element.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {
namespace {

class InputEventsAndButtonsFrameTest : public RenderedFrameTest {
 protected:
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  // A trusted key event of native `kind` for Windows key code `key_code` (keydown and keyup), or
  // for `character` (keypress).
  KeyboardEvent* Key(int32_t kind, int32_t key_code, char16_t character = 0) {
    runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
    record.header.kind = kind;
    if (kind == runtime_base::kInputCharacter) {
      record.text[0] = character;
    } else {
      record.key_code = key_code;
      record.physical_key = runtime_base::PhysicalKeyFromKeyCode(key_code);
      EXPECT_TRUE(runtime_base::KeyValueFromPhysicalKey(record.physical_key, 0, &record.key_value));
    }
    KeyboardEvent* event = KeyboardEvent::CreateFromNative(frame_->window(), record);
    event->SetTrusted();
    return event;
  }
  // Dispatches `event` at `target`; whether the default handling took it.
  static bool Dispatch(Node* target, Event* event) {
    DispatchEventAtNode(target, event->CreateDispatchRecord());
    return event->HasFlag(kEventDefaultHandled);
  }
};

TEST_F(InputEventsAndButtonsFrameTest, EventConstructorsReadBackTheirMembers) {
  ShowPage("<!doctype html><p>events</p>");
  EXPECT_EQ(Run("var p = new PointerEvent('pointerdown', {pointerId: 2, pressure: 0.5, "
                "pointerType: 'pen', isPrimary: true, tiltX: 30, width: 3, bubbles: true});"
                "[p instanceof PointerEvent, p instanceof MouseEvent, p.type, p.pointerId, "
                "p.pressure, p.pointerType, p.isPrimary, p.tiltX, p.width, p.height, p.bubbles, "
                "p.getCoalescedEvents().length].join()"),
            "true,true,pointerdown,2,0.5,pen,true,30,3,0,true,0");
  EXPECT_EQ(Run("var e = new PointerEvent('pointermove'); [e.pointerId, e.pressure, "
                "JSON.stringify(e.pointerType), e.isPrimary].join()"),
            "0,0,\"\",false");
  EXPECT_EQ(Run("var c = new PointerEvent('pointermove', {coalescedEvents: [p, e]});"
                "var list = c.getCoalescedEvents(); [list.length, list[0] === p].join()"),
            "2,true");
  EXPECT_EQ(
      Run("var big = new PointerEvent('x', {movementX: 1e300, button: -1e20, buttons: 65537});"
          "[big.movementX, big.buttons].join()"),
      "0,1");
  EXPECT_EQ(Run("[NaN, 1e300].map(v => { try { new PointerEvent('x', {pressure: v}); "
                "return 'no' } catch (x) { return x.name } }).join()"),
            "TypeError,TypeError");
  EXPECT_EQ(Run("try { new PointerEvent('x', {coalescedEvents: [{}]}); 'no' } "
                "catch (x) { x.name }"),
            "TypeError");
  EXPECT_EQ(Run("var i = new InputEvent('beforeinput', {inputType: 'insertText', data: 'x', "
                "cancelable: true}); [i instanceof InputEvent, i instanceof UIEvent, i.type, "
                "i.inputType, i.data, i.cancelable, i.isComposing, i.dataTransfer, "
                "i.getTargetRanges().length].join()"),
            "true,true,beforeinput,insertText,x,true,false,,0");
  // Target ranges go in as static ranges, live as ranges through the dispatch, and are gone after
  // it.
  EXPECT_EQ(Run("var b = document.body; var sr = new StaticRange({startContainer: b, "
                "startOffset: 0, endContainer: b, endOffset: 1});"
                "var t = new InputEvent('beforeinput', {targetRanges: [sr]});"
                "var got = t.getTargetRanges(); var seen = -1;"
                "b.addEventListener('beforeinput', e => seen = e.getTargetRanges().length);"
                "b.dispatchEvent(t); [sr.collapsed, got.length, got[0] instanceof StaticRange, "
                "got[0].startContainer === b, got[0].endOffset, seen, "
                "t.getTargetRanges().length].join()"),
            "false,1,true,true,1,1,0");
  EXPECT_EQ(Run("try { new StaticRange({startContainer: document.doctype, startOffset: 0, "
                "endContainer: document.body, endOffset: 0}); 'no' } catch (x) { x.name }"),
            "InvalidNodeTypeError");
  EXPECT_EQ(Run("try { new StaticRange({startContainer: document.body}); 'no' } "
                "catch (x) { x.name }"),
            "TypeError");
  EXPECT_EQ(Run("try { new InputEvent('input', {targetRanges: [{}]}); 'no' } "
                "catch (x) { x.name }"),
            "TypeError");
  // Input type names are matched exactly.
  EXPECT_EQ(Run("[new InputEvent('input', {inputType: 'InsertText'}).inputType, "
                "new InputEvent('input').data].join('|')"),
            "|");
  EXPECT_EQ(Run("var w = new WheelEvent('wheel', {deltaY: 120}); [w instanceof WheelEvent, "
                "w instanceof MouseEvent, w.deltaY, w.deltaX, w.deltaMode, w.wheelDeltaY, "
                "WheelEvent.DOM_DELTA_PAGE].join()"),
            "true,true,120,0,0,-120,2");
  EXPECT_EQ(Run("var l = new WheelEvent('wheel', {wheelDeltaX: 120}); [l.deltaX, l.wheelDeltaX, "
                "new WheelEvent('wheel', {deltaY: 3}).wheelDeltaY].join()"),
            "-120,120,-3");
  // Text events come from the engine and createEvent only.
  EXPECT_EQ(Run("var t = document.createEvent('TextEvent'); [t instanceof TextEvent, t.data, "
                "document.createEvent('inputevent') instanceof InputEvent, "
                "document.createEvent('WheelEvent').deltaMode].join()"),
            "true,,true,0");
  EXPECT_EQ(Run("try { new TextEvent('textInput'); 'no' } catch (x) { x.name }"), "TypeError");
}

TEST_F(InputEventsAndButtonsFrameTest, ButtonsTakeSpaceOnReleaseAndEnterOnKeypress) {
  ShowPage(
      "<!doctype html><form id=f><button id=b type=RESET>Go</button>"
      "<button id=c type=bogus>C</button><button id=d>D</button></form>"
      "<script>var clicks = 0; b.onclick = () => ++clicks;</script>");
  EXPECT_EQ(Run("[b instanceof HTMLButtonElement, b.type, c.type, d.type, b.form === f, "
                "f.elements.length].join()"),
            "true,reset,submit,submit,true,3");
  auto* button = static_cast<ButtonElement*>(ById("b"));
  // Submit and reset buttons of a form answer clicks themselves; a plain button only for
  // listeners.
  EXPECT_TRUE(button->WillRespondToMouseClickEvents());
  Run("c.type = 'button';");
  EXPECT_FALSE(ById("c")->WillRespondToMouseClickEvents());
  // Space: keydown presses (not handled), keypress is swallowed, keyup clicks.
  EXPECT_FALSE(Dispatch(button, Key(runtime_base::kInputKeyDownWithText, 0x20)));
  EXPECT_TRUE(button->IsActive());
  EXPECT_TRUE(Dispatch(button, Key(runtime_base::kInputCharacter, 0, u' ')));
  EXPECT_EQ(Run("clicks"), "0");
  EXPECT_TRUE(Dispatch(button, Key(runtime_base::kInputKeyRelease, 0x20)));
  EXPECT_EQ(Run("clicks"), "1");
  // A release without the press clicks nothing but is still taken.
  button->SetActive(false);
  EXPECT_TRUE(Dispatch(button, Key(runtime_base::kInputKeyRelease, 0x20)));
  EXPECT_EQ(Run("clicks"), "1");
  // Enter clicks on keypress.
  EXPECT_TRUE(Dispatch(button, Key(runtime_base::kInputCharacter, 0, u'\r')));
  EXPECT_EQ(Run("clicks"), "2");
  // A disabled button is not clicked.
  Run("b.disabled = true;");
  Dispatch(button, Key(runtime_base::kInputCharacter, 0, u'\r'));
  EXPECT_EQ(Run("clicks"), "2");
  EXPECT_FALSE(button->WillRespondToMouseClickEvents());
}

TEST_F(InputEventsAndButtonsFrameTest, ALabelHandsItsClicksToItsControl) {
  ShowPage(
      "<!doctype html><label id=l for=b>Go <a id=a href=#x>link</a> <span id=s>s</span>"
      "</label><button id=b>B</button>"
      "<label id=m>Inner <button id=i>I</button></label><label id=n for=p>None</label>"
      "<p id=p>p</p>"
      "<script>var log = []; b.addEventListener('click', () => log.push('b'));"
      "i.addEventListener('click', () => log.push('i'));</script>");
  EXPECT_EQ(Run("[l instanceof HTMLLabelElement, l.control === b, l.htmlFor, m.control === i, "
                "n.control].join()"),
            "true,true,b,true,");
  // A click dispatched at the label, or at plain text inside it, runs the button's listener.
  EXPECT_EQ(Run("l.dispatchEvent(new MouseEvent('click', {bubbles: true})); log.join()"), "b");
  EXPECT_EQ(Run("s.dispatchEvent(new MouseEvent('click', {bubbles: true})); log.join()"), "b,b");
  // A link inside the label keeps its click.
  EXPECT_EQ(Run("a.addEventListener('click', e => e.preventDefault());"
                "a.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));"
                "log.join()"),
            "b,b");
  // A click of the control itself goes to it once.
  EXPECT_EQ(Run("log = []; i.click(); log.join()"), "i");
  EXPECT_EQ(Run("log = []; m.click(); log.join()"), "i");
  // A label for a non-labelable element has no control.
  EXPECT_EQ(Run("log = []; n.click(); log.length"), "0");
  // A label that cannot take the focus hands it to its control; its states follow.
  EXPECT_EQ(Run("l.focus(); document.activeElement === b"), "true");
  auto* label = static_cast<LabelElement*>(ById("l"));
  label->SetHovered(true);
  EXPECT_TRUE(ById("b")->IsHovered());
  label->SetHovered(false);
  EXPECT_FALSE(ById("b")->IsHovered());
  EXPECT_TRUE(label->WillRespondToMouseClickEvents());
}

TEST_F(InputEventsAndButtonsFrameTest, FormElementsFindsIdsFirstThenNames) {
  ShowPage(
      "<!doctype html><form id=f><input id=a name=n><input id=n name=x>"
      "<input type=radio name=r value=1><input type=radio name=r value=2>"
      "<img id=im name=pic></form>");
  EXPECT_EQ(Run("var r = f.elements.namedItem('r'); [r instanceof RadioNodeList, r.length, "
                "r[1].value].join()"),
            "true,2,2");
  // One control whose id is the name, one whose name is: several match, so scripts see them
  // together, id first.
  EXPECT_EQ(Run("var both = f.elements.namedItem('n'); [both instanceof RadioNodeList, "
                "both.length].join()"),
            "true,2");
  EXPECT_EQ(Run("[f.elements.namedItem('x').id, f.elements.namedItem('pic'), "
                "f.elements.namedItem('a').id].join()"),
            "n,,a");
  // Named access of the collection prefers the id.
  auto* form = static_cast<FormElement*>(ById("f"));
  auto* controls = static_cast<FormControlsCollection*>(form->Elements());
  EXPECT_EQ(controls->NamedItem(InternedString("n")), ById("n"));
  EXPECT_EQ(controls->NamedItem(InternedString("x")), ById("n"));
  EXPECT_EQ(controls->NamedItem(InternedString("pic")), nullptr);
}

TEST_F(InputEventsAndButtonsFrameTest, EditingCreatorsAndWheelRecords) {
  ShowPage("<!doctype html><p id=p>text</p>");
  RefString x;
  MakeRefString(&x, "x");
  struct Case {
    int32_t cancelable;
    bool expected;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelable);
    InputEvent* event =
        InputEvent::CreateBeforeInputWithData(kInputTypeInsertText, x, c.cancelable, 1, nullptr);
    EXPECT_EQ(event->cancelable(), c.expected);
    EXPECT_TRUE(event->bubbles() && event->composed() && event->is_composing());
    EXPECT_EQ(RefStringToUtf8(event->type()), "beforeinput");
    EXPECT_EQ(event->input_type(), kInputTypeInsertText);
  }
  InputEvent* input = InputEvent::CreateInput(kInputTypeDeleteContentBackward, RefString(), 0);
  EXPECT_FALSE(input->cancelable());
  EXPECT_EQ(RefStringToUtf8(input->type()), "input");
  EXPECT_STREQ(InputTypeName(input->input_type()), "deleteContentBackward");
  for (int32_t outside : {-1, 39, 1000}) EXPECT_STREQ(InputTypeName(outside), "");
  RefString name;
  MakeRefString(&name, "INSERTTEXT");
  EXPECT_EQ(InputTypeFromName(name), 0);
  for (int32_t i = 1; i < kInputTypeCount; ++i) {
    MakeRefString(&name, InputTypeName(i));
    EXPECT_EQ(InputTypeFromName(name), i);
  }
  // Target ranges live through the dispatch and are dropped after it.
  Element* p = ById("p");
  auto* fixed = MakeGarbageCollected<StaticRange>(frame_->document(), p, 0, p, 1);
  std::vector<StaticRange*> ranges = {fixed};
  InputEvent* with_ranges =
      InputEvent::CreateBeforeInputWithData(kInputTypeInsertText, x, 1, 0, &ranges);
  ASSERT_EQ(with_ranges->target_ranges().size(), 1u);
  EXPECT_EQ(with_ranges->target_ranges().data()[0]->end().Offset(), 1);
  Dispatch(p, with_ranges);
  EXPECT_EQ(with_ranges->target_ranges().size(), 0u);
  // A fragment paste carries the empty text.
  TextEvent* paste = TextEvent::CreateForFragmentPaste(frame_->window(), nullptr, true, false);
  EXPECT_TRUE(paste->data().EqualsCString(""));
  EXPECT_EQ(paste->input_type(), kTextEventInputTypePaste);
  EXPECT_TRUE(paste->bubbles() && paste->cancelable() && paste->composed());
  // Native wheel records: negated deltas, ticks times 120, pages when the record says so.
  runtime_base::WheelEventRecord record = runtime_base::MakeWheelEventRecord();
  record.delta_y = 40;
  record.ticks_y = 1;
  record.scroll_state[kWheelStateScrollByPage] = 1;
  WheelEvent* wheel = WheelEvent::CreateFromNative(record, frame_->window());
  EXPECT_EQ(wheel->delta_y(), -40);
  EXPECT_EQ(wheel->wheel_delta_y(), 120);
  EXPECT_EQ(wheel->delta_mode(), kWheelDeltaModePage);
  EXPECT_TRUE(wheel->cancelable());
  record.scroll_state[kWheelStateDispatchKind] = 1;
  EXPECT_FALSE(WheelEvent::CreateFromNative(record, frame_->window())->cancelable());
}

// The element names and the child-node conveniences reach page scripts.
TEST_F(InputEventsAndButtonsFrameTest, ElementNamesAndChildNodeConveniences) {
  ShowPage("<!doctype html><div id=d><p id=p>p</p></div>");
  EXPECT_EQ(Run("[p.localName, p.tagName, d.firstChild.localName].join()"), "p,P,p");
  EXPECT_EQ(Run("p.before('a', document.createElement('i')); p.after('z');"
                "p.prepend('<'); p.append(document.createElement('b'));"
                "d.innerHTML"),
            "a<i></i><p id=\"p\">&lt;p<b></b></p>z");
  EXPECT_EQ(Run("p.replaceWith('q'); d.append('!'); d.prepend('['); d.textContent"), "[aqz!");
  EXPECT_EQ(Run("d.remove(); document.getElementById('d')"), "null");
}

}  // namespace
}  // namespace engine
