#include "engine/html/elements/details_element.h"

#include <string.h>

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

struct DisclosureNames {
  InternedString details{"details"};
  InternedString summary{"summary"};
  InternedString click{"click"};
  InternedString toggle{"toggle"};
  InternedString keydown{"keydown"};
  InternedString keypress{"keypress"};
  InternedString keyup{"keyup"};
  InternedString a{"a"};
  InternedString button{"button"};
  InternedString input{"input"};
  InternedString label{"label"};
  InternedString select{"select"};
  InternedString textarea{"textarea"};
  QualifiedName* open = AttributeName("open");
  QualifiedName* href = AttributeName("href");
  QualifiedName* style = AttributeName("style");
};

const DisclosureNames& Names() {
  static const DisclosureNames* const kNames = new DisclosureNames();
  return *kNames;
}

// Links and controls inside a summary keep their own clicks.
bool KeepsItsClicks(const Element& element) {
  const DisclosureNames& names = Names();
  if (!element.IsHtmlElement()) return false;
  if (element.HasHtmlTagName(names.a)) return !element.GetStoredAttribute(names.href).IsNull();
  return element.HasHtmlTagName(names.button) || element.HasHtmlTagName(names.input) ||
         element.HasHtmlTagName(names.label) || element.HasHtmlTagName(names.select) ||
         element.HasHtmlTagName(names.textarea) || element.HasHtmlTagName(names.details);
}

// The character a native keypress carries; 0 for other key events and for events made by script.
int32_t CharCodeOf(const KeyboardEvent& event) {
  const runtime_base::KeyEventRecord* native = event.native_event();
  if (native == nullptr || native->header.kind != runtime_base::kInputCharacter) return 0;
  return native->text[0];
}

RefString MakeText(const char* text) {
  RefString value;
  MakeRefStringFromUtf8(&value, text, strlen(text));
  return value;
}

// The default label's looks, inside the details' shadow tree: a block that starts with the same
// triangle as a heading summary, pointing at the text while closed and down while open (the label
// carries the details' open attribute).
constexpr char kDefaultLabelStyle[] =
    "div { display: block; }"
    " div > span { display: inline-block; width: 0.52em; height: 0.6em; margin-right: 0.4em;"
    " background-image: linear-gradient(to top right, currentColor 50%, transparent 50%),"
    " linear-gradient(to bottom right, currentColor 50%, transparent 50%);"
    " background-size: 100% 50%; background-position: left top, left bottom;"
    " background-repeat: no-repeat; }"
    " div[open] > span { width: 0.6em; height: 0.52em;"
    " background-image: linear-gradient(to bottom left, currentColor 50%, transparent 50%),"
    " linear-gradient(to bottom right, currentColor 50%, transparent 50%);"
    " background-size: 50% 100%; background-position: left top, right top; }";
// What the label says.
constexpr char kDefaultLabelText[] = "Details";

// The default label: a click on it (or on its text) opens and closes the details that hosts it.
class DefaultLabelElement final : public HtmlElement {
 public:
  explicit DefaultLabelElement(Document* document)
      : HtmlElement(GetHtmlNames().div_tag, document) {}

  void DefaultEventHandler(Event* event) override {
    if (event->interned_type() == Names().click) {
      Node* parent = parentNode();
      DetailsElement* details =
          parent != nullptr && parent->IsShadowRoot()
              ? dynamic_cast<DetailsElement*>(static_cast<ShadowRoot*>(parent)->host())
              : nullptr;
      if (details != nullptr) {
        details->SetOpen(!details->IsOpen());
        event->SetFlag(kEventDefaultHandled);
        return;
      }
    }
    HtmlElement::DefaultEventHandler(event);
  }
};

}  // namespace

HtmlElement* CreateDisclosureElement(QualifiedName* tag, Document& document) {
  if (!tag->prefix().IsNull()) return nullptr;
  const InternedString& local = tag->local_name();
  if (local == Names().details) return DetailsElement::Create(tag, document);
  if (local == Names().summary) return MakeNode<SummaryElement>(tag, &document);
  return nullptr;
}

