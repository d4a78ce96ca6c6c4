// AnchorElement: the HTML a element, a hyperlink while its href attribute is present. A link
// matches the link pseudo-classes, takes the focus, follows itself on a click (or Enter on the
// focused link) by asking its frame to navigate or to download, sends hyperlink-auditing pings,
// honours its target, download, referrer-policy and rel attributes, and reports where a click hit
// a server-side image map inside it.
//
//   auto* a = engine::AnchorElement::Create(*document);
//   a->SetHrefAttribute(text("b.html"));            // a link now
//   a->SetAttribute(rel_attr, text("noreferrer"));  // navigations carry no referrer, no opener
//   a->DispatchSimulatedClick(...);                 // the frame hooks hear NavigateFromHyperlink
//
// What the link asks of its frame goes through HtmlFrameHooks (html_frame_hooks.h); a document
// without a frame only marks the click handled. Elements live in the node arena of their thread;
// main thread only.

#ifndef ENGINE_HTML_ELEMENTS_ANCHOR_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_ANCHOR_ELEMENT_H_

#include <stdint.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class Event;
class LayoutNode;
class MouseEvent;

// The relations of the rel attribute the anchor acts on.
inline constexpr uint32_t kLinkRelationNoReferrer = 0x1000;
inline constexpr uint32_t kLinkRelationNoOpener = 0x40000;

// Features a link counts on its page.
inline constexpr uint16_t kHyperlinkAuditingFeature = 276;
inline constexpr uint16_t kAnchorReferrerPolicyFeature = 1754;

// The pseudo-classes whose matching follows the link flag (link, visited and any-link).
inline constexpr int32_t kLinkPseudoStates[] = {14, 15, 17};

// A keydown of the Enter key that is not an auto-repeat.
bool IsEnterKeyKeydownEvent(const Event& event);
// A click or an activation event, unless it is a mouse event of the secondary button.
bool IsLinkClick(const Event& event);
// An img element with the ismap attribute and no usemap: clicks report where they hit it.
bool IsServerSideImageMap(const Element& element);
// The left and top border plus padding of a box layout node (saturating sums); (0, 0) for
// anything that is no box.
runtime_base::SubpixelPoint ContentBoxOffset(LayoutNode* box);
// When the event's target is a server-side image map with a box: appends "?x,y" to `url`, the
// event's position relative to the image's content box in unzoomed whole pixels, a negative one
// given as 0. Nothing otherwise.
void AppendServerMapMousePosition(std::string* url, MouseEvent& event);

// Referrer policies (the values of link_element.h's kLinkPolicy* constants): the referrer text a
// request from a document whose outgoing referrer is `outgoing` sends to `destination` (the empty
// text: none).
std::string GenerateReferrer(uint8_t policy, const runtime_base::ParsedUrl& destination,
                             const RefString& outgoing);

class AnchorElement : public HtmlElement {
 public:
  static constexpr const char* kNodeClassName = "HTMLAnchorElement";
  static const WrapperTypeRecord kWrapperTypeRecord;

  static AnchorElement* Create(Document& document);
  explicit AnchorElement(Document* document);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // href switches the link flag, invalidates the link pseudo-classes and clears the cached link
  // value; rel recomputes the relations; a direct removal of href from the focused element blurs
  // it (one by the parser or by cloning does not).
  void OnAttributeChanged(const AttributeChange& change) override;
  void SetRelations(const RefString& rel);
  bool HasRelation(uint32_t mask) const { return (link_relations_ & mask) != 0; }
  uint32_t link_relations() const { return link_relations_; }
  uint64_t cached_link_value() const { return cached_link_value_; }
  void set_cached_link_value(uint64_t value) { cached_link_value_ = value; }

  // The hyperlink URL: the href attribute without its leading and trailing markup spaces,
  // resolved against the document (an absent or empty href gives the document's base URL).
  runtime_base::ParsedUrl Href();
  RefString GetHrefAttribute() const;
  void SetHrefAttribute(const RefString& href);
  void SetUrl(const runtime_base::ParsedUrl& url);

  // Focus and selection.
  bool SupportsFocus() const override;
  bool IsMouseFocusable() const override;
  bool IsKeyboardFocusable() const override;
  bool ShouldHaveFocusAppearance() const;
  bool was_focused_by_mouse() const { return was_focused_by_mouse_; }
  // Remembers whether the focus came from the mouse (focus type 7); a page focus change (8)
  // leaves that alone.
  void SetFocusedState(bool received, int32_t focus_type) override;
  // An editable anchor never turns active.
  void SetActive(bool active) override;
  bool IsInteractiveContent() const { return IsLink(); }
  bool CanStartSelection() const;
  bool WillRespondToMouseClickEvents() const;
  bool IsLiveLink() const;
  // draggable="true" or "false" decides, else whether there is an href.
  bool Draggable() const;
  bool IsLink() const { return HasFlag(kNodeIsLink); }

  // Events: Enter on the focused link clicks it; a link click follows it.
  void DefaultEventHandler(Event* event) override;
  void HandleClick(Event* event);
  void AccessKeyAction(bool send_mouse_events) override;
  void SendPings(const runtime_base::ParsedUrl& destination);
  int32_t InsertedInto(ParentNode* insertion_point) override;

 protected:
  // A hyperlink element of another tag (the area element).
  AnchorElement(QualifiedName* tag, Document* document);

 private:
  bool IsEditableAnchor() const;

  uint32_t link_relations_ = 0;
  uint64_t cached_link_value_ = 0;
  bool was_focused_by_mouse_ = false;
};

// The anchor `node` is, or null.
AnchorElement* ToAnchorElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_ANCHOR_ELEMENT_H_
