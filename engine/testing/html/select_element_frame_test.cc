// Select elements in a shown page: scripts choosing options through the select's interface, what
// the menu list draws, the keys and pointer a menu list and a list box take, the popup, the list
// box's scroll task and the limits of the options interface.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/select_popup.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {
namespace {

inline constexpr uint32_t kShift = 0x1;
inline constexpr uint32_t kControl = 0x2;
inline constexpr uint32_t kAlt = 0x4;

class SelectElementFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    previous_factory_ = SetSelectPopupFactory(&popups_);
  }
  void TearDown() override {
    SetSelectPopupFactory(previous_factory_);
    RenderedFrameTest::TearDown();
  }

  SelectElement* Select(const char* id) {
    return ToSelectElement(frame_->document()->GetElementById(InternedString(id)));
  }
  // Shows `html` and lays it out.
  void Show(const std::string& html) {
    ShowPage(html);
    view_->RunFullLifecycle();
  }
  // A trusted key down (Windows key code `key_code`) dispatched at `target`; whether the
  // default handling took it.
  bool KeyDown(Node* target, int32_t key_code, uint32_t modifiers = 0) {
    runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
    record.header.kind = runtime_base::kInputKeyDownWithText;
    record.header.modifiers = static_cast<int32_t>(modifiers);
    record.key_code = key_code;
    record.physical_key = runtime_base::PhysicalKeyFromKeyCode(key_code);
    EXPECT_TRUE(runtime_base::KeyValueFromPhysicalKey(record.physical_key, 0, &record.key_value));
    return Dispatch(target, KeyboardEvent::CreateFromNative(frame_->window(), record));
  }
  bool KeyPress(Node* target, char16_t character, uint32_t modifiers = 0) {
    runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
    record.header.kind = runtime_base::kInputCharacter;
    record.header.modifiers = static_cast<int32_t>(modifiers);
    record.text[0] = character;
    return Dispatch(target, KeyboardEvent::CreateFromNative(frame_->window(), record));
  }
  bool Mouse(Node* target, const char* type, uint16_t buttons, uint32_t modifiers = 0) {
    MouseEventInit init;
    init.bubbles = true;
    init.cancelable = true;
    init.buttons = buttons;
    init.modifiers = modifiers;
    auto* event = MakeGarbageCollected<MouseEvent>();
    RefString name;
    MakeRefString(&name, type);
    event->ConstructFromInit(name, init);
    return Dispatch(target, event);
  }
  bool Dispatch(Node* target, Event* event) {
    event->SetTrusted();
    DispatchEventAtNode(target, event->CreateDispatchRecord());
    return event->HasFlag(kEventDefaultHandled);
  }
  std::string SelectedTexts(const SelectElement* select) {
    std::string out;
    for (OptionElement* option : select->Options()) {
      if (option->Selected()) out += (out.empty() ? "" : ",") + RefStringToUtf8(option->Text());
    }
    return out;
  }

  RecordingSelectPopupFactory popups_;
  SelectPopupFactory* previous_factory_ = nullptr;
};

constexpr char kFruit[] =
    "<!doctype html><select id=s><option value=a>Apple<option value=b>Banana"
    "<option value=c>Cherry</select>";