// Details. ----------------------------------------------------------------------------------------

DetailsElement* DetailsElement::Create(QualifiedName* tag, Document& document) {
  auto* details = MakeNode<DetailsElement>(tag, &document);
  details->EnsureBuiltInShadowRoot();
  return details;
}

void DetailsElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(default_label_);
  HtmlElement::Trace(tracer);
}

Element* DetailsElement::CreateBareClone() {
  if (document() == nullptr) return MakeNode<DetailsElement>(TagQName(), document());
  return Create(TagQName(), *document());
}

void DetailsElement::DidAddBuiltInShadowRoot(ShadowRoot* root) {
  Document* document = this->document();
  if (root == nullptr || document == nullptr) return;
  // Errors of these appends (none are expected) are dropped.
  BindingErrorState errors;
  StyleElement* style = StyleElement::Create(*document, 0);
  style->SetTextContent(MakeText(kDefaultLabelStyle));
  root->AppendChild(style, &errors);
  auto* label = MakeNode<DefaultLabelElement>(document);
  label->AppendChild(SpanElement::Create(*document), &errors);
  label->AppendChild(document->CreateTextNode(MakeText(kDefaultLabelText)), &errors);
  root->AppendChild(label, &errors);
  // Every child shows after the label, in the page's order.
  root->AppendChild(ContentElement::Create(*document, HtmlTagName("content")), &errors);
  default_label_ = label;
  UpdateDefaultLabel();
}

void DetailsElement::UpdateDefaultLabel() {
  if (default_label_ == nullptr) return;
  const DisclosureNames& names = Names();
  const bool shown = FirstSummary() == nullptr;
  RefString wanted = shown ? RefString() : MakeText("display: none");
  RefString current = default_label_->GetStoredAttribute(names.style);
  if (!(current.IsNull() == wanted.IsNull() && current == wanted)) {
    if (wanted.IsNull()) {
      default_label_->RemoveAttributeByQualifiedName(names.style);
    } else {
      default_label_->SetAttribute(names.style, wanted);
    }
  }
  if (default_label_->GetStoredAttribute(names.open).IsNull() == IsOpen()) {
    default_label_->SetBooleanAttribute(names.open, IsOpen());
  }
}

bool DetailsElement::IsOpen() const { return !GetStoredAttribute(Names().open).IsNull(); }

void DetailsElement::SetOpen(bool open) { SetBooleanAttribute(Names().open, open); }

Element* DetailsElement::FirstSummary() const {
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsElementNode()) continue;
    auto* element = static_cast<Element*>(child);
    if (element->HasHtmlTagName(Names().summary)) return element;
  }
  return nullptr;
}

bool DetailsElement::HidesChild(const Node& child) const {
  if (IsOpen() || child.PseudoElementKind() != 0) return false;
  return &child != FirstSummary();
}

void DetailsElement::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  if (change.name != Names().open) return;
  // Only a change between present and absent toggles; a new value of a present attribute does
  // not.
  if (change.old_value.IsNull() == change.new_value.IsNull()) return;
  UpdateDefaultLabel();
  // The children's boxes are made again: shown when opened, left out when closed.
  DetachAndMarkForReattach();
  ScheduleToggleEvent();
}

void DetailsElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  HtmlElement::ChildrenChanged(change);
  const bool element_change = change.type == ChildrenChangeRecord::kElementInserted ||
                              change.type == ChildrenChangeRecord::kElementRemoved;
  const bool summary_change =
      element_change && change.changed_node != nullptr && change.changed_node->IsElementNode() &&
      static_cast<Element*>(change.changed_node)->HasHtmlTagName(Names().summary);
  // Only a summary coming or going (or all children going) decides whether the default label
  // shows, so other children cost no walk over the child list.
  if (summary_change || change.type == ChildrenChangeRecord::kAllChildrenRemoved) {
    UpdateDefaultLabel();
  }
  // A summary coming or going may change which child a closed details shows.
  if (!IsOpen() && summary_change) DetachAndMarkForReattach();
}

