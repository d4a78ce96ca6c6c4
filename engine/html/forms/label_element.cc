#include "engine/html/forms/label_element.h"

#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/labels_node_list.h"

namespace engine {
namespace {

// Focus type of a focus by the mouse, and the selection behaviour that keeps the selection.
constexpr int32_t kFocusTypeMouse = 7;
constexpr int32_t kSelectionRestore = 1;

QualifiedName* LabelTag() {
  static QualifiedName* const kTag = HtmlTagName("label");
  return kTag;
}

struct InteractiveNames {
  InternedString a{"a"};
  InternedString audio{"audio"};
  InternedString button{"button"};
  InternedString details{"details"};
  InternedString embed{"embed"};
  InternedString iframe{"iframe"};
  InternedString img{"img"};
  InternedString input{"input"};
  InternedString label{"label"};
  InternedString object{"object"};
  InternedString select{"select"};
  InternedString textarea{"textarea"};
  InternedString video{"video"};
  QualifiedName* href_attr = AttributeName("href");
  QualifiedName* controls_attr = AttributeName("controls");
  QualifiedName* usemap_attr = AttributeName("usemap");
  QualifiedName* type_attr = AttributeName("type");
  InternedString click{"click"};
  InternedString keypress{"keypress"};
};

const InteractiveNames& Names() {
  static const InteractiveNames* const kNames = new InteractiveNames();
  return *kNames;
}

// Whether `element` is interactive content: what a click inside a label reaches for itself
// (links, controls, embedded content with its own interaction).
bool IsInteractiveContent(const Element& element) {
  const InteractiveNames& names = Names();
  if (element.HasHtmlTagName(names.a)) return !element.GetStoredAttribute(names.href_attr).IsNull();
  if (element.HasHtmlTagName(names.audio) || element.HasHtmlTagName(names.video)) {
    return !element.GetStoredAttribute(names.controls_attr).IsNull();
  }
  if (element.HasHtmlTagName(names.img) || element.HasHtmlTagName(names.object)) {
    return !element.GetStoredAttribute(names.usemap_attr).IsNull();
  }
  if (element.HasHtmlTagName(names.input)) {
    RefString type = element.GetStoredAttribute(names.type_attr);
    return type.IsNull() || !EqualsIgnoringAsciiCase(type, "hidden");
  }
  return element.HasHtmlTagName(names.button) || element.HasHtmlTagName(names.details) ||
         element.HasHtmlTagName(names.embed) || element.HasHtmlTagName(names.iframe) ||
         element.HasHtmlTagName(names.label) || element.HasHtmlTagName(names.select) ||
         element.HasHtmlTagName(names.textarea);
}

}  // namespace

LabelElement* LabelElement::Create(Document& document) { return MakeNode<LabelElement>(&document); }

LabelElement::LabelElement(Document* document) : HtmlElement(LabelTag(), document) {}

HtmlElement* LabelElement::Control() const {
  Element* control = LabeledControlOf(*this);
  if (control == nullptr || !control->IsHtmlElement()) return nullptr;
  if (!IsFormControlElement(control)) {
    if (Document* owner = document()) owner->CountFeatureUse(kLabelForNonFormControlFeature);
  }
  return static_cast<HtmlElement*>(control);
}

void LabelElement::SetActive(bool active) {
  if (active != IsActive()) HtmlElement::SetActive(active);
  HtmlElement* control = Control();
  if (control != nullptr && control->IsActive() != IsActive()) control->SetActive(IsActive());
}

void LabelElement::SetHovered(bool hovered) {
  if (hovered != IsHovered()) HtmlElement::SetHovered(hovered);
  HtmlElement* control = Control();
  if (control != nullptr && control->IsHovered() != IsHovered()) control->SetHovered(IsHovered());
}

void LabelElement::DefaultEventHandler(Event* event) {
  const InteractiveNames& names = Names();
  if (event->interned_type() == names.click && !processing_click_) {
    HtmlElement* control = Control();
    // 1. Without a control the click is the label's alone.
    if (control == nullptr) return;
    // 2. A click that came from the control itself is its own.
    Node* target = event->target() != nullptr ? event->target()->ToNode() : nullptr;
    if (target != nullptr && control->IsShadowIncludingInclusiveAncestorOf(target)) return;
    // 3. Interactive content inside the label keeps its clicks.
    if (target != nullptr && Contains(target)) {
      for (Node* node = target; node != nullptr && node != this; node = node->parentNode()) {
        if (node->IsElementNode() && static_cast<Element*>(node)->IsHtmlElement() &&
            IsInteractiveContent(*static_cast<Element*>(node))) {
          return;
        }
      }
    }
    // 4. FIXME: a single click that ends a selection of the label's text stops here, and a
    // selected label text keeps the control from being focused, once the frame's selection can
    // be asked from the HTML layer.
    // 5. The control is focused and clicked in the label's stead.
    processing_click_ = true;
    Document* owner = document();
    if (owner != nullptr) owner->RunStyleAndLayoutUpdate();
    if (control->CanReceiveFocus()) {
      FocusRequest request;
      request.selection_behavior = kSelectionRestore;
      request.focus_type = kFocusTypeMouse;
      control->Focus(request);
    }
    DispatchSimulatedClick(control, event, SimulatedClickEvents::kClickOnly,
                           SimulatedClickCreation::kFromUserAgent);
    processing_click_ = false;
    event->SetFlag(kEventDefaultHandled);
    return;
  }
  // Keypress activation, then the handling by type.
  HtmlElement::DefaultEventHandler(event);
}

bool LabelElement::WillRespondToMouseClickEvents() const {
  HtmlElement* control = Control();
  if (control != nullptr && control->WillRespondToMouseClickEvents()) return true;
  return HtmlElement::WillRespondToMouseClickEvents();
}

void LabelElement::Focus(const FocusRequest& request) {
  Document* owner = document();
  if (owner != nullptr && owner->NodeNeedsStyleUpdate(this)) owner->RunStyleUpdate();
  if (IsConnected() && SupportsFocus() && !IsInertForInteraction(*this) && CanReceiveFocus()) {
    HtmlElement::Focus(request);
    return;
  }
  HtmlElement* control = Control();
  if (control == nullptr) return;
  FocusRequest forwarded = request;
  forwarded.selection_behavior = kSelectionRestore;
  control->Focus(forwarded);
}

void LabelElement::AccessKeyAction(bool send_mouse_events) {
  HtmlElement* control = Control();
  if (control != nullptr) {
    // FIXME: the control's own access-key action once elements share one; until then the
    // control is clicked as an access key clicks.
    DispatchSimulatedClick(control, nullptr,
                           send_mouse_events ? SimulatedClickEvents::kPressAndRelease
                                             : SimulatedClickEvents::kClickOnly,
                           SimulatedClickCreation::kFromUserAgent);
    return;
  }
  DispatchSimulatedClick(
      this, nullptr,
      send_mouse_events ? SimulatedClickEvents::kPressAndRelease : SimulatedClickEvents::kClickOnly,
      SimulatedClickCreation::kFromUserAgent);
}

}  // namespace engine