TEST_F(SelectElementFrameTest, AScriptsValueChoosesTheOptionAndTheDrawnLabel) {
  Show(kFruit);
  SelectElement* select = Select("s");
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(Run("s.value + ' ' + s.selectedIndex + ' ' + s.selectedOptions.length"), "a 0 1");
  EXPECT_EQ(Run("s.value = 'b'; [s.selectedIndex, s.selectedOptions.length, "
                "s.selectedOptions[0].text, s.options[1].selected, s.type].join()"),
            "1,1,Banana,true,select-one");
  // The menu list shows the chosen option's label; the selected attribute is left alone.
  EXPECT_EQ(RefStringToUtf8(select->menu_list_label()->TextContent()), "Banana");
  EXPECT_EQ(Run("s.options[1].hasAttribute('selected')"), "false");
  // The label follows the chosen option's text and label.
  Run("s.options[1].text = 'Blueberry';");
  EXPECT_EQ(RefStringToUtf8(select->menu_list_label()->TextContent()), "Blueberry");
  Run("s.options[1].firstChild.data = 'Bilberry';");
  EXPECT_EQ(RefStringToUtf8(select->menu_list_label()->TextContent()), "Bilberry");
  Run("s.options[1].label = 'B';");
  EXPECT_EQ(RefStringToUtf8(select->menu_list_label()->TextContent()), "B");
  EXPECT_EQ(Run("s.options[1].defaultSelected = true; s.selectedIndex = 2; "
                "[s.selectedOptions[0].value, s.options[1].selected].join()"),
            "c,false");
  EXPECT_EQ(Run("s.value = 'none'; [s.selectedIndex, s.value === ''].join()"), "-1,true");
}