void DetailsElement::ScheduleToggleEvent() {
  // One event stands for every change made before it runs.
  if (toggle_event_pending()) return;
  Document* document = this->document();
  if (document == nullptr) return;
  auto root = std::make_shared<GcRootHandle<DetailsElement>>(this);
  pending_toggle_ = root;
  PostTaskForDocument(*document, kDomManipulationTaskType,
                      base::BindOnce(
                          [](std::shared_ptr<GcRootHandle<DetailsElement>> root) {
                            DetailsElement* details = root->Get();
                            if (details == nullptr) return;
                            *root = nullptr;
                            Event* event = Event::CreateWithCurrentTime(Names().toggle.string(),
                                                                        /*bubbles=*/false,
                                                                        /*cancelable=*/false);
                            (void)details->DispatchTrustedEvent(event);
                            if (v8::Isolate* isolate = MainEngineInstance()) {
                              PerformMicrotaskCheckpoint(isolate);
                            }
                          },
                          std::move(root)));
}

// Summary. ----------------------------------------------------------------------------------------

DetailsElement* SummaryElement::HeadedDetails() const {
  Node* parent = parentNode();
  if (parent == nullptr || !parent->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(parent);
  if (!element->HasHtmlTagName(Names().details)) return nullptr;
  // Only an element of the details class has the open state (the record says which class).
  if (element->GetWrapperTypeRecord() != &DetailsElement::kWrapperTypeRecord) return nullptr;
  auto* details = static_cast<DetailsElement*>(element);
  return details->FirstSummary() == this ? details : nullptr;
}

bool SummaryElement::SupportsFocus() const {
  return HeadedDetails() != nullptr || HtmlElement::SupportsFocus();
}

// Space presses the summary and clicks it on release; Enter clicks it at once. Only keys aimed at
// the summary itself count: a focused control inside it keeps its own keys.
bool SummaryElement::HandleActivationKey(Event* event) {
  if (!event->IsKeyboardEvent()) return false;
  if (event->target() == nullptr || event->target()->ToNode() != this) return false;
  const DisclosureNames& names = Names();
  auto* key = static_cast<KeyboardEvent*>(event);
  const InternedString& type = event->interned_type();
  if (type == names.keydown && key->key() == " ") {
    SetActive(true);
    return true;
  }
  if (type == names.keypress) {
    int32_t code = CharCodeOf(*key);
    if (code == '\r') {
      DispatchSimulatedClick(this, event, SimulatedClickEvents::kClickOnly,
                             SimulatedClickCreation::kFromUserAgent);
      event->SetFlag(kEventDefaultHandled);
      return true;
    }
    // The space's character would scroll the page; its release clicks instead.
    if (code == ' ') {
      event->SetFlag(kEventDefaultHandled);
      return true;
    }
    return false;
  }
  if (type == names.keyup && key->key() == " ") {
    if (IsActive()) {
      SetActive(false);
      DispatchSimulatedClick(this, event, SimulatedClickEvents::kClickOnly,
                             SimulatedClickCreation::kFromUserAgent);
    }
    event->SetFlag(kEventDefaultHandled);
    return true;
  }
  return false;
}

void SummaryElement::DefaultEventHandler(Event* event) {
  if (HeadedDetails() != nullptr && HandleActivationKey(event)) return;
  if (event->interned_type() == Names().click) {
    if (DetailsElement* details = HeadedDetails()) {
      Node* target = event->target() != nullptr ? event->target()->ToNode() : nullptr;
      bool inner_control = false;
      for (Node* node = target; node != nullptr && node != this; node = node->parentNode()) {
        if (node->IsElementNode() && KeepsItsClicks(*static_cast<Element*>(node))) {
          inner_control = true;
          break;
        }
      }
      if (!inner_control) {
        details->SetOpen(!details->IsOpen());
        event->SetFlag(kEventDefaultHandled);
        return;
      }
    }
  }
  HtmlElement::DefaultEventHandler(event);
}

}  // namespace engine
