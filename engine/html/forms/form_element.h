// FormElement: the HTML form element. It keeps the list of its listed elements (the form
// controls whose form owner it is, rebuilt in tree order on demand while the dirty bit is set),
// the past-names map that named access falls back on, the radio-button groups of the buttons it
// owns, and its state byte. Submit and reset events of nested forms stop at it while bubbling;
// when it finishes parsing, the document's form controller restores its controls' saved states.
//
//   engine::FormElement* form = engine::FormElement::Create(*document);
//   const std::vector<Element*>& controls = form->AssociatedElements();   // rebuilt if dirty
//   engine::FormNamedItem item = form->NamedItem(InternedString("colour"));
//
// Validation, submission and reset live in form_element_submission.cc: checkValidity and
// reportValidity walk a copy of the listed elements (their invalid events may change it); a
// submission validates (unless novalidate or formnovalidate), dispatches the submit event, builds
// a FormSubmission and asks the frame to navigate (or closes the dialog of a dialog form). The
// in-submission and in-submit-event bytes guard against re-entry and are restored on every path.
// Main thread only.

#ifndef ENGINE_HTML_FORMS_FORM_ELEMENT_H_
#define ENGINE_HTML_FORMS_FORM_ELEMENT_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/form_submission.h"

namespace engine {

class ImageElement;
class LiveListBase;
class RadioGroupRegistry;

// The past-names map: a name under which named access found an element of the form, in the order
// first found, with that element (null once it left the form).
using PastNamesMap = std::vector<std::pair<RefString, Element*>>;

// Counted when named access finds an element only through the past-names map.
inline constexpr uint16_t kFormPastNameFeature = 247;
// Counted when named access finds an image first, and (once) when such an image lies outside the
// form.
inline constexpr uint16_t kFormNamedImageFeature = 246;
inline constexpr uint16_t kFormNamedImageOutsideFeature = 1093;

// Features the submission and validation count.
inline constexpr uint16_t kFormSubmissionFeature = 442;
inline constexpr uint16_t kMixedContentFormSubmissionFeature = 441;
inline constexpr uint16_t kFormValidationFeature = 1291;
inline constexpr uint16_t kReportValidityFeature = 1292;
inline constexpr uint16_t kReportValidityInvalidFeature = 1293;
inline constexpr uint16_t kReportValidityShownFeature = 1294;
inline constexpr uint16_t kControlStateBlocksSubmissionFeature = 1767;

// The sandbox flag that forbids form submission.
inline constexpr uint32_t kSandboxForms = 0x08;

// The control flag whose controls block a submission while the switch below is on.
inline constexpr uint8_t kControlBlocksSubmissionFlag = 0x80;
// A process-wide switch: when on, a control carrying kControlBlocksSubmissionFlag stops the
// submission with an error event at the form.
struct ControlStateBlocksSubmissionSwitch {
  bool on = false;
  static ControlStateBlocksSubmissionSwitch& Current();
};

// What FormElement::NamedItem finds: nothing, one element, or a live list of several.
struct FormNamedItem {
  Element* element = nullptr;
  LiveListBase* list = nullptr;
  bool IsEmpty() const { return element == nullptr && list == nullptr; }
};

class FormElement : public HtmlElement, public StatefulForm {
 public:
  // Bits of the state byte.
  static constexpr uint8_t kAssociatedListDirty = 0x01;
  static constexpr uint8_t kImageListDirty = 0x02;
  static constexpr uint8_t kAssociatedByParser = 0x04;
  static constexpr uint8_t kAssociatedThroughFormAttribute = 0x08;
  static constexpr uint8_t kFinishedParsingChildren = 0x10;
  static constexpr uint8_t kResetInProgress = 0x20;
  static constexpr uint8_t kDemoted = 0x40;

  // HTMLFormElement (form_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static FormElement* Create(Document& document);
  explicit FormElement(Document* document);
  ~FormElement() override;
  void Trace(GcTracer* tracer) const override;