TEST_F(SelectElementFrameTest, ScriptsBuildOptionsThroughTheOptionsInterface) {
  Show("<!doctype html><select id=s><optgroup id=g label=G><option>x</optgroup></select>");
  EXPECT_EQ(Run("var o = new Option('Tea', 't', false, true);"
                "[o instanceof HTMLOptionElement, o.text, o.value, o.selected].join()"),
            "true,Tea,t,true");
  EXPECT_EQ(Run("s.add(o); s.options.add(new Option('Milk', 'm'), 0);"
                "[s.length, s.options[0].value, s.value, s.options instanceof "
                "HTMLOptionsCollection].join()"),
            "3,m,t,true");
  // The indexed setter replaces inside the group; null removes.
  // Milk went before x, into the group; the indexed setter replaces x there.
  EXPECT_EQ(Run("s[1] = new Option('y'); [g.children.length, g.children[1].text, s.length].join()"),
            "2,y,3");
  EXPECT_EQ(Run("s.options[0] = null; s.length"), "2");
  EXPECT_EQ(Run("try { s[0] = {}; 'no' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("try { s.add(document.body); 'no' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("s.length = 4; [s.length, s.options[3].text === ''].join()"), "4,true");
  EXPECT_EQ(Run("s.remove(0); s.options.remove(0); s.length"), "2");
}

TEST_F(SelectElementFrameTest, AFormListsItsSelectWhoseValidityScriptsRead) {
  Show(
      "<!doctype html><form id=f><select id=s name=drink required><option value=''>Choose"
      "<option value=t>Tea</select></form>");
  EXPECT_EQ(Run("[f.elements.length, f.elements[0] === s, s.form === f].join()"), "1,true,true");
  EXPECT_EQ(Run("var invalid = 0; s.addEventListener('invalid', () => ++invalid);"
                "[s.checkValidity(), s.validationMessage !== '', invalid].join()"),
            "false,true,1");
  EXPECT_EQ(Run("s.value = 't'; [s.checkValidity(), s.validationMessage].join()"), "true,");
  EXPECT_EQ(Run("s.setCustomValidity('No tea today'); [s.checkValidity(), s.validationMessage]"
                ".join()"),
            "false,No tea today");
  EXPECT_EQ(Run("invalid"), "2");
}

// The readonly attribute bars only text controls from validation: a read-only select still
// validates, while a read-only text input does not.
TEST_F(SelectElementFrameTest, AReadOnlySelectStillValidates) {
  Show(
      "<!doctype html><select id=s required readonly><option value=''>Choose"
      "<option value=t>Tea</select><input id=i required readonly>");
  EXPECT_EQ(Run("[s.willValidate, s.checkValidity(), i.willValidate, i.checkValidity()].join()"),
            "true,false,false,true");
  EXPECT_EQ(Run("s.removeAttribute('readonly'); s.setAttribute('readonly', ''); s.willValidate"),
            "true");
  EXPECT_EQ(Run("s.disabled = true; s.willValidate"), "false");
}

// A form is invalid while any control it lists is: a select without a choice inside a field set
// counts as much as an input. reportValidity fires the same events and moves the focus to the
// first invalid control whose event went unhandled.
TEST_F(SelectElementFrameTest, AFormChecksItsSelectsAndTheControlsOfItsFieldSets) {
  Show(
      "<!doctype html><form id=f><input id=i name=n value=x required>"
      "<fieldset id=fs><select id=s required><option value=''>Choose<option value=t>Tea"
      "</select></fieldset></form>");
  EXPECT_EQ(Run("var seen = []; for (const c of [i, s, fs]) c.addEventListener('invalid', "
                "() => seen.push(c.id)); [f.checkValidity(), seen.join()].join()"),
            "false,s");
  EXPECT_EQ(Run("seen = []; [f.reportValidity(), seen.join()].join()"), "false,s");
  EXPECT_EQ(Run("s.value = 't'; seen = []; [f.checkValidity(), f.reportValidity(), seen.length]"
                ".join()"),
            "true,true,0");
  EXPECT_EQ(Run("s.value = ''; i.value = ''; seen = []; [f.reportValidity(), seen.join(), "
                "document.activeElement === i].join()"),
            "false,i,s,true");
}

TEST_F(SelectElementFrameTest, GrowingPastTheLimitWarnsAndChangesNothing) {
  Show(kFruit);
  const auto& console = frame_->window()->console_messages();
  struct Case {
    const char* script;
    const char* number;
  } cases[] = {
      // Past 100,000 options the setters grow nothing, however little past.
      {"s.length = 100001", "100001"},
      {"s.options.length = 2147483647", "2147483647"},
      {"s.length = 2147483648", "2147483648"},
      {"s[100000] = new Option('x')", "100000"},
      {"s[2147483647] = new Option('x')", "2147483647"},
      {"s.options.length = 4294967295", "4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    size_t before = console.size();
    EXPECT_EQ(Run(std::string("try { ") + c.script + "; s.length } catch (e) { e.name }"), "3");
    ASSERT_EQ(console.size(), before + 1);
    EXPECT_EQ(console.back().level, kConsoleLevelWarning);
    EXPECT_NE(console.back().text.find(c.number), std::string::npos) << console.back().text;
    EXPECT_NE(console.back().text.find("allowed list length is 100000."), std::string::npos);
  }
  // Below the limit the setters still pad, and shortening is never refused.
  EXPECT_EQ(Run("s[5] = new Option('x'); var grown = [s.length, s[5].text];"
                "s.length = 2; [grown, s.length].join()"),
            "6,x,2");
  EXPECT_EQ(Run("s.length = 0; s.length"), "0");
}

TEST_F(SelectElementFrameTest, MenuListKeysMoveOverSelectableOptions) {
  Show(
      "<!doctype html><select id=s><option>a<option disabled>b<option>c<option>d"
      "<option>e<option>f<option style='display:none'>g<option>h</select>");
  SelectElement* select = Select("s");
  ASSERT_NE(select, nullptr);
  struct Case {
    int32_t key;
    const char* selected;
  } cases[] = {
      {0x28, "c"},  // down passes the disabled option
      {0x22, "f"},  // page down moves three selectable options
      {0x22, "h"},  // or to the last one (the hidden one is not counted)
      {0x28, "h"},  // down at the last option: handled, unchanged
      {0x24, "a"},  // home
      {0x23, "h"},  // end
      {0x26, "f"},  // up passes the hidden option
  };
  Run("var changes = 0; s.addEventListener('change', () => ++changes);");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(KeyDown(select, c.key));
    EXPECT_EQ(SelectedTexts(select), c.selected);
  }
  // Every move but the one at the end fired a change.
  EXPECT_EQ(Run("changes"), "6");
  // With a modifier held the key is not the menu list's.
  EXPECT_FALSE(KeyDown(select, 0x28, kShift));
  EXPECT_EQ(SelectedTexts(select), "f");
  // An option a script hides after the keys read its style is passed over too.
  Run("s.options[0].style.display = 'none';");
  EXPECT_TRUE(KeyDown(select, 0x24));
  EXPECT_EQ(SelectedTexts(select), "c");
}

TEST_F(SelectElementFrameTest, ListBoxKeysSkipDisabledAndHiddenOptionsAndPageByRows) {
  Show(
      "<!doctype html><select id=s multiple><option disabled>a<option>b<option>c<option>d"
      "<option>e<option>f<option>g<option style='display:none'>h<option disabled>i</select>"
      "<select id=t size=3><option>p<option>q<option>r<option>s<option>t</select>");
  SelectElement* select = Select("s");
  ASSERT_NE(select, nullptr);
  EXPECT_TRUE(KeyDown(select, 0x24));  // home: the first selectable, past the disabled one
  EXPECT_EQ(SelectedTexts(select), "b");
  EXPECT_TRUE(KeyDown(select, 0x23));  // end: the last selectable
  EXPECT_EQ(SelectedTexts(select), "g");
  // A list box without a size shows 4 rows and pages by 3.
  EXPECT_TRUE(KeyDown(select, 0x24));
  EXPECT_TRUE(KeyDown(select, 0x22));
  EXPECT_EQ(SelectedTexts(select), "e");
  // Shift extends the range from the anchor.
  EXPECT_TRUE(KeyDown(select, 0x28, kShift));
  EXPECT_EQ(SelectedTexts(select), "e,f");
  // A list box of 3 rows pages by 2.
  SelectElement* sized = Select("t");
  EXPECT_TRUE(KeyDown(sized, 0x24));
  EXPECT_TRUE(KeyDown(sized, 0x22));
  EXPECT_EQ(SelectedTexts(sized), "r");
}

TEST_F(SelectElementFrameTest, WithSpatialNavigationArrowsMoveAndSpaceSelects) {
  Show(
      "<!doctype html><select id=m><option>a<option>b</select>"
      "<select id=s multiple><option>p<option>q<option>r</select>");
  frame_->GetSettings()->SetSpatialNavigationEnabled(true);
  SelectElement* menu = Select("m");
  SelectElement* list = Select("s");
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(list, nullptr);
  // A menu list takes the arrows only after space made it active, and opens no popup on them.
  EXPECT_FALSE(KeyDown(menu, 0x28));
  EXPECT_FALSE(KeyDown(menu, 0x28, kAlt));
  EXPECT_FALSE(menu->popup_is_visible());
  EXPECT_TRUE(KeyPress(menu, u' '));
  EXPECT_TRUE(KeyDown(menu, 0x28));
  EXPECT_EQ(SelectedTexts(menu), "b");
  // A multiple list box moves its focus without selecting; space selects the focused option;
  // sideways arrows and a down arrow at the end leave the list.
  EXPECT_TRUE(KeyDown(list, 0x28));
  EXPECT_TRUE(KeyDown(list, 0x28));
  EXPECT_EQ(SelectedTexts(list), "");
  EXPECT_EQ(RefStringToUtf8(list->SpatialNavigationFocusedOption()->Text()), "q");
  EXPECT_TRUE(KeyPress(list, u' '));
  EXPECT_EQ(SelectedTexts(list), "q");
  EXPECT_FALSE(KeyDown(list, 0x27));
  EXPECT_TRUE(KeyDown(list, 0x28));
  EXPECT_FALSE(KeyDown(list, 0x28));
}

TEST_F(SelectElementFrameTest, TypeAheadRunsOnlyWithoutControlAltOrMeta) {
  Show(kFruit);
  SelectElement* select = Select("s");
  ASSERT_NE(select, nullptr);
  EXPECT_FALSE(KeyPress(select, u'c', kControl));
  EXPECT_EQ(SelectedTexts(select), "Apple");
  EXPECT_TRUE(KeyPress(select, u'c'));
  EXPECT_EQ(SelectedTexts(select), "Cherry");
  EXPECT_EQ(Run("s.value"), "c");
}

TEST_F(SelectElementFrameTest, ItemTextsShowInTheSelectsTextTransform) {
  struct Case {
    const char* transform;
    const char* option;
    const char* group;
  };
  // An option in a group is indented; the group's label has its white space simplified.
  const Case kCases[] = {
      {"none", "    dry ice", "frozen goods"},
      {"uppercase", "    DRY ICE", "FROZEN GOODS"},
      {"lowercase", "    dry ice", "frozen goods"},
      {"capitalize", "    Dry Ice", "Frozen Goods"},
  };
  for (const Case& c : kCases) {
    Show(std::string("<!doctype html><select id=s style='text-transform: ") + c.transform +
         "'><optgroup label=' frozen  goods '><option>dry ice</optgroup></select>");
    SelectElement* select = Select("s");
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->ListItems().size(), 2u);
    EXPECT_EQ(RefStringToUtf8(select->ItemText(*select->ListItems()[1])), c.option) << c.transform;
    EXPECT_EQ(RefStringToUtf8(select->ItemText(*select->ListItems()[0])), c.group) << c.transform;
  }
}

TEST_F(SelectElementFrameTest, TypeAheadMatchesTheTransformedItemTexts) {
  // A dotless i shows as I in uppercase, so typing i finds it; without the transform it does not.
  Show(
      "<!doctype html><select id=s style='text-transform: uppercase'><option>one"
      "<option>&#x131;stanbul</select><select id=t><option>one<option>&#x131;stanbul</select>");
  SelectElement* upper = Select("s");
  SelectElement* plain = Select("t");
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(KeyPress(upper, u'i'));
  EXPECT_EQ(Run("s.selectedIndex"), "1");
  (void)KeyPress(plain, u'i');
  EXPECT_EQ(Run("t.selectedIndex"), "0");
}

TEST_F(SelectElementFrameTest, AltDownAndF4OpenThePopupAndUpdatesReachIt) {
  Show(kFruit);
  SelectElement* select = Select("s");
  ASSERT_NE(select, nullptr);
  EXPECT_TRUE(KeyDown(select, 0x28, kAlt));
  EXPECT_TRUE(select->popup_is_visible());
  ASSERT_EQ(popups_.calls.size(), 1u);
  EXPECT_EQ(popups_.calls[0], "show");
  // A second request while open changes nothing; hiding closes it.
  select->ShowPopup();
  select->HidePopup();
  EXPECT_FALSE(select->popup_is_visible());
  EXPECT_TRUE(KeyDown(select, 0x73));
  EXPECT_TRUE(select->popup_is_visible());
  // A rewrite of the same attribute value does not update the open popup; removing an option
  // does.
  popups_.calls.clear();
  Run("s.options[0].setAttribute('value', 'a');");
  runner_->RunUntilIdle();
  EXPECT_TRUE(popups_.calls.empty());
  Run("s.options[2].remove();");
  runner_->RunUntilIdle();
  ASSERT_FALSE(popups_.calls.empty());
  EXPECT_EQ(popups_.calls.back(), "update 2");
  // The choice made in the popup is the select's.
  select->PopupValueChanged(1);
  EXPECT_EQ(SelectedTexts(select), "Banana");
  // Not once the select is in a document its frame does not show.
  Run("var kept = s, other = document.implementation.createHTMLDocument('');"
      "other.body.appendChild(kept);");
  select->PopupValueChanged(0);
  EXPECT_EQ(SelectedTexts(select), "Banana");
  // Back in the shown document, choices reach it again.
  Run("document.body.appendChild(kept);");
  select->PopupValueChanged(0);
  EXPECT_EQ(SelectedTexts(select), "Apple");
}

// The items read (for the list and the type-ahead search) as the select's text-transform shows
// its text; group labels too.
TEST_F(SelectElementFrameTest, ItemTextsFollowTheSelectsTextTransform) {
  struct Case {
    const char* transform;
    const char* option;
    const char* group;
    const char* indented;  // the option inside the group
  } cases[] = {
      {"none", "apple pie", "nuts and FIGS", "    \u00dfo o'neil"},
      {"uppercase", "APPLE PIE", "NUTS AND FIGS", "    \u00dfO O'NEIL"},
      {"lowercase", "apple pie", "nuts and figs", "    \u00dfo o'neil"},
      // A word starts after anything but a letter, a digit or an apostrophe; a character whose
      // capital is longer (sharp s) stays.
      {"capitalize", "Apple Pie", "Nuts And FIGS", "    \u00dfo O'neil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transform);
    frame_ = nullptr;
    Show(std::string("<!doctype html><select id=s style='text-transform: ") + c.transform +
         "'><option>apple pie<optgroup label=' nuts  and  FIGS '><option>\u00dfo o'neil"
         "</optgroup></select>");
    SelectElement* select = Select("s");
    ASSERT_NE(select, nullptr);
    const std::vector<HtmlElement*>& items = select->ListItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(RefStringToUtf8(select->ItemText(*items[0])), c.option);
    EXPECT_EQ(RefStringToUtf8(select->ItemText(*items[1])), c.group);
    EXPECT_EQ(RefStringToUtf8(select->ItemText(*items[2])), c.indented);
  }
}

TEST_F(SelectElementFrameTest, AutoscrollDragsEndWithoutAChangeButClicksChange) {
  Show(
      "<!doctype html><select id=s multiple><option id=a>a<option id=b>b<option id=c>c"
      "</select>");
  SelectElement* select = Select("s");
  ASSERT_NE(select, nullptr);
  Element* a = frame_->document()->GetElementById(InternedString("a"));
  Element* c = frame_->document()->GetElementById(InternedString("c"));
  Run("var heard = []; s.addEventListener('change', () => heard.push('change'));"
      "s.addEventListener('input', () => heard.push('input'));");
  // A click: the change is told on the release.
  EXPECT_TRUE(Mouse(a, "mousedown", 1));
  EXPECT_EQ(Run("heard.join()"), "");
  Mouse(a, "mouseup", 0);
  EXPECT_EQ(Run("heard.join()"), "input,change");
  EXPECT_EQ(SelectedTexts(select), "a");
  // A drag with the button held extends the range; its release tells nothing.
  Run("heard = [];");
  EXPECT_TRUE(Mouse(a, "mousedown", 1));
  Mouse(c, "mousemove", 1);
  EXPECT_TRUE(select->autoscroll_in_progress());
  EXPECT_EQ(SelectedTexts(select), "a,b,c");
  Mouse(c, "mouseup", 0);
  EXPECT_FALSE(select->autoscroll_in_progress());
  EXPECT_EQ(Run("heard.join()"), "");
}

TEST_F(SelectElementFrameTest, ScrollRequestsCoalesceIntoOneTask) {
  Show("<!doctype html><select id=s size=2><option>a<option>b<option>c<option>d</select>");
  SelectElement* select = Select("s");
  ASSERT_NE(select, nullptr);
  runner_->RunUntilIdle();
  size_t before = runner_->PendingCount();
  select->ScrollToOption(select->Item(2));
  select->ScrollToOption(select->Item(3));
  // One task, which scrolls to the newest option.
  EXPECT_EQ(runner_->PendingCount(), before + 1);
  EXPECT_EQ(select->option_to_scroll_to(), select->Item(3));
  runner_->RunUntilIdle();
  EXPECT_EQ(select->option_to_scroll_to(), nullptr);
  // A request after the task ran posts a new one.
  select->ScrollToOption(select->Item(0));
  EXPECT_EQ(runner_->PendingCount(), before + 1);
}

// A select takes the focus as other form controls do, without a tabindex, in either mode, and
// not while it is disabled (by itself or by its field set) or has no box.
TEST_F(SelectElementFrameTest, ASelectTakesTheFocusWithoutATabIndexUnlessDisabled) {
  Show(
      "<!doctype html><select id=menu><option>a</select>"
      "<select id=list size=3><option>a<option>b</select>"
      "<select id=off disabled><option>a</select>"
      "<fieldset disabled><select id=inside><option>a</select></fieldset>"
      "<select id=hidden style='display:none'><option>a</select>");
  struct Case {
    const char* id;
    bool focused;
  };
  const Case cases[] = {
      {"menu", true}, {"list", true}, {"off", false}, {"inside", false}, {"hidden", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string id = c.id;
    EXPECT_EQ(Run("document.body.focus(); " + id + ".focus(); document.activeElement === " + id),
              c.focused ? "true" : "false");
  }
  // Tab order counts it as 0.
  EXPECT_EQ(Run("menu.tabIndex + ',' + list.tabIndex"), "0,0");
}

// Values set through the style attribute read back from the computed style each time they change,
// on a select (whose shadow tree shows its options through an insertion point) as on a div; the
// select's items and its label follow its text-transform.
TEST_F(SelectElementFrameTest, StyleAttributeChangesReadBackEveryTime) {
  struct Case {
    const char* property;  // as written in the attribute
    const char* member;    // as read from the computed style
    const char* first;
    const char* second;
  } cases[] = {
      {"text-transform", "textTransform", "uppercase", "lowercase"},
      {"color", "color", "rgb(255, 0, 0)", "rgb(0, 128, 0)"},
      {"letter-spacing", "letterSpacing", "2px", "3px"},
      {"visibility", "visibility", "hidden", "visible"},
      {"width", "width", "50px", "60px"},
  };
  for (const char* tag : {"div", "select"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tag) + " " + c.property);
      frame_ = nullptr;
      const std::string property = c.property;
      Show("<!doctype html><" + std::string(tag) + " id=s style='" + property + ": " + c.first +
           "'><option>apple</option><option>pear</option></" + tag + ">");
      const std::string read = std::string("getComputedStyle(s).") + c.member;
      auto set = [&](const char* value) {
        return Run("s.setAttribute('style', '" + property + ": " + value + "'); " + read);
      };
      EXPECT_EQ(Run(read), c.first);
      EXPECT_EQ(set(c.second), c.second);
      EXPECT_EQ(set(c.first), c.first);
      view_->RunFullLifecycle();
      EXPECT_EQ(set(c.second), c.second);
      view_->RunFullLifecycle();
      EXPECT_EQ(Run(read), c.second);
      // Through the declaration the attribute made, too.
      EXPECT_EQ(Run("s.style.setProperty('" + property + "', '" + c.first + "'); " + read),
                c.first);
    }
  }
  // The select's items and label show each new transform.
  frame_ = nullptr;
  Show("<!doctype html><select id=s style='text-transform: uppercase'><option>apple</select>");
  SelectElement* select = Select("s");
  ASSERT_NE(select, nullptr);
  for (const char* transform : {"lowercase", "uppercase", "lowercase", "capitalize"}) {
    SCOPED_TRACE(transform);
    Run(std::string("s.setAttribute('style', 'text-transform: ") + transform + "')");
    view_->RunFullLifecycle();
    const std::string expected = std::string(transform) == "uppercase"    ? "APPLE"
                                 : std::string(transform) == "capitalize" ? "Apple"
                                                                          : "apple";
    EXPECT_EQ(RefStringToUtf8(select->ItemText(*select->ListItems()[0])), expected);
    const ComputedStyle* label_style = select->menu_list_label()->CurrentComputedStyle();
    ASSERT_NE(label_style, nullptr);
    EXPECT_EQ(label_style->Bits(2, 21, 2), select->CurrentComputedStyle()->Bits(2, 21, 2));
  }
}

}  // namespace

}  // namespace engine
