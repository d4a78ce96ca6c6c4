// Form controls in a shown page: what their behaviours report reaches the frame's console; a
// disabled field set disables the controls inside it for the style sheets and the form lists
// them; reportValidity on a control without a box tells the console its name; :checked follows
// checkedness and option selectedness.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/validation_message_client.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class FormControlsFrameTest : public RenderedFrameTest {
 protected:
  InputElement* Input(const char* id) {
    return dynamic_cast<InputElement*>(frame_->document()->GetElementById(InternedString(id)));
  }
};

TEST_F(FormControlsFrameTest, AWarningOfATypeReachesTheFrameConsoleEscaped) {
  ShowPage("<!doctype html><input id=a>");
  InputElement* input = Input("a");
  ASSERT_NE(input, nullptr);
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"plain", "The value \"plain\" is not allowed here."},
      {"say \"hi\"", "The value \"say \\\"hi\\\"\" is not allowed here."},
      {"a\\b", "The value \"a\\\\b\" is not allowed here."},
      {"tab\there", "The value \"tab\\x09here\" is not allowed here."},
  };
  const auto& console = frame_->window()->console_messages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    size_t before = console.size();
    RefString value;
    MakeRefString(&value, c.value);
    input->behavior()->AddWarningToConsole("The value \"%s\" is not allowed here.", value);
    ASSERT_EQ(console.size(), before + 1);
    const ConsoleMessage& message = console.back();
    EXPECT_EQ(message.source, kConsoleSourceRendering);
    EXPECT_EQ(message.level, kConsoleLevelWarning);
    EXPECT_EQ(message.text, c.text);
    // Outside script and parsing the message is placed at the document, on no line.
    EXPECT_EQ(message.url, "https://a.example/");
  }
}

// A disabled field set disables its controls (outside its first legend): :disabled rules apply
// to them and not to the control in the legend, and the form still lists every control. Enabling
// the field set from script gives them their enabled style back.
TEST_F(FormControlsFrameTest, ADisabledFieldSetDisablesItsControlsForStyleAndTheFormListsThem) {
  ShowPage(
      "<!doctype html><style>input { width: 40px } input:disabled { width: 10px }"
      " input:enabled { height: 30px }</style>"
      "<form id=f><fieldset id=s disabled><legend><input id=l></legend>"
      "<input id=a><div><input id=b></div></fieldset><input id=c></form>");
  view_->RunFullLifecycle();
  const char kWidths[] =
      "['l', 'a', 'b', 'c'].map(id => { const s = getComputedStyle(document.getElementById(id));"
      " return id + ':' + s.width + '/' + s.height; }).join(' ')";
  EXPECT_EQ(Run(kWidths), "l:40px/30px a:10px/16px b:10px/16px c:40px/30px");
  EXPECT_EQ(Run("Array.from(document.getElementById('f').elements).map(e => e.id || "
                "e.localName).join(' ')"),
            "s l a b c");
  Run("document.getElementById('s').removeAttribute('disabled')");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run(kWidths), "l:40px/30px a:40px/30px b:40px/30px c:40px/30px");
}

// The grouping elements' interfaces: a field set's disabled, type and elements (its own
// controls, nested field sets included), a legend's form (its field set's), a data list's
// options.
TEST_F(FormControlsFrameTest, FieldSetLegendAndDataListInterfaces) {
  ShowPage(
      "<!doctype html><form id=f><fieldset id=s name=group><legend id=l>L</legend>"
      "<input id=a><fieldset id=t><input id=b></fieldset></fieldset><input id=c></form>"
      "<datalist id=d><option>one<option>two</datalist>");
  EXPECT_EQ(Run("const s = document.getElementById('s');"
                " [s instanceof HTMLFieldSetElement, s.type, s.name, s.form.id,"
                " Array.from(s.elements).map(e => e.id).join(' '), s.disabled].join()"),
            "true,fieldset,group,f,a t b,false");
  EXPECT_EQ(Run("s.disabled = true; [s.getAttribute('disabled'),"
                " document.getElementById('b').willValidate,"
                " document.getElementById('c').willValidate].join()"),
            ",false,true");
  EXPECT_EQ(Run("const l = document.getElementById('l');"
                " [l instanceof HTMLLegendElement, l.form.id].join()"),
            "true,f");
  EXPECT_EQ(Run("const d = document.getElementById('d');"
                " [d instanceof HTMLDataListElement, d.options.length,"
                " d.options[1].textContent].join()"),
            "true,2,two");
}

