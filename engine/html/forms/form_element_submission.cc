// FormElement: validation, submission and reset.

#include <string>
#include <vector>

#include "engine/bindings/support/console_source_codes.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/content_security_policy.h"
#include "engine/html/elements/dialog_element.h"
#include "engine/html/forms/button_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/form_state_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/html_frame_hooks.h"

namespace engine {
namespace {

QualifiedName* FormNoValidateAttr() {
  static QualifiedName* const kName = AttributeName("formnovalidate");
  return kName;
}

// Restores a byte to the value it had when the scope began, on every way out.
class ByteRestorer {
 public:
  ByteRestorer(uint8_t* byte, uint8_t value) : byte_(byte), saved_(*byte) { *byte_ = value; }
  ~ByteRestorer() { *byte_ = saved_; }
  ByteRestorer(const ByteRestorer&) = delete;
  ByteRestorer& operator=(const ByteRestorer&) = delete;

 private:
  uint8_t* byte_;
  uint8_t saved_;
};

// The form controls of `form`'s listed elements, copied (events may change the list).
std::vector<FormControlElement*> ListedControls(FormElement& form) {
  std::vector<FormControlElement*> controls;
  for (Element* element : form.AssociatedElements()) {
    if (auto* control = dynamic_cast<FormControlElement*>(element)) controls.push_back(control);
  }
  return controls;
}

bool CanBeSubmitButton(const FormControlElement& control) {
  if (control.CanBeSuccessfulSubmitButton()) return true;
  if (auto* input = dynamic_cast<const InputElement*>(&control)) {
    const RefString& type = input->type_keyword().string();
    return type.EqualsCString("submit") || type.EqualsCString("image");
  }
  return false;
}

// Text fields (inputs whose type is a text field) block implicit submission when there are two.
bool BlocksImplicitSubmission(const FormControlElement& control) {
  auto* input = dynamic_cast<const InputElement*>(&control);
  return input != nullptr && input->behavior()->IsTextEntry();
}

// Whether `control` can take the focus now: connected, focusable, and focusable by its layout.
bool IsFocusableNow(FormControlElement& control) {
  return control.IsConnected() && control.CanReceiveFocus();
}

Event* CreateBubblingCancelableEvent(const InternedString& type) {
  Event* event = Event::CreateWithCurrentTime(type.string(), true, true);
  event->SetTrusted();
  return event;
}

// The javascript: URL's script: the text after the scheme, percent-decoded.
std::string JavaScriptUrlSource(const std::string& url) {
  std::string source;
  size_t colon = url.find(':');
  for (size_t i = colon == std::string::npos ? 0 : colon + 1; i < url.size(); ++i) {
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (url[i] == '%' && i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0) {
      source.push_back(static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2])));
      i += 2;
    } else {
      source.push_back(url[i]);
    }
  }
  return source;
}

}  // namespace

ControlStateBlocksSubmissionSwitch& ControlStateBlocksSubmissionSwitch::Current() {
  static ControlStateBlocksSubmissionSwitch kSwitch;
  return kSwitch;
}

void FormElement::AddConsoleMessage(int32_t source, int32_t level, const std::string& text) {
  Document* document = this->document();
  if (document == nullptr) return;
  ConsoleMessage message;
  message.source = source;
  message.level = level;
  message.text = text;
  document->AddConsoleMessage(std::move(message));
}

bool FormElement::RefusedBySandbox(const std::string& url) {
  Document* document = this->document();
  if (document == nullptr || !document->IsSandboxed(kSandboxForms)) return false;
  AddConsoleMessage(kConsoleSourceSecurity, kConsoleLevelError,
                    "The form was not sent to '" + url +
                        "': its frame is sandboxed without 'allow-forms'.");
  return true;
}

// Validation. -------------------------------------------------------------------------------------

bool FormElement::CheckInvalidControlsAndCollectUnhandled(
    std::vector<FormControlElement*>* unhandled, CheckValidityEventBehavior mode) {
  bool has_invalid = false;
  for (FormControlElement* control : ListedControls(*this)) {
    if (control->form_owner() != this) continue;
    if (control->CheckValidity(unhandled, mode)) continue;
    // Its invalid event may have moved it to another form.
    if (control->form_owner() != this) continue;
    has_invalid = true;
    if (unhandled == nullptr && mode == kCheckValidityDispatchNoEvent) return true;
  }
  return has_invalid;
}

bool FormElement::CheckValidity() {
  return !CheckInvalidControlsAndCollectUnhandled(nullptr, kCheckValidityDispatchInvalidEvent);
}