  uint8_t state() const { return state_; }
  bool HasStateBit(uint8_t bit) const { return (state_ & bit) != 0; }
  void SetStateBit(uint8_t bit) { state_ |= bit; }
  void ClearStateBit(uint8_t bit) { state_ &= static_cast<uint8_t>(~bit); }

  // The listed elements whose form owner this is, in tree order: rebuilt first while the list
  // is dirty. The walk starts after the form, or at its tree root when the parser associated a
  // control after the form finished parsing (so controls before the form count), or at its
  // scope's root while it is connected and a control names it by its form attribute.
  const std::vector<Element*>& AssociatedElements();
  // The list as last gathered; emptied (and marked dirty) whenever a control joins or leaves.
  const std::vector<Element*>& associated_controls() const { return associated_controls_; }
  void ClearAssociatedControls() { associated_controls_.clear(); }

  // The image elements whose form owner this is, in tree order: rebuilt first while the image
  // list is dirty, walking from the form (or from its tree root when the parser associated a
  // control after the form was complete).
  const std::vector<ImageElement*>& ImageElements();
  void ClearImageElements() { image_elements_.clear(); }

  // The form's controls collection (`elements`), the same object each time.
  LiveListBase* Elements();
  // The controls `elements` lists under `name` (ids, then names); when none does, the element
  // the past-names map keeps for it (counting kFormPastNameFeature). A found first element is
  // remembered under the name.
  void GetNamedElements(const InternedString& name, std::vector<Element*>* out);
  // One element, or the cached live list of the name for several (the images' list when the
  // first is an image); empty for no match.
  FormNamedItem NamedItem(const InternedString& name);

  // The past-names map: names under which named access found an element of the form.
  void AddToPastNamesMap(Element* element, const RefString& name);
  // Entries of `element` keep their names with a null element.
  void RemoveFromPastNamesMap(Element* element);
  Element* PastNameElement(const RefString& name) const;
  // The old names of these operations, as the form-association code calls them.
  void RememberPastName(const RefString& name, Element* element) {
    AddToPastNamesMap(element, name);
  }
  void ForgetPastName(Element* element) { RemoveFromPastNamesMap(element); }
  const PastNamesMap& past_names() const { return past_names_; }

  // The first listed control that can be the default button, else null; and the :default
  // invalidation of every such control.
  Element* DefaultButton();
  void InvalidateDefaultButtonStyle();

  // :invalid while a control it owns validates and is invalid, else :valid.
  int32_t ValidityPseudoClassState() const override;

  // False when the autocomplete attribute is "off" (any case).
  bool ShouldAutocomplete() const;
  RefString Action() const;

  // The groups of the radio buttons whose form owner this is: null until the first one joins,
  // then kept for the form's life.
  RadioGroupRegistry* radio_button_groups() const { return radio_button_groups_; }
  RadioGroupRegistry* EnsureRadioButtonGroups();

  bool NoValidate();

  // Validation (form_element_submission.cc). Walks a copy of the listed elements: each form
  // control owned by this form checks its validity with `mode` (kCheckValidityDispatchInvalidEvent
  // fires invalid events; controls whose event was not cancelled go to `unhandled`). True when a
  // control was invalid; without a list and with no events the first invalid control ends the walk.
  bool CheckInvalidControlsAndCollectUnhandled(std::vector<FormControlElement*>* unhandled,
                                               CheckValidityEventBehavior mode);
  // checkValidity: true when no control is invalid (invalid events fire).
  bool CheckValidity();
  // reportValidity: as CheckValidity; the first unhandled invalid control that can take the focus
  // shows its message, those that cannot are named on the console.
  bool ReportValidity();
  // False once a control owned by the form validates and is invalid.
  bool IsValidForPseudoClass();