// A form's named properties: a control by name or id, a RadioNodeList for a shared name, and a
// renamed control under the name that found it before, until it leaves the form.
TEST_F(FormControlsFrameTest, AFormFindsItsControlsByPastNames) {
  ShowPage(
      "<!doctype html><form id=f><input name=pair><input name=pair></form><form id=g></form>"
      "<script>const a = document.createElement('input'); a.id = 'a'; a.name = 'first';"
      " document.getElementById('f').prepend(a);</script>");
  EXPECT_EQ(Run("const f = document.getElementById('f');"
                " [f.first.id, f.pair instanceof RadioNodeList, f.pair.length, f[0].id,"
                " f.elements === f.elements, f.nothing].join()"),
            "a,true,2,a,true,");
  EXPECT_EQ(Run("f.first.name = 'second'; [f.first.id, f.second.id].join()"), "a,a");
  EXPECT_EQ(Run("document.getElementById('g').appendChild(a);"
                " [typeof f.first, typeof f.second, f.elements.length].join()"),
            "undefined,undefined,2");
}

// A form a script connects after parsing asks for the page client's notice (on a later task); a
// form left out of the document does not.
TEST_F(FormControlsFrameTest, AConnectedFormAsksForThePageClientsNotice) {
  ShowPage("<!doctype html><p>text</p>");
  runner_->RunUntilIdle();
  Document* document = frame_->document();
  ASSERT_FALSE(document->page_client_notification_timer().IsActive());
  Run("const loose = document.createElement('form');"
      " loose.appendChild(document.createElement('div'));");
  EXPECT_FALSE(document->page_client_notification_timer().IsActive());
  Run("document.body.appendChild(loose);");
  EXPECT_TRUE(document->page_client_notification_timer().IsActive());
}

// The first control with the autofocus attribute takes the focus once the page is laid out; a
// sandbox without automatic features refuses it on the console.
TEST_F(FormControlsFrameTest, TheFirstAutofocusControlTakesTheFocus) {
  ShowPage("<!doctype html><input id=a><input id=b autofocus><input id=c autofocus>");
  view_->RunFullLifecycle();
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("document.activeElement.id"), "b");
}

// A page's bubble for validation messages, as a log: "show ID: MESSAGE" and "hide ID".
class RecordingValidationMessages final : public ValidationMessageClient {
 public:
  void ShowValidationMessage(Element& anchor, const RefString& message, ValidationTextDirection,
                             const RefString&, ValidationTextDirection) override {
    shown = &anchor;
    log.push_back("show " + Id(anchor) + ": " + RefStringToUtf8(message));
  }
  void HideValidationMessage(const Element& anchor) override {
    if (shown == &anchor) shown = nullptr;
    log.push_back("hide " + Id(anchor));
  }
  bool IsValidationMessageVisible(const Element& anchor) const override {
    return shown == &anchor;
  }
  static std::string Id(const Element& element) {
    return RefStringToUtf8(element.GetStoredAttribute(AttributeName("id")));
  }
  const Element* shown = nullptr;
  std::vector<std::string> log;
};

// reportValidity on an invalid control that can take the focus focuses it and shows its message;
// a value that makes it valid hides the message, as does the control losing the focus.
TEST_F(FormControlsFrameTest, ReportValidityShowsTheMessageAtTheFocusedControl) {
  RecordingValidationMessages messages;
  ValidationMessageClient* previous = SetValidationMessageClient(&messages);
  ShowPage("<!doctype html><input id=a required><input id=b>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("document.getElementById('a').reportValidity() + ' ' + document.activeElement.id"),
            "false a");
  ASSERT_EQ(messages.log.size(), 1u);
  EXPECT_EQ(messages.log[0].rfind("show a: ", 0), 0u) << messages.log[0];
  EXPECT_GT(messages.log[0].size(), std::string("show a: ").size());
  Run("document.getElementById('a').setCustomValidity('Not like this')");
  EXPECT_EQ(messages.log.back(), "show a: Not like this");
  Run("document.getElementById('b').focus()");
  EXPECT_EQ(messages.log.back(), "hide a");
  EXPECT_EQ(messages.shown, nullptr);
  SetValidationMessageClient(previous);
}