bool FormElement::IsValidForPseudoClass() {
  for (FormControlElement* control : ListedControls(*this)) {
    if (control->form_owner() == this && control->WillValidate() && !control->IsValidElement())
      return false;
  }
  return true;
}

bool FormElement::ReportValidity() {
  Document* document = this->document();
  if (document != nullptr) document->CountFeatureUse(kReportValidityFeature);
  // 2. Messages shown from an earlier report go.
  for (FormControlElement* control : ListedControls(*this)) {
    if (control->flags() & FormControlElement::kHasValidationMessageFlag)
      control->HideVisibleValidationMessage();
  }
  // 3. Nothing invalid: valid.
  std::vector<FormControlElement*> unhandled;
  if (!CheckInvalidControlsAndCollectUnhandled(&unhandled, kCheckValidityDispatchInvalidEvent))
    return true;
  if (document == nullptr) return false;
  document->CountFeatureUse(kReportValidityInvalidFeature);
  document->RunStyleUpdateForPendingSheets();
  document->UpdateStyleAndLayoutForNode(this);
  // 5-6. The first control that can take the focus shows its message; those that cannot are
  // named on the console.
  bool shown = false;
  for (FormControlElement* control : unhandled) {
    const bool focusable = IsFocusableNow(*control);
    if (focusable) {
      if (shown) continue;
      control->ShowValidationMessage();
      document->CountFeatureUse(kReportValidityShownFeature);
      shown = true;
      continue;
    }
    if (document->frame() != nullptr) (void)control->ReportInvalidity();
  }
  return false;
}

// Submission. -------------------------------------------------------------------------------------

void FormElement::SubmitImplicitly(Event* event, bool from_trigger) {
  int32_t blocking_fields = 0;
  for (FormControlElement* control : ListedControls(*this)) {
    if (CanBeSubmitButton(*control)) {
      if (control->IsDisabledFormControl()) {
        // From a trigger, a disabled first submit button blocks the submission.
        if (from_trigger) return;
        continue;
      }
      DispatchSimulatedClick(control, event, SimulatedClickEvents::kClickOnly,
                             SimulatedClickCreation::kFromUserAgent);
      return;
    }
    if (BlocksImplicitSubmission(*control)) ++blocking_fields;
  }
  if (from_trigger && blocking_fields == 1) PrepareForSubmission(event, nullptr);
}

void FormElement::PrepareForSubmission(Event* event, FormControlElement* submitter) {
  // 1. Only in a frame, and never while a submission or its submit event is under way.
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return;
  if (is_in_submission_ != 0 || in_submit_event_ != 0) return;
  // 2. A sandbox without forms refuses.
  if (RefusedBySandbox(RefStringToUtf8(Action()))) return;
  // 3. A control in a state that blocks submission.
  for (FormControlElement* control : ListedControls(*this)) {
    if ((control->flags() & kControlBlocksSubmissionFlag) == 0) continue;
    document->CountFeatureUse(kControlStateBlocksSubmissionFeature);
    if (!ControlStateBlocksSubmissionSwitch::Current().on) continue;
    AddConsoleMessage(kConsoleSourceSecurity, kConsoleLevelError,
                      "The form was not submitted: the control <" +
                          RefStringToUtf8(control->localName().string()) + " name='" +
                          RefStringToUtf8(FormControlName(*control)) +
                          "'> is in a state that blocks submission.");
    Event* error = Event::CreateWithCurrentTime(InternedString("error").string(), false, false);
    error->SetTrusted();
    DispatchEventOrQueue(this, error->CreateDispatchRecord());
    return;
  }
  // 4. Interactive validation, unless the form or the submitter skips it.
  const bool skip_validation =
      NoValidate() || (submitter != nullptr && submitter->HasAttribute(FormNoValidateAttr()));
  document->CountFeatureUse(kFormValidationFeature);
  if (!skip_validation && !ReportValidity()) return;
  // 5. The submit event; a submit() from its listeners becomes the planned navigation.
  bool cancelled = false;
  {
    ByteRestorer in_event(&in_submit_event_, 1);
    if (HtmlFrameHooks* hooks = GetHtmlFrameHooks()) hooks->WillSendSubmitEvent(*document);
    Event* submit = CreateBubblingCancelableEvent(GetFormStateNames().submit_event);
    DispatchEventOrQueue(this, submit->CreateDispatchRecord());
    cancelled = submit->DefaultPrevented();
  }
  // 6. Not cancelled: the submission itself.
  if (!cancelled) {
    planned_navigation_ = nullptr;
    Submit(event, submitter);
  }
  // 7. A listener's submit() of a cancelled event is carried out now.
  if (planned_navigation_ != nullptr) {
    ByteRestorer in_submission(&is_in_submission_, 1);
    FormSubmission* planned = planned_navigation_;
    planned_navigation_ = nullptr;
    ScheduleSubmissionNavigation(planned);
  }
}

