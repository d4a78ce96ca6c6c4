#include "engine/html/elements/anchor_element.h"

#include <stdint.h>

#include <string>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/html_editability.h"
#include "engine/html/html_frame_hooks.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

using runtime_base::ParsedUrl;
using runtime_base::SubpixelLength;
using runtime_base::SubpixelPoint;

// Focus types of the focus controller that the anchor tells apart.
constexpr int32_t kFocusTypeMouse = 7;
constexpr int32_t kFocusTypePage = 8;
// The mouse button that never follows a link.
constexpr int16_t kSecondaryButton = 2;
// The auto-repeat bit of a keyboard event's modifier word.
constexpr uint32_t kAutoRepeatModifier = 0x20;
// A box layout node's flag.
constexpr uint32_t kLayoutNodeIsBox = 0x10000;
// The click time a request records for an event without one.
constexpr double kNoEventTimeSeconds = 0;

struct AnchorNames {
  QualifiedName* a_tag = HtmlTagName("a");
  QualifiedName* img_tag = HtmlTagName("img");
  QualifiedName* href_attr = AttributeName("href");
  QualifiedName* rel_attr = AttributeName("rel");
  QualifiedName* ping_attr = AttributeName("ping");
  QualifiedName* download_attr = AttributeName("download");
  QualifiedName* target_attr = AttributeName("target");
  QualifiedName* referrerpolicy_attr = AttributeName("referrerpolicy");
  QualifiedName* draggable_attr = AttributeName("draggable");
  QualifiedName* ismap_attr = AttributeName("ismap");
  QualifiedName* usemap_attr = AttributeName("usemap");
  // Attributes whose generic handling the anchor bypasses: they change nothing here.
  QualifiedName* name_attr = AttributeName("name");
  QualifiedName* title_attr = AttributeName("title");
  InternedString noreferrer{"noreferrer"};
  InternedString noopener{"noopener"};
};

const AnchorNames& Names() {
  static const AnchorNames* const names = new AnchorNames();
  return *names;
}

DomLayoutHooks& Layout() { return *DomServices::Current().layout; }

// `text` without its leading and trailing markup spaces; the empty text for a null one.
RefString StrippedOrEmpty(const RefString& text) {
  if (text.IsNull()) return SharedEmptyString();
  return StripMarkupSpaces(text);
}

// The origin part of `url` as a referrer sends it ("scheme://host[:port]/"), empty for a URL
// without a host.
std::string OriginText(const ParsedUrl& url) {
  if (url.host().empty()) return std::string();
  std::string text = url.scheme() + "://" + url.host();
  if (!url.port().empty()) text += ":" + url.port();
  return text + "/";
}

}  // namespace

bool IsEnterKeyKeydownEvent(const Event& event) {
  if (!event.type().EqualsCString("keydown")) return false;
  if (event.GetWrapperTypeRecord() != &KeyboardEvent::kWrapperTypeRecord) return false;
  const auto& key = static_cast<const KeyboardEvent&>(event);
  return key.key() == "Enter" && !key.repeat() && (key.modifiers() & kAutoRepeatModifier) == 0;
}

bool IsLinkClick(const Event& event) {
  const EventTypeNames& types = GetEventTypeNames();
  if (event.interned_type() != types.click && event.interned_type() != types.dom_activate) {
    return false;
  }
  auto is_secondary = [](const Event* click) {
    return click != nullptr && click->IsMouseEvent() &&
           static_cast<const MouseEvent*>(click)->button() == kSecondaryButton;
  };
  // Note: the activation a click inside the link causes carries that click, so a secondary
  // click does not follow the link through its activation either.
  if (is_secondary(&event)) return false;
  return !(event.interned_type() == types.dom_activate && is_secondary(event.underlying_event()));
}

bool IsServerSideImageMap(const Element& element) {
  if (!element.HasHtmlTagName(Names().img_tag->local_name())) return false;
  if (element.GetStoredAttribute(Names().ismap_attr).IsNull()) return false;
  RefString usemap = element.GetStoredAttribute(Names().usemap_attr);
  return usemap.IsNull() || usemap.IsEmpty();
}

SubpixelPoint ContentBoxOffset(LayoutNode* box) {
  LayoutBoxMetrics metrics;
  if (!Layout().BoxMetrics(box, &metrics)) return {};
  SubpixelPoint padding = Layout().BoxPaddingOrigin(box);
  return {padding.x() + metrics.client_left, padding.y() + metrics.client_top};
}