  // Submission. Implicit submission (Enter in a text field): the first submit button is clicked;
  // from a trigger, a disabled first button blocks it, and without a button the form submits only
  // when exactly one field blocks implicit submission.
  void SubmitImplicitly(Event* event, bool from_trigger);
  // The submit algorithm: validation, the submit event, then Submit.
  void PrepareForSubmission(Event* event, FormControlElement* submitter);
  // Builds the submission and acts on it (script's submit() runs it with neither argument).
  void Submit(Event* event, FormControlElement* submitter);
  // The checks before navigating (empty action, sandbox, policy, javascript: URLs), then the
  // navigation of the target frame.
  void ScheduleSubmissionNavigation(FormSubmission* submission);
  // reset(): the reset event, then every control's reset unless it was cancelled.
  void Reset();
  // requestSubmit(submitter): as a click on the submitter (null: none).
  void RequestSubmit(FormControlElement* submitter);

  FormSubmissionAttributes& attributes() { return attributes_; }
  FormSubmission* planned_navigation() const { return planned_navigation_; }
  bool is_in_submission() const { return is_in_submission_ != 0; }
  bool is_in_submit_event() const { return in_submit_event_ != 0; }

  // Whether the form takes a layout box with `style`: never for display none or contents; a form
  // the parser demoted (opened inside a table) whose parent is a table part with its table-part
  // box takes one only when it is a table part itself, so that it adds no anonymous row or cell.
  bool NeedsLayoutBox(const ComputedStyle* style) const;

  Element* CreateBareClone() override;
  // Clones keep the demoted bit.
  void CopyNonAttributeState(Element* source) override;
  // Restores the saved states of its controls, then remembers it finished parsing.
  void FinishParsingChildren() override;
  // A connected form tells the activity log of the isolated world whose script inserted it (its
  // method and action), and of the script that changes its action.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  // Controls the parser associated outside the form's subtree look for their owner again when
  // they are no longer in its tree; the form's saved key goes.
  void RemovedFrom(ParentNode* insertion_point) override;
  void OnAttributeChanged(const AttributeChange& change) override;
  // A submit or reset event from a node inside the form (a nested form's) stops here while
  // bubbling; it passes while capturing.
  void HandleLocalEvents(Event* event) override;

  // StatefulForm.
  std::vector<StatefulFormControl*> AssociatedElements() const override;
  RefString ActionAttribute() const override { return Action(); }
  runtime_base::ParsedUrl ResolveUrl(const RefString& text) const override;

 private:
  // Collects the listed elements whose owner is this form, walking from `start`.
  void CollectAssociatedElements(Node* start, std::vector<Element*>* out) const;
  void CollectImageElements(Node* start, std::vector<ImageElement*>* out) const;
  Node* AssociatedElementsWalkStart() const;

  // Adds a console message of `source` and `level` with `text` to the document's console.
  void AddConsoleMessage(int32_t source, int32_t level, const std::string& text);
  // The sandboxed-form message with `url`; true when the document's sandbox forbids forms.
  bool RefusedBySandbox(const std::string& url);

  uint8_t state_ = 0;
  FormSubmissionAttributes attributes_;
  FormSubmission* planned_navigation_ = nullptr;
  uint8_t is_in_submission_ = 0;
  uint8_t in_submit_event_ = 0;
  std::vector<Element*> associated_controls_;
  std::vector<ImageElement*> image_elements_;
  PastNamesMap past_names_;
  RadioGroupRegistry* radio_button_groups_ = nullptr;
};

// The receiver of image elements' form-owner changes (installed with the form classes).
void FormImageOwnerChanged(Element& image, HtmlElement* old_form, HtmlElement* new_form,
                           bool by_parser);

// Whether `node` is an HTML form element.
bool IsFormElement(const Node* node);

// The nearest ancestor of `element` that is an HTML form element, stopping at the root of its
// tree scope; null when there is none.
FormElement* FindFormAncestor(const Element& element);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_ELEMENT_H_