// Disabling a field set blurs the focused input inside it; so does a legend that takes the first
// place and leaves the focused input's legend second.
TEST_F(FormControlsFrameTest, DisablingAFieldSetBlursItsFocusedInput) {
  ShowPage(
      "<!doctype html><fieldset id=s><legend id=first><input id=a></legend><input id=b>"
      "</fieldset>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("document.getElementById('b').focus(); document.activeElement.id"), "b");
  EXPECT_EQ(Run("document.getElementById('s').setAttribute('disabled', ''); "
                "document.activeElement.localName"),
            "body");
  // The input of the first legend stays enabled and focusable.
  EXPECT_EQ(Run("document.getElementById('a').focus(); document.activeElement.id"), "a");
  EXPECT_EQ(Run("const s = document.getElementById('s');"
                " s.insertBefore(document.createElement('legend'), s.firstChild);"
                " document.activeElement.localName"),
            "body");
}

// :valid and :invalid follow the controls' validity (a form and a field set are invalid while a
// control in them is), :required and :optional the required attribute.
TEST_F(FormControlsFrameTest, ValidityAndRequiredPseudoClassesFollowTheControls) {
  ShowPage(
      "<!doctype html><style>:valid { width: 11px } :invalid { width: 22px }"
      " input:required { height: 5px } input:optional { height: 6px }"
      " form, fieldset { display: block }</style>"
      "<form id=f><fieldset id=s><input id=a required></fieldset><input id=b></form>");
  const char kSizes[] =
      "['f', 's', 'a', 'b'].map(id => { const s = getComputedStyle(document.getElementById(id));"
      " return id + ':' + s.width + (id == 'a' || id == 'b' ? '/' + s.height : ''); }).join(' ')";
  view_->RunFullLifecycle();
  EXPECT_EQ(Run(kSizes), "f:22px s:22px a:22px/5px b:11px/6px");
  Run("document.getElementById('a').value = 'filled'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run(kSizes), "f:11px s:11px a:11px/5px b:11px/6px");
  Run("document.getElementById('a').required = false; document.getElementById('b').required = true");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run(kSizes), "f:22px s:11px a:11px/6px b:22px/5px");
}

// A legend that cannot take the focus hands it to the first control of its field set; one that
// can (a tab index) takes it itself, and one outside any field set does nothing.
TEST_F(FormControlsFrameTest, ALegendHandsTheFocusToItsFieldSetsFirstControl) {
  ShowPage(
      "<!doctype html><fieldset><legend id=l>L</legend><div><input id=a></div><input id=b>"
      "</fieldset><legend id=loose>M</legend><fieldset><legend id=own tabindex=0>N</legend>"
      "<input id=c></fieldset>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("document.getElementById('l').focus(); document.activeElement.id"), "a");
  EXPECT_EQ(Run("document.getElementById('loose').focus(); document.activeElement.id"), "a");
  EXPECT_EQ(Run("document.getElementById('own').focus(); document.activeElement.id"), "own");
}

// reportValidity on an invalid control that has no box (display: none) fires one invalid event
// and reports the control by name on the console instead of showing a message.
TEST_F(FormControlsFrameTest, ReportValidityWithoutABoxFiresOneInvalidEventAndLogsTheName) {
  ShowPage(
      "<!doctype html><form><input id=a name=surname required style='display: none'></form>"
      "<script>var invalids = 0; document.getElementById('a').addEventListener('invalid',"
      " () => ++invalids);</script>");
  view_->RunFullLifecycle();
  const auto& console = frame_->window()->console_messages();
  size_t before = console.size();
  EXPECT_EQ(Run("document.getElementById('a').reportValidity() + ' ' + invalids"), "false 1");
  ASSERT_EQ(console.size(), before + 1);
  EXPECT_EQ(console.back().source, kConsoleSourceRendering);
  EXPECT_EQ(console.back().level, kConsoleLevelError);
  EXPECT_NE(console.back().text.find("'surname'"), std::string::npos) << console.back().text;
}

// :checked matches checked checkboxes and radio buttons and selected options, and follows a
// script's changes: the style computed before a change is recomputed after it.
TEST_F(FormControlsFrameTest, CheckedMatchesCheckedBoxesAndSelectedOptions) {
  ShowPage(
      "<!doctype html><style>input { width: 10px } input:checked { width: 31px }"
      "option:checked { color: rgb(0, 128, 0) }</style>"
      "<input id=c type=checkbox><input id=r1 type=radio name=g checked>"
      "<input id=r2 type=radio name=g><input id=t checked>"
      "<select id=s><option id=a>A<option id=b>B</select>");
  view_->RunFullLifecycle();
  const char* read =
      "[c, r1, r2, t].map((e) => getComputedStyle(e).width).join() + ' ' +"
      "[a, b].map((e) => getComputedStyle(e).color).join(' ')";
  EXPECT_EQ(Run(read), "10px,31px,10px,10px rgb(0, 128, 0) rgb(0, 0, 0)");
  Run("c.checked = true; r2.checked = true; s.selectedIndex = 1;");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run(read), "31px,10px,31px,10px rgb(0, 0, 0) rgb(0, 128, 0)");
  // A checked text field matches once it becomes a checkbox.
  Run("t.type = 'checkbox';");
  EXPECT_EQ(
      Run("getComputedStyle(t).width + ' ' + "
          "Array.prototype.map.call(document.querySelectorAll(':checked'), (e) => e.id).join()"),
      "31px c,r2,t,b");
}

}  // namespace
}  // namespace engine