void AppendServerMapMousePosition(std::string* url, MouseEvent& event) {
  EventTarget* target = event.target();
  Node* node = target != nullptr ? target->ToNode() : nullptr;
  if (node == nullptr || !node->IsElementNode()) return;
  auto* image = static_cast<Element*>(node);
  if (!IsServerSideImageMap(*image)) return;
  LayoutNode* box = image->GetLayoutBox();
  if (box == nullptr || (Layout().LayoutNodeFlags(box) & kLayoutNodeIsBox) == 0) return;
  runtime_base::SubpixelRect border_box;
  if (!Layout().BoxBorderRectInDocument(box, &border_box)) return;

  // The event's absolute position in the box's own coordinates, less its border and padding.
  SubpixelLength x = SubpixelLength::FromRaw(runtime_base::ClampFloatToInt(
                         static_cast<float>(event.absolute_x() * SubpixelLength::kPerPixel))) -
                     border_box.x();
  SubpixelLength y = SubpixelLength::FromRaw(runtime_base::ClampFloatToInt(
                         static_cast<float>(event.absolute_y() * SubpixelLength::kPerPixel))) -
                     border_box.y();
  SubpixelPoint content = ContentBoxOffset(box);
  x = x + -content.x();
  y = y + -content.y();

  // Unzoomed whole pixels; a point left of or above the content box counts as its edge.
  const ComputedStyle* style = Layout().StyleOfLayoutNode(box);
  float zoom = style != nullptr ? style->EffectiveZoom() : 1.0f;
  if (!(zoom > 0)) zoom = 1.0f;
  auto unzoomed = [zoom](SubpixelLength length) {
    SubpixelLength scaled = SubpixelLength::FromRaw(
        runtime_base::ClampFloatToInt(static_cast<float>(length.Raw()) / zoom));
    int32_t pixels = scaled.Round();
    return pixels < 0 ? 0 : pixels;
  };
  *url += "?" + std::to_string(unzoomed(x)) + "," + std::to_string(unzoomed(y));
}

std::string GenerateReferrer(uint8_t policy, const ParsedUrl& destination,
                             const RefString& outgoing) {
  if (outgoing.IsNull() || outgoing.IsEmpty()) return std::string();
  ParsedUrl referrer(RefStringToUtf8(outgoing));
  if (!referrer.is_valid()) return std::string();
  const std::string& full = referrer.text();
  // A secure page never tells an insecure destination where it came from, unless asked to.
  bool downgrade = referrer.SchemeIs("https") && !destination.SchemeIs("https");
  base::RefPtr<runtime_base::SecurityOrigin> from = runtime_base::SecurityOrigin::ForUrl(referrer);
  base::RefPtr<runtime_base::SecurityOrigin> to = runtime_base::SecurityOrigin::ForUrl(destination);
  bool same_origin = from->IsSameSchemeHostPort(*to);
  switch (policy) {
    case kLinkPolicyNoReferrer:
      return std::string();
    case kLinkPolicyUnsafeUrl:
      return full;
    case kLinkPolicyOrigin:
      return OriginText(referrer);
    case kLinkPolicySameOrigin:
      return same_origin ? full : std::string();
    case kLinkPolicyStrictOrigin:
      return downgrade ? std::string() : OriginText(referrer);
    case kLinkPolicyOriginWhenCrossOrigin:
      return same_origin ? full : OriginText(referrer);
    case kLinkPolicyStrictOriginWhenCrossOrigin:
      if (same_origin) return full;
      return downgrade ? std::string() : OriginText(referrer);
    case kLinkPolicyDefault:
    case kLinkPolicyNoReferrerWhenDowngrade:
    default:
      return downgrade ? std::string() : full;
  }
}

AnchorElement* AnchorElement::Create(Document& document) {
  return MakeNode<AnchorElement>(&document);
}

AnchorElement::AnchorElement(Document* document) : HtmlElement(Names().a_tag, document) {}

AnchorElement::AnchorElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}

AnchorElement* ToAnchorElement(Node* node) {
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(node);
  if (element->GetWrapperTypeRecord() != &AnchorElement::kWrapperTypeRecord) return nullptr;
  return static_cast<AnchorElement*>(element);
}

