/*
 * Carries the state that form controls share: whether a control is disabled, whether it takes part
 * in validation, whether it is valid, and whether its validation message may be showing. Attribute
 * changes and tree moves drop or recompute cached answers, then schedule invalidation of the
 * matching pseudo-classes on the control, its form owner and the field sets above it. Willingness
 * to validate rests on the disabled, read-only and data list answers, and validity rests on
 * willingness, so a change travels in that order through SetNeedsWillValidateCheck and
 * MarkValidityDirty to IsValidElement, which computes on demand. The caches are filled from const
 * methods, so a plain query can write state. The free functions at the top serve the ancestor
 * walks and the pseudo-class scheduling.
 */
#include "engine/html/forms/form_control_element.h"

#include <typeinfo>
#include <utility>

#include "engine/css/rules/invalidation_features.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/field_set_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/form_state_names.h"
#include "engine/html/forms/validation_message_client.h"

namespace engine {
namespace {

// The lifecycle state in which scheduling of pseudo-class invalidations is skipped.
inline constexpr int32_t kStyleRecalcState = 3;
// The paint-invalidation reason of a control whose look follows its state.
inline constexpr uint32_t kControlStatePaintReason = 18;
// Focus types of the focus controller: by a mouse press, and by the page itself.
inline constexpr int32_t kFocusTypeMouse = 7;
inline constexpr int32_t kFocusTypePage = 8;

// Presence is a matter of null, not of emptiness: disabled="" gives an empty, non-null value and
// so counts as present.
bool AttributePresent(const Element& element, QualifiedName* name) {
  return !element.GetStoredAttribute(name).IsNull();
}

// True when the attribute was added or removed. Going from null to "" is a change of presence;
// going from "a" to "b" is not.
bool PresenceChanged(const AttributeChange& change) {
  return change.old_value.IsNull() != change.new_value.IsNull();
}

// Accepts null and non-element nodes, so the ancestor walks can pass whatever parentNode() gives.
// The HTML check keeps an element of another namespace with the same local name from matching,
// which the casts to HtmlElement after it rely on.
bool IsHtmlElementWithTag(const Node* node, QualifiedName* tag) {
  if (node == nullptr || !node->IsElementNode()) return false;
  const auto& element = static_cast<const Element&>(*node);
  return element.IsHtmlElement() && element.HasHtmlTagName(tag->local_name());
}

void CountFeature(const Element& element, uint16_t feature) {
  if (Document* document = element.document()) document->CountFeatureUse(feature);
}

// The console text naming a control that reportValidity could not show a message for.
std::string UnfocusableControlText(const RefString& name) {
  std::string text = "An invalid form control with name='";
  text += RefStringToUtf8(name);
  text += "' is not focusable.";
  return text;
}

// The direction of the first strong character of `text`: right to left for Hebrew and Arabic
// letters, left to right for other letters and for a text without any.
ValidationTextDirection DirectionOfFirstStrongCharacter(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t unit = text[i];
    if ((unit >= 0x0590 && unit <= 0x08FF) || (unit >= 0xFB1D && unit <= 0xFDFF) ||
        (unit >= 0xFE70 && unit <= 0xFEFF)) {
      return ValidationTextDirection::kRightToLeft;
    }
    if ((unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || unit >= 0x00C0) {
      return ValidationTextDirection::kLeftToRight;
    }
  }
  return ValidationTextDirection::kLeftToRight;
}

}  // namespace

// Does nothing for an element without a document or while the document is recalculating style, so
// callers need not check either.
void SchedulePseudoStateInvalidation(Element& element, int32_t pseudo_id) {
  Document* document = element.document();
  if (document == nullptr || document->lifecycle_state() == kStyleRecalcState) return;
  DomServices::Current().style->ScheduleInvalidationForPseudoState(*document, pseudo_id, element);
}

// A missing name attribute comes back as an empty string, never as null, so the result can go
// straight into text.
RefString FormControlName(Element& element) {
  RefString name = element.GetStoredAttribute(GetFormNames().name_attr);
  if (name.IsNull()) MakeRefString(&name, "");
  return name;
}

bool IsFormControlElement(const Node* node) {
  return dynamic_cast<const FormControlElement*>(node) != nullptr;
}

// The search starts at the parent, so a field set passed in is never its own answer; loops that
// climb by feeding the result back in depend on this to advance. The node must not be null.
HtmlElement* NearestFieldSetAncestor(const Node* node) {
  for (Node* parent = node->parentNode(); parent != nullptr; parent = parent->parentNode()) {
    if (IsHtmlElementWithTag(parent, GetFormStateNames().fieldset_tag))
      return static_cast<HtmlElement*>(parent);
  }
  return nullptr;
}

HtmlElement* NearestDataListAncestor(const Node* node) {
  for (Node* parent = node->parentNode(); parent != nullptr; parent = parent->parentNode()) {
    if (IsHtmlElementWithTag(parent, GetFormStateNames().datalist_tag))
      return static_cast<HtmlElement*>(parent);
  }
  return nullptr;
}

FormControlElement* NearestFormControlAncestor(const Node* node) {
  for (Node* parent = node->parentNode(); parent != nullptr; parent = parent->parentNode()) {
    if (auto* control = dynamic_cast<FormControlElement*>(parent)) return control;
  }
  return nullptr;
}

FormControlElement::FormControlElement(QualifiedName* tag, Document* document)
    : HtmlElement(tag, document) {}

void FormControlElement::Trace(GcTracer* tracer) const {
  TraceFormOwnerRecord(tracer);
  HtmlElement::Trace(tracer);
}

// Attributes. -------------------------------------------------------------------------------------

RefString FormControlElement::FormAction() const {
  Document* document = this->document();
  RefString action = GetStoredAttribute(GetFormNames().formaction_attr);
  RefString text;
  // With no document there is no base to resolve against, so the attribute is returned as written,
  // or a null string when it is missing.
  if (document == nullptr) return action.IsNull() ? text : action;
  // Missing and empty attributes are treated alike: both give the document's own URL. Anything
  // else is stripped of surrounding markup spaces and resolved against the document.
  if (action.IsEmpty()) {
    MakeRefStringFromUtf8(&text, document->url().data(), document->url().size());
    return text;
  }
  std::string resolved = document->ResolveUrl(StripMarkupSpaces(action)).text();
  MakeRefStringFromUtf8(&text, resolved.data(), resolved.size());
  return text;
}

RefString FormControlElement::ValueAttribute() const {
  return GetStoredAttribute(GetFormNames().value_attr);
}

// Leaves early when the control has no layout node or its style has no appearance, since the look
// then does not follow the control's state and needs no repaint here.
void FormControlElement::InvalidateAppearance() const {
  LayoutNode* layout_node = GetLayoutNode();
  if (layout_node == nullptr) return;
  DomServices& services = DomServices::Current();
  if (!services.style->StyleHasAppearance(services.layout->StyleOfLayoutNode(layout_node))) return;
  services.layout->RequestFullPaintInvalidation(layout_node, kControlStatePaintReason);
}

// Each branch runs the base class handler first and then its own reaction. For readonly, required
// and disabled the reaction depends on presence, so rewriting disabled="" as disabled="disabled"
// schedules nothing, while the feature counts for form, required and autofocus are taken on each
// change.
void FormControlElement::OnAttributeChanged(const AttributeChange& change) {
  const FormNames& names = GetFormNames();
  if (change.name == names.form_attr) {
    HtmlElement::OnAttributeChanged(change);
    RecomputeFormOwner();
    RefreshFormIdObserver();
    CountFeature(*this, kFormAttributeFeature);
    return;
  }
  if (change.name == names.readonly_attr) {
    HtmlElement::OnAttributeChanged(change);
    if (!PresenceChanged(change)) return;
    SetNeedsWillValidateCheck();
    SchedulePseudoStateInvalidation(*this, kReadOnlyPseudoState);
    SchedulePseudoStateInvalidation(*this, kReadWritePseudoState);
    InvalidateAppearance();
    return;
  }
  if (change.name == names.required_attr) {
    HtmlElement::OnAttributeChanged(change);
    if (PresenceChanged(change)) RequiredAttributeChanged();
    CountFeature(*this, kRequiredAttributeFeature);
    return;
  }
  if (change.name == GetFormStateNames().autofocus_attr) {
    HtmlElement::OnAttributeChanged(change);
    CountFeature(*this, kAutofocusAttributeFeature);
    return;
  }
  HtmlElement::OnAttributeChanged(change);
  if (change.name != names.disabled_attr || !PresenceChanged(change)) return;
  DisabledAttributeChanged();
  // A control disabled by a script's direct change gives up the focus.
  if (change.reason != kAttributeSetDirectly || !IsDisabledFormControl()) return;
  // The focus is compared within the control's own scope, so a control that is in no scope, or is
  // not the adjusted focused element there, is left alone.
  if (scope() != nullptr && scope()->AdjustedFocusedElement() == this) Blur();
}

// States. -----------------------------------------------------------------------------------------

bool FormControlElement::IsDisabledFormControl() const {
  // The control's own attribute settles the question without touching the cached ancestor state.
  // That state covers ancestors alone, so it stays usable when the attribute is later removed.
  if (AttributePresent(*this, GetFormNames().disabled_attr)) return true;
  if (ancestor_disabled_state_ == kAncestorStateUnknown) UpdateAncestorDisabledState();
  return ancestor_disabled_state_ == kDisabledByAncestor;
}

// Walks up the tree, overwriting both findings as it climbs so that the highest ones remain, and
// stores the result with them. Take a disabled field set with two legend children: a control in
// the first legend finds that legend equal to FirstLegendChild and is not disabled, whereas a
// control in the second, or in no legend, is.
void FormControlElement::UpdateAncestorDisabledState() const {
  // The highest disabled field set above, and the highest legend above: the control stays
  // enabled when that legend is the field set's first legend child.
  const Element* disabled_field_set = nullptr;
  const Element* highest_legend = nullptr;
  const FormStateNames& names = GetFormStateNames();
  // Without any field set carrying the disabled attribute none above is disabled, and the walk
  // is spared (the controls below then do not take this one's findings, which lack the legend).
  Node* start = AnyFieldSetCarriesDisabled() ? parentNode() : nullptr;
  for (Node* node = start; node != nullptr; node = node->parentNode()) {
    if (IsHtmlElementWithTag(node, names.legend_tag)) {
      highest_legend = static_cast<Element*>(node);
    } else if (IsHtmlElementWithTag(node, names.fieldset_tag) && node->IsDisabledFormControl()) {
      disabled_field_set = static_cast<Element*>(node);
    }
    // A control above whose own state is known met every ancestor above it: the highest ones
    // it found are the highest ones here (every move, and every change of a field set's
    // disabled state or first legend, makes the controls below find theirs again).
    if (const auto* control = dynamic_cast<const FormControlElement*>(node);
        control != nullptr && control->ancestor_disabled_state_ != kAncestorStateUnknown &&
        control->ancestors_walked_for_disabled_state_) {
      // Null findings of the control above must not erase what was found below it. If this control
      // sits in a legend beneath that control and no legend lies higher, the legend already
      // recorded is still the highest.
      if (control->highest_disabled_field_set_above_ != nullptr)
        disabled_field_set = control->highest_disabled_field_set_above_;
      if (control->highest_legend_above_ != nullptr)
        highest_legend = control->highest_legend_above_;
      break;
    }
  }
  highest_disabled_field_set_above_ = disabled_field_set;
  highest_legend_above_ = highest_legend;
  // False when the walk was skipped, which makes controls below climb past this one instead of
  // adopting empty findings.
  ancestors_walked_for_disabled_state_ = start != nullptr;
  bool disabled =
      disabled_field_set != nullptr &&
      (highest_legend == nullptr || FirstLegendChild(*disabled_field_set) != highest_legend);
  ancestor_disabled_state_ = disabled ? kDisabledByAncestor : kNotDisabledByAncestor;
}

// The cached state is dropped before the recheck, so that a disabled query made during it walks
// the ancestors again rather than reading the old answer.
void FormControlElement::AncestorDisabledStateWasChanged() {
  ancestor_disabled_state_ = kAncestorStateUnknown;
  DisabledAttributeChanged();
}

// The disabled state feeds into willingness to validate, so that is rechecked along with the
// :disabled and :enabled styles and the painted look.
void FormControlElement::DisabledAttributeChanged() {
  SetNeedsWillValidateCheck();
  SchedulePseudoStateInvalidation(*this, kDisabledPseudoState);
  SchedulePseudoStateInvalidation(*this, kEnabledPseudoState);
  InvalidateAppearance();
}

// Being required can change validity but not whether the control validates at all, so the validity
// is marked dirty without a willingness check.
void FormControlElement::RequiredAttributeChanged() {
  MarkValidityDirty();
  SchedulePseudoStateInvalidation(*this, kRequiredPseudoState);
  SchedulePseudoStateInvalidation(*this, kOptionalPseudoState);
}

// Asks the form for its default button, so at most one control of a form matches through this
// method.
bool FormControlElement::MatchesDefaultPseudoClass() const {
  if (!CanBeDefaultButton()) return false;
  FormElement* form = form_owner();
  return form != nullptr && form->DefaultButton() == this;
}

bool FormControlElement::IsReadOnly() const {
  return AttributePresent(*this, GetFormNames().readonly_attr);
}

bool FormControlElement::IsRequired() const {
  return AttributePresent(*this, GetFormNames().required_attr);
}

bool FormControlElement::IsAutofocusable() const {
  return SupportsAutofocus() && AttributePresent(*this, GetFormStateNames().autofocus_attr);
}

void FormControlElement::SetAutofilled(bool autofilled) {
  if (this->autofilled() == autofilled) return;
  SetControlFlag(kAutofilledFlag, autofilled);
  SchedulePseudoStateInvalidation(*this, kAutofillPseudoState);
}

// Validity. ---------------------------------------------------------------------------------------

bool FormControlElement::IsOutsideDataList() const {
  if (data_list_ancestor_state_ == kAncestorStateUnknown) {
    // The walk up stops at a data list, or at a control above that knows its own answer (every
    // move makes the controls it moves find theirs again, top down).
    int32_t state = kNotInsideDataList;
    // When no data list may exist the walk is skipped and the loop falls through with the initial
    // state, which is cached as not inside a data list.
    const Node* node = AnyDataListMayExist() ? parentNode() : nullptr;
    for (; node != nullptr; node = node->parentNode()) {
      if (IsHtmlElementWithTag(node, GetFormStateNames().datalist_tag)) {
        state = kInsideDataList;
        break;
      }
      if (const auto* control = dynamic_cast<const FormControlElement*>(node);
          control != nullptr && control->data_list_ancestor_state_ != kAncestorStateUnknown) {
        state = control->data_list_ancestor_state_;
        break;
      }
    }
    data_list_ancestor_state_ = state;
  }
  return data_list_ancestor_state_ == kNotInsideDataList;
}

bool FormControlElement::RecalcWillValidate() const {
  return IsOutsideDataList() && !IsDisabledOrReadOnly();
}

// Recomputes when willingness was never computed or when the data list answer has been reset,
// because the stored flag was derived from that answer. Otherwise the stored flag is returned as
// it is.
bool FormControlElement::WillValidate() const {
  if ((flags_ & kWillValidateComputedFlag) == 0 ||
      data_list_ancestor_state_ == kAncestorStateUnknown) {
    SetNeedsWillValidateCheck();
  }
  return (flags_ & kWillValidateFlag) != 0;
}

// Computes the new answer at once rather than deferring it. The first call goes through to the end
// even when the answer is false, since the computed flag is still clear; later calls stop here
// unless the answer has flipped.
void FormControlElement::SetNeedsWillValidateCheck() const {
  bool will_validate = RecalcWillValidate();
  if ((flags_ & kWillValidateComputedFlag) != 0 &&
      ((flags_ & kWillValidateFlag) != 0) == will_validate) {
    return;
  }
  // Both flags are stored before MarkValidityDirty runs, because that can update a visible
  // message, which asks WillValidate again. With the flags in place that inner call returns at
  // once instead of coming back here.
  SetControlFlag(kWillValidateComputedFlag, true);
  SetControlFlag(kWillValidateFlag, will_validate);
  // Cleared so that marking the validity dirty always invalidates the pseudo-classes.
  SetControlFlag(kValidityDirtyFlag, false);
  MarkValidityDirty();
  if (!will_validate && (flags_ & kHasValidationMessageFlag) != 0) HideVisibleValidationMessage();
}

// Const because validity is cached state that const queries may refresh.
void FormControlElement::MarkValidityDirty() const {
  auto* self = const_cast<FormControlElement*>(this);
  // While the flag stays set, further calls skip the scheduling, so several changes between two
  // reads of the validity cost one round of invalidation for the control, its form and its field
  // sets.
  if ((flags_ & kValidityDirtyFlag) == 0) {
    SetControlFlag(kValidityDirtyFlag, true);
    FormOwnerSetNeedsValidityCheck();
    // A control that roots its tree has no field sets above it.
    FieldSetAncestorsSetNeedsValidityCheck(parentNode());
    SchedulePseudoStateInvalidation(*self, kValidPseudoState);
    SchedulePseudoStateInvalidation(*self, kInvalidPseudoState);
  }
  // The message may have changed even when the validity did not.
  if (IsValidationMessageVisible()) UpdateVisibleValidationMessage();
}

// Reads and clears the flag in one step: after a change the first call returns true and a second
// one straight after it returns false.
bool FormControlElement::TakeValidityDirty() {
  bool dirty = validity_dirty();
  SetControlFlag(kValidityDirtyFlag, false);
  return dirty;
}

// Evaluates lazily: only a dirty flag leads to recomputation, and other calls return the stored
// result. A control that does not validate counts as valid, and for it Valid() is not called.
bool FormControlElement::IsValidElement() const {
  if ((flags_ & kValidityDirtyFlag) != 0) {
    SetControlFlag(kIsValidFlag, !WillValidate() || Valid());
    SetControlFlag(kValidityDirtyFlag, false);
  }
  return (flags_ & kIsValidFlag) != 0;
}

// A control that does not validate matches neither :valid nor :invalid, even though IsValidElement
// returns true for it. That is why WillValidate is asked first.
int32_t FormControlElement::ValidityPseudoClassState() const {
  if (!WillValidate()) return kNoValidityPseudoClass;
  return IsValidElement() ? kValidPseudoClass : kInvalidPseudoClass;
}

void FormControlElement::SetCustomValidationMessage(const RefString& message) {
  SetCustomValidity(message);
  MarkValidityDirty();
}

// Returns true for a valid or non-validating control. For an invalid one it returns false whatever
// the event listeners do, so a listener that corrects the value does not alter this call's result.
// The unhandled list may be null.
bool FormControlElement::CheckValidity(std::vector<FormControlElement*>* unhandled,
                                       CheckValidityEventBehavior behavior) {
  if (!WillValidate() || IsValidElement()) return true;
  if (behavior != kCheckValidityDispatchInvalidEvent) return false;
  Document* original_document = document();
  Event* event = Event::CreateCancelableNonBubbling(GetFormStateNames().invalid_event.string());
  DispatchResult result = DispatchTrustedEvent(event);
  // Listeners of the invalid event can run script that removes the control or moves it to another
  // document. The control is listed as unhandled only if the event was not canceled and it is
  // still connected in the document it started in.
  if (result == kDispatchNotCanceled && unhandled != nullptr && IsConnected() &&
      document() == original_document) {
    unhandled->push_back(this);
  }
  return false;
}

bool FormControlElement::ReportValidity() {
  std::vector<FormControlElement*> unhandled;
  bool valid = CheckValidity(&unhandled, kCheckValidityDispatchInvalidEvent);
  // An empty list with an invalid control means that a listener canceled the event or the control
  // left its document; the result is then false and no message is shown.
  if (valid || unhandled.empty()) return valid;
  ReportInvalidity();
  return false;
}

// Returns whether the message could be shown on the control, not whether the control is valid.
bool FormControlElement::ReportInvalidity() {
  Document* document = this->document();
  if (document == nullptr) return false;
  // Style and layout are brought up to date before CanReceiveFocus is asked, so the answer does
  // not rest on stale rendering state.
  document->RunStyleUpdateForPendingSheets();
  document->UpdateStyleAndLayoutForNode(this);
  if (IsConnected() && CanReceiveFocus()) {
    ShowValidationMessage();
    return true;
  }
  if (document->frame() != nullptr) {
    ConsoleMessage message;
    message.source = kConsoleSourceRendering;
    message.level = kConsoleLevelError;
    message.text = UnfocusableControlText(FormControlName(*this));
    document->AddConsoleMessage(std::move(message));
  }
  return false;
}

// The focus moves before the message is shown: a form control that loses the focus hides its own
// message in DispatchBlurEvent, and this one's message then follows.
void FormControlElement::ShowValidationMessage() {
  ScrollIntoViewIfNeeded(false);
  FocusRequest request;
  request.selection_behavior = 1;
  Focus(request);
  UpdateVisibleValidationMessage();
}

void FormControlElement::UpdateVisibleValidationMessage() const {
  ValidationMessageClient* client = GetValidationMessageClient();
  Document* document = this->document();
  if (client == nullptr || document == nullptr) return;
  auto* self = const_cast<FormControlElement*>(this);
  RefString message;
  RefString sub_message;
  // Without a layout node, or when the control does not validate, the message stays empty, and the
  // code below turns that into hiding whatever is showing.
  if (GetLayoutNode() != nullptr && WillValidate()) {
    message = StripMarkupSpaces(ValidationMessageText());
    sub_message = StripMarkupSpaces(ValidationSubMessage());
  }
  // Set even when the message turns out empty. The flag means that the client may hold a message
  // for this control, not that one is visible.
  SetControlFlag(kHasValidationMessageFlag, true);
  if (message.IsEmpty()) {
    client->HideValidationMessage(*this);
    return;
  }
  ValidationTextDirection sub_direction = ValidationTextDirection::kLeftToRight;
  if (!sub_message.IsEmpty()) sub_direction = DirectionOfFirstStrongCharacter(sub_message);
  client->ShowValidationMessage(*self, message, DirectionOfFirstStrongCharacter(message),
                                sub_message, sub_direction);
}

// The flag is a cheap filter that spares asking the client about controls that never had a
// message; when it is set, the client has the last word, since it can take a message down without
// the flag changing.
bool FormControlElement::IsValidationMessageVisible() const {
  if ((flags_ & kHasValidationMessageFlag) == 0) return false;
  ValidationMessageClient* client = GetValidationMessageClient();
  return client != nullptr && client->IsValidationMessageVisible(*this);
}

// Leaves the flag set, so hiding again later simply asks the client again.
void FormControlElement::HideVisibleValidationMessage() const {
  if ((flags_ & kHasValidationMessageFlag) == 0) return;
  if (ValidationMessageClient* client = GetValidationMessageClient())
    client->HideValidationMessage(*this);
}

// Form owner and field sets. ----------------------------------------------------------------------

void FormControlElement::FormOwnerSetNeedsValidityCheck() const {
  FormElement* form = form_owner();
  if (form == nullptr) return;
  SchedulePseudoStateInvalidation(*form, kValidPseudoState);
  SchedulePseudoStateInvalidation(*form, kInvalidPseudoState);
}

namespace {

// Whether an invalidation of :valid or :invalid scheduled on an element of `node`'s document can
// reach anything. With the engine's own style layer, the document's rule features say whether any
// rule uses either pseudo-class; when none does, each invalidation would find nothing to schedule,
// and a walk over every field set above a control (for each control a deep tree inserts) is
// spared. Any other style layer (one that stands in for the engine's, or extends it) is asked
// element by element.
bool ValidityInvalidationsCanReachRules(const Node& node) {
  Document* document = node.document();
  if (document == nullptr || document->lifecycle_state() == kStyleRecalcState) return false;
  DomStyleHooks* hooks = DomServices::Current().style;
  // The exact type is compared, not convertibility: a subclass of StyleDomHooks also gets true and
  // is consulted for each element.
  if (hooks == nullptr || typeid(*hooks) != typeid(StyleDomHooks)) return true;
  StyleEngineState* state = document->style_engine();
  if (state == nullptr) return false;
  const InvalidationFeatureSet& features = state->RuleFeatures();
  return features.PseudoSet(kValidPseudoState) != nullptr ||
         features.PseudoSet(kInvalidPseudoState) != nullptr;
}

}  // namespace

// The starting node itself counts if it is a field set, so callers pass the parent or the
// insertion point. Nested field sets are all reached: with a control in B inside A, both B and A
// are invalidated.
void FormControlElement::FieldSetAncestorsSetNeedsValidityCheck(Node* node) {
  if (node == nullptr || !ValidityInvalidationsCanReachRules(*node)) return;
  Element* field_set = IsHtmlElementWithTag(node, GetFormStateNames().fieldset_tag)
                           ? static_cast<Element*>(node)
                           : NearestFieldSetAncestor(node);
  for (; field_set != nullptr; field_set = NearestFieldSetAncestor(field_set)) {
    SchedulePseudoStateInvalidation(*field_set, kValidPseudoState);
    SchedulePseudoStateInvalidation(*field_set, kInvalidPseudoState);
  }
}

// Works on the owner held at the time of the call. DidChangeForm repeats this for the owner held
// then, so a change of owner made between the two reaches both forms.
void FormControlElement::WillChangeForm() {
  FormAssociation::WillChangeForm();
  FormOwnerSetNeedsValidityCheck();
  if (form_owner() != nullptr && CanBeSuccessfulSubmitButton())
    form_owner()->InvalidateDefaultButtonStyle();
}

void FormControlElement::DidChangeForm() {
  FormAssociation::DidChangeForm();
  FormOwnerSetNeedsValidityCheck();
  // Unlike in WillChangeForm, the control must also be connected before the form's default button
  // style is invalidated.
  if (form_owner() != nullptr && IsConnected() && CanBeSuccessfulSubmitButton())
    form_owner()->InvalidateDefaultButtonStyle();
}

void FormControlElement::AssociateWithFormWhileParsing(HtmlElement* form) {
  // A form attribute takes precedence over the form the parser has open, and IsFormElement has to
  // hold before the cast below.
  if (AttributePresent(*this, GetFormNames().form_attr) || !IsFormElement(form)) return;
  AssociateByParser(static_cast<FormElement*>(form));
}

// Tree and focus. ---------------------------------------------------------------------------------

int32_t FormControlElement::InsertedInto(ParentNode* insertion_point) {
  // Both ancestor answers belong to the previous position and must be dropped before the recheck,
  // which would otherwise reuse them.
  ancestor_disabled_state_ = kAncestorStateUnknown;
  data_list_ancestor_state_ = kAncestorStateUnknown;
  SetNeedsWillValidateCheck();
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  InsertedIntoTree(insertion_point);
  // Done even if the recheck above found willingness unchanged and scheduled nothing, because the
  // field sets around the insertion point have gained a control.
  FieldSetAncestorsSetNeedsValidityCheck(insertion_point);
  // A control that joined the document without a form owner changes the document's forms too.
  if (form_owner() == nullptr && insertion_point->IsConnected()) {
    if (Document* document = this->document()) document->DidAssociateFormControl();
  }
  return result;
}

void FormControlElement::RemovedFrom(ParentNode* insertion_point) {
  // Starts from the insertion point rather than parentNode(), so that the field sets of the tree
  // being left are reached.
  FieldSetAncestorsSetNeedsValidityCheck(insertion_point);
  // Hiding has to come before the flag is cleared on the next line, since
  // HideVisibleValidationMessage returns at once when the flag is not set.
  HideVisibleValidationMessage();
  SetControlFlag(kHasValidationMessageFlag, false);
  ancestor_disabled_state_ = kAncestorStateUnknown;
  data_list_ancestor_state_ = kAncestorStateUnknown;
  SetNeedsWillValidateCheck();
  HtmlElement::RemovedFrom(insertion_point);
  RemovedFromTree(insertion_point);
}

void FormControlElement::DidMoveToNewDocument(Document* old_document) {
  // The id observer belongs to the old document's scope.
  if (id_observer() != nullptr) RefreshFormIdObserver();
  HtmlElement::DidMoveToNewDocument(old_document);
}

// Runs once layout is attached, and hands the control to the document as its autofocus element
// instead of focusing it here. In a document sandboxed against automatic features it logs an error
// and stops.
void FormControlElement::FinishLayoutAttachment(const LayoutAttachContext& context) {
  HtmlElement::FinishLayoutAttachment(context);
  if (!IsAutofocusable()) return;
  Document* document = this->document();
  if (document == nullptr) return;
  if (document->IsSandboxed(kSandboxAutomaticFeatures)) {
    ConsoleMessage message;
    message.source = kConsoleSourceSecurity;
    message.level = kConsoleLevelError;
    message.text =
        "A form control was not given the focus on load: its document is sandboxed without "
        "'allow-scripts'.";
    document->AddConsoleMessage(std::move(message));
    return;
  }
  document->SetAutofocusElement(this);
}

void FormControlElement::DispatchFocusEvent(Element* related, int32_t focus_type,
                                            InputDeviceCapabilities* capabilities) {
  // A focus the page itself moves (a page focus) keeps how the control was focused before.
  if (focus_type != kFocusTypePage) {
    SetControlFlag(kFocusedByMouseFlag, focus_type == kFocusTypeMouse);
  }
  HtmlElement::DispatchFocusEvent(related, focus_type, capabilities);
}

void FormControlElement::DispatchBlurEvent(Element* related, int32_t focus_type,
                                           InputDeviceCapabilities* capabilities) {
  // A blur of page type keeps the mouse flag, matching DispatchFocusEvent, so a control that loses
  // and regains the focus through page focus changes keeps its focus look.
  if (focus_type != kFocusTypePage) SetControlFlag(kFocusedByMouseFlag, false);
  HtmlElement::DispatchBlurEvent(related, focus_type, capabilities);
  HideVisibleValidationMessage();
}

// The focus look is held back only for a control focused by mouse whose class does not ask for a
// ring in that case.
bool FormControlElement::ShouldHaveFocusAppearance() const {
  return (flags_ & kFocusedByMouseFlag) == 0 || ShouldShowFocusRingOnMouseFocus();
}

// A keydown on a control focused by mouse ends the mouse state, so that the focus look appears
// once the keyboard is in use. Other events, and controls not focused by mouse, leave early.
void FormControlElement::WillCallDefaultEventHandler(Event* event) {
  if ((flags_ & kFocusedByMouseFlag) == 0) return;
  if (dynamic_cast<KeyboardEvent*>(event) == nullptr ||
      !(event->interned_type() == GetFormStateNames().keydown_event))
    return;
  // Read before the flag is cleared, because clearing it makes ShouldHaveFocusAppearance true. If
  // the ring was held back this is false and a repaint is requested; if it was already showing,
  // nothing changes on screen.
  bool had_appearance = ShouldHaveFocusAppearance();
  SetControlFlag(kFocusedByMouseFlag, false);
  if (!had_appearance) InvalidateAppearance();
}

}  // namespace engine