void FormElement::Submit(Event* event, FormControlElement* submitter) {
  // 1-3. A frame, a connected form, and no submission under way.
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return;
  if (!IsConnected()) {
    AddConsoleMessage(kConsoleSourceScript, kConsoleLevelWarning,
                      "The form was not sent: it is not in the document.");
    return;
  }
  if (is_in_submission_ != 0) return;
  // 4. Events the submission causes are delivered when it ends.
  DeferredEventScope deferred;
  ByteRestorer in_submission(&is_in_submission_, 1);
  // 5. The submitter: the given one, else (for an event) the first successful submit button.
  FormControlElement* chosen = submitter;
  if (event != nullptr && chosen == nullptr) {
    for (FormControlElement* control : ListedControls(*this)) {
      if (CanBeSubmitButton(*control) && !control->IsDisabledFormControl()) {
        chosen = control;
        break;
      }
    }
  }
  // 6. The record.
  attributes_.UpdateFrom(*this);
  FormSubmission* submission = FormSubmission::Create(*this, attributes_, event, chosen);
  // 7. A dialog form closes its dialog with the submitter's value.
  if (submission->method() == kFormMethodDialog) {
    for (Node* node = parentNode(); node != nullptr; node = node->parentNode()) {
      if (IsDialogElement(*node)) {
        static_cast<DialogElement*>(node)->Close(submission->result());
        break;
      }
    }
    return;
  }
  // 8. During the submit event the submission waits for its end.
  if (in_submit_event_ != 0) {
    planned_navigation_ = submission;
    return;
  }
  ScheduleSubmissionNavigation(submission);
}

void FormElement::ScheduleSubmissionNavigation(FormSubmission* submission) {
  Document* document = this->document();
  if (submission == nullptr || document == nullptr) return;
  // 1. No action, no navigation.
  const runtime_base::ParsedUrl& url = submission->action();
  if (url.is_empty()) return;
  // 2. The sandbox.
  if (RefusedBySandbox(url.text())) return;
  // 3. The form-action directives of the document's policy.
  if (!IsSchemeExemptFromPolicy(url, -1)) {
    ContentSecurityPolicy* policy = ContentSecurityPolicy::For(*document);
    if (policy != nullptr &&
        !policy->CheckRequestWithoutIntegrity(kFetchForm, url, kNotRedirected, kReportViolations)) {
      return;
    }
  }
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  // 4. A javascript: URL runs in the form's frame, and goes nowhere.
  if (url.SchemeIs("javascript")) {
    if (hooks != nullptr) {
      std::string source = JavaScriptUrlSource(url.text());
      RefString text;
      MakeRefStringFromUtf8(&text, source.data(), source.size());
      (void)hooks->RunClassicScript(*document, text, document->url(), 0, 0);
    }
    return;
  }
  // 5-7. The frame finds the target and navigates it.
  document->CountFeatureUse(kFormSubmissionFeature);
  if (url.SchemeIs("http") && document->url().rfind("https:", 0) == 0)
    document->CountFeatureUse(kMixedContentFormSubmissionFeature);
  if (hooks == nullptr) return;
  FormSubmissionLoadRequest request;
  request.url = url.text();
  request.method = submission->method();
  request.body = submission->body();
  request.content_type = submission->content_type();
  request.target = submission->target();
  request.triggering_event = submission->event();
  hooks->NavigateForFormSubmission(*document, request);
}

void FormElement::RequestSubmit(FormControlElement* submitter) {
  PrepareForSubmission(nullptr, submitter);
}

// Reset. ------------------------------------------------------------------------------------------

void FormElement::Reset() {
  Document* document = this->document();
  if (HasStateBit(kResetInProgress) || document == nullptr || document->frame() == nullptr) return;
  SetStateBit(kResetInProgress);
  Event* reset = CreateBubblingCancelableEvent(GetFormStateNames().reset_event);
  DispatchEventOrQueue(this, reset->CreateDispatchRecord());
  if (!reset->DefaultPrevented()) {
    for (FormControlElement* control : ListedControls(*this)) {
      if (control->autofilled()) control->SetAutofilled(false);
      if (auto* select = dynamic_cast<SelectElement*>(control)) {
        select->Reset();
      } else {
        control->ResetImpl();
      }
    }
  }
  ClearStateBit(kResetInProgress);
}

}  // namespace engine