void AnchorElement::OnAttributeChanged(const AttributeChange& change) {
  const AnchorNames& names = Names();
  if (change.name == names.href_attr) {
    // The base keeps the derived values (and sets the link flag on its own); the link flag and
    // the pseudo-classes follow here.
    Element::OnAttributeChanged(change);
    bool was_link = IsLink();
    SetIsLink(!change.new_value.IsNull());
    Document* document = this->document();
    if ((was_link || IsLink()) && document != nullptr &&
        document->lifecycle_state() != kLifecycleStyleRecalcRunning) {
      for (int32_t pseudo : kLinkPseudoStates) {
        DomServices::Current().style->ScheduleInvalidationForPseudoState(*document, pseudo, *this);
      }
    }
    // FIXME: a link with a fetchable host starts an early host lookup here (when the document
    // allows them) once the network layer keeps a resolver cache the page process can warm.
    cached_link_value_ = 0;
    ReportToWorldActivityLog("a", change);
    // A script that takes the href away from the focused link leaves nothing focusable there:
    // the focus goes. The parser and cloning never do this.
    if (change.reason == kAttributeSetDirectly && !IsLink() && IsInTreeScope() &&
        scope() != nullptr && scope()->AdjustedFocusedElement() == this) {
      Blur();
    }
    return;
  }
  if (change.name == names.name_attr || change.name == names.title_attr) {
    Element::OnAttributeChanged(change);
    return;
  }
  if (change.name == names.rel_attr) {
    Element::OnAttributeChanged(change);
    SetRelations(change.new_value);
    return;
  }
  HtmlElement::OnAttributeChanged(change);
}

void AnchorElement::SetRelations(const RefString& rel) {
  link_relations_ = 0;
  if (rel.IsNull() || rel.IsEmpty()) return;
  // The keywords compare without ASCII case.
  SharedTokenSet* tokens = SharedTokenSet::GetOrCreate(InternedString(AsciiLowerCase(rel)));
  if (tokens->Contains(Names().noreferrer)) link_relations_ |= kLinkRelationNoReferrer;
  if (tokens->Contains(Names().noopener)) link_relations_ |= kLinkRelationNoOpener;
  SharedTokenSet::Release(&tokens);
}

ParsedUrl AnchorElement::Href() {
  Document* document = this->document();
  if (document == nullptr) return ParsedUrl();
  return document->ResolveUrl(StrippedOrEmpty(GetStoredAttribute(Names().href_attr)));
}

RefString AnchorElement::GetHrefAttribute() const { return GetStoredAttribute(Names().href_attr); }

void AnchorElement::SetHrefAttribute(const RefString& href) {
  SetAttribute(Names().href_attr, href.IsNull() ? href : InternedString(href).string());
}

void AnchorElement::SetUrl(const ParsedUrl& url) {
  RefString text;
  MakeRefStringFromUtf8(&text, url.text().data(), url.text().size());
  SetHrefAttribute(text);
}

bool AnchorElement::IsEditableAnchor() const { return IsEditable(*this); }

bool AnchorElement::SupportsFocus() const {
  if (IsEditableAnchor()) return IsFocusable();
  return IsLink() || IsFocusable();
}

bool AnchorElement::IsMouseFocusable() const {
  if (IsLink()) return SupportsFocus();
  return IsConnected() && SupportsFocus() && CanReceiveFocus();
}

bool AnchorElement::IsKeyboardFocusable() const {
  if (CanReceiveFocus() && HtmlElement::IsKeyboardFocusable()) return true;
  if (IsLink()) {
    Document* document = this->document();
    HtmlFrameHooks* frames = GetHtmlFrameHooks();
    if (document != nullptr && frames != nullptr && !frames->LinksAreTabStops(*document)) {
      return false;
    }
  }
  return HtmlElement::IsKeyboardFocusable();
}

bool AnchorElement::ShouldHaveFocusAppearance() const {
  // A link the mouse focused shows no focus ring unless the element would take the focus
  // without being a link.
  return !was_focused_by_mouse_ || IsFocusable();
}

void AnchorElement::SetFocusedState(bool received, int32_t focus_type) {
  if (focus_type != kFocusTypePage) {
    was_focused_by_mouse_ = received && focus_type == kFocusTypeMouse;
  }
  HtmlElement::SetFocusedState(received, focus_type);
}

void AnchorElement::SetActive(bool active) {
  if (IsEditableAnchor()) return;
  HtmlElement::SetActive(active);
}

bool AnchorElement::CanStartSelection() const {
  if (IsLink()) return IsEditableAnchor();
  return true;
}

bool AnchorElement::WillRespondToMouseClickEvents() const {
  if (IsLink()) return true;
  if (IsEditableAnchor()) return true;
  for (const char* type : {"click", "mouseup", "mousedown", "DOMActivate"}) {
    if (HasEventListeners(InternedString(type))) return true;
  }
  return false;
}

bool AnchorElement::IsLiveLink() const { return IsLink() && !IsEditableAnchor(); }

bool AnchorElement::Draggable() const {
  RefString value = GetStoredAttribute(Names().draggable_attr);
  if (EqualsIgnoringAsciiCase(value, "true")) return true;
  if (EqualsIgnoringAsciiCase(value, "false")) return false;
  return !GetStoredAttribute(Names().href_attr).IsNull();
}

