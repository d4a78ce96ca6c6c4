/*
 * Turns activation and key events on a button element into form submission, form reset or a
 * simulated click. Attribute changes reduce the type attribute to a number, and the event handler,
 * the form-data step and the default-button test branch on that number instead of reading the
 * attribute again. The keyboard branch does not touch the form itself: it dispatches a click,
 * while submit and reset hang on the activation event. Whatever the handler does not consume goes
 * on to the form-control base class. The button and label factories are registered here too, by
 * one install function that the embedder of these classes has to call.
 */
#include "engine/html/forms/button_element.h"

#include <string>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/ascii_case.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/label_element.h"
#include "runtime_base/markup/html_element_factory.h"

namespace engine {
namespace {

struct ButtonNames {
  QualifiedName* button_tag = HtmlTagName("button");
  QualifiedName* formmethod_attr = AttributeName("formmethod");
  InternedString submit{"submit"};
  InternedString reset{"reset"};
  InternedString button{"button"};
  InternedString keydown{"keydown"};
  InternedString keyup{"keyup"};
};

// Built on the first call and never deleted, so the names survive until the process ends; Type()
// returns references obtained from this object.
const ButtonNames& Names() {
  static const ButtonNames* const kNames = new ButtonNames();
  return *kNames;
}

// Compares the address of the type record, so it is an exact match: an event class with a record
// of its own would not count. DefaultEventHandler relies on this test before its static_cast.
bool IsKeyboard(const Event& event) {
  return event.GetWrapperTypeRecord() == &KeyboardEvent::kWrapperTypeRecord;
}

// The character a keypress carries (its charCode); 0 for other key events and for events made by
// script.
int32_t CharCodeOf(const KeyboardEvent& event) {
  // The record's kind is tested before its text is read, and one element of the text is enough for
  // the two characters the handler looks for.
  const runtime_base::KeyEventRecord* native = event.native_event();
  if (native == nullptr || native->header.kind != runtime_base::kInputCharacter) return 0;
  return native->text[0];
}

// The document arrives as an untyped pointer and the cast checks nothing, so the caller must pass
// a Document. The other two arguments belong to the factory signature and are ignored.
void* MakeButtonElement(void*, void* document, int32_t) {
  return ButtonElement::Create(*static_cast<Document*>(document));
}

void* MakeLabelElement(void*, void* document, int32_t) {
  return LabelElement::Create(*static_cast<Document*>(document));
}

void Register(const char16_t* tag, runtime_base::HtmlElementFactoryFunction factory) {
  // The length is counted in UTF-16 units without the terminator: 6 for u"button".
  runtime_base::MarkupName name = runtime_base::InternMarkupName(
      tag, static_cast<uint32_t>(std::char_traits<char16_t>::length(tag)));
  runtime_base::RegisterHtmlElementFactory(name, factory);
}

}  // namespace

ButtonElement* ButtonElement::Create(Document& document) {
  return MakeNode<ButtonElement>(&document);
}

ButtonElement::ButtonElement(Document* document)
    : FormControlElement(Names().button_tag, document) {}

const RefString& ButtonElement::Type() const {
  switch (type_) {
    case kButtonTypeReset:
      return Names().reset.string();
    case kButtonTypeButton:
      return Names().button.string();
    // Submit is also the initial value of type_, so a button that never had a type attribute
    // reports "submit".
    default:
      return Names().submit.string();
  }
}

void ButtonElement::OnAttributeChanged(const AttributeChange& change) {
  const FormNames& names = GetFormNames();
  // A type change is dealt with completely in this branch and does not reach the base class; the
  // other attributes do. For example "RESET" gives kButtonTypeReset, and a removed attribute leads
  // back to submit.
  if (change.name == names.type_attr) {
    // Any other value, and none, is a submit button.
    if (!change.new_value.IsNull() && EqualsIgnoringAsciiCase(change.new_value, "reset")) {
      type_ = kButtonTypeReset;
    } else if (!change.new_value.IsNull() && EqualsIgnoringAsciiCase(change.new_value, "button")) {
      type_ = kButtonTypeButton;
    } else {
      type_ = kButtonTypeSubmit;
    }
    // type_ must hold its new value by now, because CanBeDefaultButton() and
    // IsDefaultButtonForForm() answer from it when the form looks for its default button again.
    SetNeedsWillValidateCheck();
    if (form_owner() != nullptr && IsConnected()) form_owner()->InvalidateDefaultButtonStyle();
    return;
  }
  // Unlike type, formaction is only reported here and then still handed to the base class.
  if (change.name == names.formaction_attr) ReportToWorldActivityLog("button", change);
  FormControlElement::OnAttributeChanged(change);
}

void ButtonElement::DefaultEventHandler(Event* event) {
  const ButtonNames& names = Names();
  const InternedString& type = event->interned_type();
  // 1. Activation of an enabled submit or reset button with a form owner submits the form with
  // this button as the submitter, or resets it.
  if (type == GetEventTypeNames().dom_activate && !IsDisabledFormControl()) {
    FormElement* form = form_owner();
    if (form != nullptr && type_ == kButtonTypeSubmit) {
      form->PrepareForSubmission(event, this);
      event->SetFlag(kEventDefaultHandled);
      return;
    }
    if (form != nullptr && type_ == kButtonTypeReset) {
      form->Reset();
      event->SetFlag(kEventDefaultHandled);
      return;
    }
  }
  // 2. Space presses the button and clicks it on release; Enter clicks it at once.
  if (IsKeyboard(*event)) {
    auto* key = static_cast<KeyboardEvent*>(event);
    if (type == names.keydown && key->key() == " ") {
      // The keydown is not marked as handled, though returning here keeps it from the base class.
      // The active state set now is what the keyup step checks before it clicks.
      SetActive(true);
      return;
    }
    if (type == GetFormNames().keypress_event) {
      // Keypress is matched by character code, keydown and keyup by key(). A keypress made by
      // script has code 0, so it matches neither character and falls through to the base class.
      int32_t code = CharCodeOf(*key);
      if (code == '\r') {
        DispatchSimulatedClick(this, event, SimulatedClickEvents::kClickOnly,
                               SimulatedClickCreation::kFromUserAgent);
        event->SetFlag(kEventDefaultHandled);
        return;
      }
      if (code == ' ') {
        // Space's keypress is consumed without a click, since its click belongs to keyup;
        // otherwise it would go on to the base class's own keypress handling.
        event->SetFlag(kEventDefaultHandled);
        return;
      }
    }
    if (type == names.keyup && key->key() == " ") {
      // If the active state was lost between keydown and keyup, no click follows, yet the keyup
      // still counts as handled.
      if (IsActive()) {
        DispatchSimulatedClick(this, event, SimulatedClickEvents::kClickOnly,
                               SimulatedClickCreation::kFromUserAgent);
      }
      event->SetFlag(kEventDefaultHandled);
      return;
    }
  }
  // 3-4. Keypress activation and the handling by type.
  FormControlElement::DefaultEventHandler(event);
}

bool ButtonElement::WillRespondToMouseClickEvents() const {
  if (!IsDisabledFormControl() && form_owner() != nullptr &&
      (type_ == kButtonTypeSubmit || type_ == kButtonTypeReset)) {
    return true;
  }
  return FormControlElement::WillRespondToMouseClickEvents();
}

void ButtonElement::AppendToFormData(FormData* form_data) const {
  // The flag is set from outside through SetActivatedSubmit(), so among several submit buttons
  // only a flagged one adds its entry. A flagged button with name "go" and value "1" adds go=1;
  // the same button unflagged adds nothing.
  if (type_ != kButtonTypeSubmit || !activated_submit_) return;
  RefString name = GetStoredAttribute(GetFormNames().name_attr);
  if (name.IsEmpty()) return;
  form_data->AppendString(name, ValueAttribute());
}

bool ButtonElement::IsDefaultButtonForForm() const {
  FormElement* form = form_owner();
  return type_ == kButtonTypeSubmit && form != nullptr && form->DefaultButton() == this;
}

int32_t ButtonElement::InsertedInto(ParentNode* insertion_point) {
  // The base class's insertion steps come first, and their result is returned unchanged after the
  // report.
  int32_t result = FormControlElement::InsertedInto(insertion_point);
  ReportToActivityLogWithThreeAttributes(GetFormNames().type_attr, Names().formmethod_attr,
                                         GetFormNames().formaction_attr);
  return result;
}

bool ButtonElement::IsUrlAttribute(const QualifiedName* name) const {
  return name == GetFormNames().formaction_attr;
}

void InstallButtonAndLabelElementClasses() {
  Register(u"button", &MakeButtonElement);
  Register(u"label", &MakeLabelElement);
}

}  // namespace engine