void AnchorElement::DefaultEventHandler(Event* event) {
  if (IsLink()) {
    if (FocusStateFlag() && IsEnterKeyKeydownEvent(*event) && IsLiveLink()) {
      event->SetFlag(kEventDefaultHandled);
      DispatchSimulatedClick(this, event, SimulatedClickEvents::kClickOnly,
                             SimulatedClickCreation::kFromUserAgent);
      return;
    }
    if (IsLinkClick(*event) && IsLiveLink()) {
      HandleClick(event);
      return;
    }
  }
  // FIXME: a keypress of Enter or Space activates the element here once keyboard activation of
  // HTML elements exists.
  HtmlElement::DefaultEventHandler(event);
}

void AnchorElement::HandleClick(Event* event) {
  event->SetFlag(kEventDefaultHandled);
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return;
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  const AnchorNames& names = Names();

  std::string url_text = RefStringToUtf8(StrippedOrEmpty(GetStoredAttribute(names.href_attr)));
  // The activation a click inside the link causes carries that click and its position.
  Event* click = event;
  if (!click->IsMouseEvent() && click->underlying_event() != nullptr) {
    click = click->underlying_event();
  }
  if (click->IsMouseEvent()) {
    AppendServerMapMousePosition(&url_text, *static_cast<MouseEvent*>(click));
  }
  RefString completed;
  MakeRefStringFromUtf8(&completed, url_text.data(), url_text.size());
  ParsedUrl url = document->ResolveUrl(completed);
  SendPings(url);

  HyperlinkResourceRequest request;
  // A URL that does not resolve goes to the loader as written: it decides what that means.
  request.url = url.is_valid() ? url.text() : url_text;
  request.has_input_time = true;
  request.input_time_seconds = event->time_stamp() != 0
                                   ? static_cast<double>(event->time_stamp()) / 1e6
                                   : kNoEventTimeSeconds;

  RefString policy_text = GetStoredAttribute(names.referrerpolicy_attr);
  uint8_t policy = kLinkPolicyDefault;
  if (!policy_text.IsNull() && ParseReferrerPolicyKeyword(policy_text, &policy) &&
      !HasRelation(kLinkRelationNoReferrer)) {
    document->CountFeatureOnPage(kAnchorReferrerPolicyFeature);
    request.has_referrer = true;
    request.referrer = GenerateReferrer(policy, url, document->OutgoingReferrer());
  }

  if (HasAttribute(names.download_attr)) {
    request.request_context = kRequestContextDownload;
    // Another origin's resource is saved under the name its response gives, never one this
    // page chose.
    RefString suggested_name;
    if (url.SchemeIs("data") ||
        document->origin().IsSameSchemeHostPort(*runtime_base::SecurityOrigin::ForUrl(url))) {
      suggested_name = GetStoredAttribute(names.download_attr);
    }
    request.requestor_origin = document->origin().ToString();
    if (frames != nullptr) frames->DownloadFromHyperlink(*document, request, suggested_name);
    return;
  }

  HyperlinkLoadRequest load;
  load.request = std::move(request);
  load.target = GetStoredAttribute(names.target_attr);
  load.triggering_event = event;
  if (HasRelation(kLinkRelationNoReferrer)) {
    load.no_referrer = true;
    load.no_opener = true;
  }
  if (HasRelation(kLinkRelationNoOpener)) load.no_opener = true;
  if (frames != nullptr) frames->NavigateFromHyperlink(*document, load);
}

void AnchorElement::SendPings(const ParsedUrl& destination) {
  RefString ping = GetStoredAttribute(Names().ping_attr);
  Document* document = this->document();
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (ping.IsNull() || document == nullptr || document->frame() == nullptr || frames == nullptr ||
      !frames->HyperlinkAuditingEnabled(*document)) {
    return;
  }
  document->CountFeatureOnPage(kHyperlinkAuditingFeature);
  SharedTokenSet* tokens = SharedTokenSet::GetOrCreate(InternedString(ping));
  for (uint32_t i = 0; i < tokens->size(); ++i) {
    ParsedUrl ping_url = document->ResolveUrl((*tokens)[i].string());
    frames->SendHyperlinkPing(*document, ping_url.text(), destination.text());
  }
  SharedTokenSet::Release(&tokens);
}

void AnchorElement::AccessKeyAction(bool send_mouse_events) {
  DispatchSimulatedClick(
      this, nullptr,
      send_mouse_events ? SimulatedClickEvents::kPressAndRelease : SimulatedClickEvents::kClickOnly,
      SimulatedClickCreation::kFromUserAgent);
}

int32_t AnchorElement::InsertedInto(ParentNode* insertion_point) {
  int32_t answer = HtmlElement::InsertedInto(insertion_point);
  if (IsConnected()) ReportToActivityLogWithAttribute("a", Names().href_attr);
  return answer;
}

}  // namespace engine
